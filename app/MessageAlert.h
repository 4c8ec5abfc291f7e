#pragma once

#include <QObject>
#include <QPointer>

#include <QMessageBox>
class QWidget;
class Store;

// The alert titled "Quorvane" over a window while the store holds a message: the message, and
// one button "OK". However the alert goes, the message goes with it.
class MessageAlert : public QObject {
    Q_OBJECT
public:
    MessageAlert(Store& store, QWidget* window);

    // Follows the store's message; call on every change of the store.
    void refresh();
    QMessageBox* box() const { return box_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit(QMessageBox* box);

    Store& store_;
    QWidget* window_;
    QPointer<QMessageBox> box_;
};
