/*
 * Asks the owner for the account password and turns the answer into an approval outcome. ask()
 * shows one dialog and suspends; submit() hands the typed text to a pool thread, checked()
 * receives the result back on the dialog's thread, and finish() emits answered(), which resumes
 * ask(). checking_ blocks a second submit or a cancel while a check runs, and done_ keeps the
 * outcome to a single emission. The worker gets copies of what it needs and does not touch the
 * dialog.
 */
#include "PasswordApproval.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

// Both default lambdas look up the current user at each call instead of keeping the name from
// construction.
PasswordApproval::PasswordApproval()
    : PasswordApproval(
          [](QByteArray& password) { return PamCheck::check(PamCheck::currentUser(), password); },
          [] { return PamCheck::canStart(PamCheck::currentUser()); })
{
}

PasswordApproval::PasswordApproval(Checker checker, std::function<bool()> canStart)
    : checker_(std::move(checker)), canStart_(std::move(canStart))
{
}

// The cast also fails when there is no application object at all, so that case is answered false
// too. canStart_ runs last, after the two cheap checks on the process itself.
bool PasswordApproval::canAsk() const
{
    // A dialog needs a widget application on a screen; PAM must be able to open the account.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    if (QGuiApplication::platformName() == QLatin1String("minimal"))
        return false;
    return canStart_();
}

QCoro::Task<OwnerApproval::Outcome> PasswordApproval::ask(QString reason, QString cancelTitle)
{
    if (!canAsk())
        co_return Outcome::unavailable;
    // One prompt at a time: a second request while one is shown is answered as cancelled.
    if (dialog_)
        co_return Outcome::cancelled;
    QPointer<PasswordApprovalDialog> dialog = new PasswordApprovalDialog(reason, cancelTitle, checker_,
                                                                         QApplication::activeWindow());
    // Closing the dialog deletes it, which clears the QPointer in dialog_ and so lets the next
    // request through. Without this attribute dialog_ would stay set and later requests would be
    // answered as cancelled.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = dialog.data();
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
    // The dialog closes itself, so nothing is left to do after this wait. The code after it uses
    // only the local outcome, neither the dialog nor this object.
    const Outcome outcome = co_await qCoro(dialog.data(), &PasswordApprovalDialog::answered);
    co_return outcome;
}

PasswordApprovalDialog::PasswordApprovalDialog(const QString& reason, const QString& cancelTitle,
                                               PasswordApproval::Checker checker, QWidget* parent)
    : QDialog(parent), checker_(std::move(checker))
{
    setWindowTitle(QStringLiteral("Quorvane"));
    // Without an active window there is no parent to block, so the whole application is blocked
    // instead.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setMinimumWidth(380);

    auto* icon = new QLabel(this);
    const QIcon lock = QIcon::fromTheme(QStringLiteral("dialog-password"),
                                        style()->standardIcon(QStyle::SP_MessageBoxWarning));
    icon->setPixmap(lock.pixmap(40, 40));
    icon->setAlignment(Qt::AlignTop);

    auto* text = new QLabel(reason, this);
    // The reason comes from the caller; as plain text, any markup in it is shown literally rather
    // than rendered.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);

    auto* hint = new QLabel(QStringLiteral("Enter the password of your account “%1” to allow this.")
                                .arg(PamCheck::currentUser()),
                            this);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);

    field_ = new QLineEdit(this);
    field_->setEchoMode(QLineEdit::Password);
    field_->setPlaceholderText(QStringLiteral("Password"));
    field_->setAccessibleName(QStringLiteral("Password"));
    // No undo, drag or copy of the typed text.
    field_->setContextMenuPolicy(Qt::NoContextMenu);
    field_->setDragEnabled(false);
    field_->setAttribute(Qt::WA_InputMethodEnabled, false);

    problem_ = new QLabel(this);
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    QPalette red = problem_->palette();
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x3a, 0x3a));
    problem_->setPalette(red);
    problem_->hide();

    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(cancelTitle.isEmpty() ? QStringLiteral("Cancel") : cancelTitle,
                                 QDialogButtonBox::RejectRole);
    approve_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    // Enter then works like a click on OK, and does nothing while the button is disabled for an
    // empty field.
    approve_->setDefault(true);
    approve_->setEnabled(false);
    // Runs on programmatic changes too, such as the clear() in submit(). This is what enables OK
    // again after a wrong password, since checked() leaves the button alone.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        approve_->setEnabled(!checking_ && !typed.isEmpty());
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordApprovalDialog::submit);
    connect(buttons, &QDialogButtonBox::rejected, this, &PasswordApprovalDialog::reject);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(text);
    column->addWidget(hint);
    column->addWidget(field_);
    column->addWidget(problem_);

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(icon);
    row->addLayout(column, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    field_->setFocus();
}

