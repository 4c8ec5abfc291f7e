#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void QtClipboard::putPlainText(const QString& text)
{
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
