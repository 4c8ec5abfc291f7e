/*
 * Reads and writes the application clipboard through Qt. Each write clears the old content first,
 * so writing an empty text just empties the clipboard.
 */
#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void QtClipboard::putPlainText(const QString& text)
{
    // Without a GUI application, as in a console program, the cast gives null; writes then do
    // nothing and plainText() returns an empty string.
    QClipboard* board = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!board)
        return;
    board->clear(QClipboard::Clipboard);
    if (!text.isEmpty())
        board->setText(text, QClipboard::Clipboard);
}

QString QtClipboard::plainText() const
{
    QClipboard* board = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    return board ? board->text(QClipboard::Clipboard) : QString();
}

void QtClipboard::putSecretText(const QString& text)
{
    QClipboard* board = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!board)
        return;
    board->clear(QClipboard::Clipboard);
    if (text.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setText(text);
    // The hint clipboard managers read to leave a password out of their history.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    board->setMimeData(data, QClipboard::Clipboard);
}