PasswordApprovalDialog::~PasswordApprovalDialog()
{
    // Closed from outside (its parent window went away): the request still gets its answer.
    if (!done_) {
        // The signal can still be delivered from here because the connections are cut later, in
        // the QObject destructor. After a normal finish() done_ is already set and nothing is
        // sent.
        done_ = true;
        emit answered(OwnerApproval::Outcome::cancelled);
    }
}

void PasswordApprovalDialog::submit()
{
    if (checking_ || done_ || field_->text().isEmpty())
        return;
    // Set before the field is cleared, so the textChanged handler already sees a check in
    // progress.
    checking_ = true;
    // The password leaves the field for the check and is wiped there; the field is emptied now.
    auto password = std::make_shared<QByteArray>(field_->text().toUtf8());
    field_->clear();
    field_->setEnabled(false);
    approve_->setEnabled(false);
    cancel_->setEnabled(false);
    problem_->setText(QStringLiteral("Checking…"));
    problem_->show();

    auto* watcher = new QFutureWatcher<PamCheck::Result>(this);
    // Connected before setFuture() so that a check that ends at once is not missed. With the
    // dialog as context and parent, the result is dropped if the dialog is gone by then. The
    // watcher is deleted later because this runs inside its own signal.
    connect(watcher, &QFutureWatcher<PamCheck::Result>::finished, this, [this, watcher] {
        checked(watcher->result());
        watcher->deleteLater();
    });
    // The lambda owns a copy of the checker and a share of the password, so the check can outlive
    // the dialog. The shared pointer also lets the checker modify the bytes, which a plain capture
    // in a non-mutable lambda would not.
    watcher->setFuture(QtConcurrent::run([checker = checker_, password]() { return checker(*password); }));
}

void PasswordApprovalDialog::checked(PamCheck::Result result)
{
    checking_ = false;
    switch (result) {
    case PamCheck::Result::accepted:
        finish(OwnerApproval::Outcome::approved);
        return;
    case PamCheck::Result::unavailable:
        finish(OwnerApproval::Outcome::unavailable);
        return;
    case PamCheck::Result::rejected:
        break;
    }
    // With tries at 3, the first two rejections bring failures_ to 1 and 2 and reopen the field;
    // the third makes it 3 and ends the request as failed.
    if (++failures_ >= PasswordApproval::tries) {
        finish(OwnerApproval::Outcome::failed);
        return;
    }
    problem_->setText(QStringLiteral("That password is not correct. Try again."));
    field_->setEnabled(true);
    cancel_->setEnabled(true);
    field_->setFocus();
}

void PasswordApprovalDialog::reject()
{
    // Escape or the window's close while the system checks waits for its answer.
    if (checking_)
        return;
    finish(OwnerApproval::Outcome::cancelled);
}

void PasswordApprovalDialog::finish(OwnerApproval::Outcome outcome)
{
    if (done_)
        return;
    // Set before the signal and the close, so that neither a re-entrant call nor the destructor
    // answers again.
    done_ = true;
    emit answered(outcome);
    // The base version is named on purpose: the override would come back to finish(), return at
    // done_ and leave the window open.
    QDialog::reject();
}
