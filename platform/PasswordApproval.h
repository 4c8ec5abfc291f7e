#pragma once

#include "OwnerApproval.h"
#include "PamCheck.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The owner's approval on this desktop: a dialog asks for the account password and the system
// checks it through PAM on a worker thread. A wrong password may be tried again a few times.
class PasswordApproval : public OwnerApproval {
public:
    // How a typed password is checked; the default is PamCheck for the current user. The
    // checker runs on a worker thread and must wipe the password it is given.
    using Checker = std::function<PamCheck::Result(QByteArray& password)>;

    static constexpr int tries = 3;

    PasswordApproval();
    explicit PasswordApproval(Checker checker, std::function<bool()> canStart);

    bool canAsk() const override;
    QCoro::Task<Outcome> ask(QString reason, QString cancelTitle) override;

    // The dialog of the request in progress, if any (for tests and screenshots).
    QDialog* dialog() const { return dialog_; }

private:
    Checker checker_;
    std::function<bool()> canStart_;
    QPointer<QDialog> dialog_;
};

// The password dialog itself. Emits answered() once with the outcome.
class PasswordApprovalDialog : public QDialog {
    Q_OBJECT
public:
    PasswordApprovalDialog(const QString& reason, const QString& cancelTitle, PasswordApproval::Checker checker,
                           QWidget* parent = nullptr);
    ~PasswordApprovalDialog() override;

signals:
    void answered(OwnerApproval::Outcome outcome);

protected:
    void reject() override;

private:
    void submit();
    void checked(PamCheck::Result result);
    void finish(OwnerApproval::Outcome outcome);

    PasswordApproval::Checker checker_;
    QLabel* problem_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* approve_ = nullptr;
    int failures_ = 0;
    bool checking_ = false;
    bool done_ = false;
};
