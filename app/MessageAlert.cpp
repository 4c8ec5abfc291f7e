#include "MessageAlert.h"

#include "Store.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QPushButton>

MessageAlert::MessageAlert(Store& store, QWidget* window) : QObject(window), store_(store), window_(window)
{
    window_->installEventFilter(this);
}

bool MessageAlert::eventFilter(QObject* watched, QEvent* event)
{
    // A message that came while the window was away opens once the window shows.
    if (watched == window_ && event->type() == QEvent::Show)
        QTimer::singleShot(0, this, &MessageAlert::refresh);
    return QObject::eventFilter(watched, event);
}

void MessageAlert::fit(QMessageBox* box)
{
    // No wider than the window it belongs to: the sentence wraps instead.
    QTimer::singleShot(0, box, [box, window = QPointer<QWidget>(window_)] {
        if (!window || box->width() <= window->width())
            return;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setWordWrap(true);
        const int width = window->width();
        const int height = box->layout() ? box->layout()->totalHeightForWidth(width) : box->height();
        box->setFixedSize(width, std::max(height, box->minimumSizeHint().height()));
    });
}

void MessageAlert::refresh()
{
    const std::optional<QString>& message = store_.message();
    if (!message) {
        if (box_) {
            QMessageBox* gone = box_;
            box_ = nullptr;
            gone->close();
            gone->deleteLater();
        }
        return;
    }
    if (box_) {
        // A newer failure replaces the text shown.
        if (box_->text() != *message) {
            box_->setText(*message);
            fit(box_);
        }
        return;
    }
    if (!window_->isVisible())
        return;
    auto* box = new QMessageBox(window_);
    box->setWindowTitle(QStringLiteral("Quorvane"));
    // The sentence is shown as it is: an engine's or a company's text is never markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(*message);
    box->setIcon(QMessageBox::NoIcon);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    box->setWindowModality(Qt::WindowModal);
    box_ = box;
    connect(box, &QDialog::finished, this, [this, box] {
        // Only the alert still shown clears the message; one closed by a cleared message does not.
        if (box_ != box)
            return;
        box_ = nullptr;
        box->deleteLater();
        store_.message = std::nullopt;
    });
    box->open();
    fit(box);
}
