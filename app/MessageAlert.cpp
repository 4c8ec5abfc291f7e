#include "MessageAlert.h"

#include "Store.h"

#include <QMessageBox>
#include <QPushButton>

MessageAlert::MessageAlert(Store& store, QWidget* window) : QObject(window), store_(store), window_(window) {}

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
        if (box_->text() != *message)
            box_->setText(*message);
        return;
    }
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
}
