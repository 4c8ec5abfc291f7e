/*
 * Builds a window-modal dialog with an account id field and a masked token field, and runs the
 * check-then-keep sequence when its default button is pressed. The flag working_ and the token
 * text together decide whether that button is enabled, and update() brings the button and the busy
 * bar in line with them. save() is a coroutine that can outlive the dialog, so it copies what it
 * needs before the first wait and tests a guarded pointer before it touches a widget again.
 */
#include "TokenSheet.h"

#include "CloudflareToken.h"
#include "Ink.h"
#include "LookFont.h"
#include "SettingsForm.h"
#include "UserError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Spaces and tabs only: a token of line breaks still counts as given.
QString trimSpacesAndTabs(const QString& text)
{
    // Both ends move inwards until they meet a character to keep. A space, a tab, "ab" and a space
    // give start 2 and end 4, so two characters are returned. For blank text start reaches end,
    // the second loop does nothing and the result is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Lets the click handler start save() without waiting for it. The sheet pointer is used only to
// make the call, not after the wait, when the sheet may be gone.
QCoro::Task<> runSave(TokenSheet* sheet)
{
    co_await sheet->save();
}

} // namespace

TokenSheet::TokenSheet(Saved saved, QWidget* parent) : QDialog(parent), saved_(std::move(saved))
{
    setWindowTitle(QStringLiteral("Cloudflare API token"));
    setWindowModality(Qt::WindowModal);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(12);
    // The sheet grows with its problem line, which may wrap onto several lines.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new QLabel(QStringLiteral("Cloudflare API token"));
    title->setFont(lookFont(15, Weight::semibold));
    stack->addWidget(title);

    // The id that was kept earlier is filled in, unlike the token.
    accountID_ = new QLineEdit(CloudflareToken::accountID().value_or(QString()));
    accountID_->setPlaceholderText(QStringLiteral("32 characters"));
    accountID_->setAccessibleName(QStringLiteral("Account ID"));
    auto* accountRow = new QHBoxLayout;
    auto* accountLabel = new QLabel(QStringLiteral("Account ID"));
    accountLabel->setBuddy(accountID_);
    accountRow->addWidget(accountLabel);
    accountRow->addWidget(accountID_, 1);
    stack->addLayout(accountRow);

    stack->addWidget(SettingsForm::caption(
        QStringLiteral("Required for an account API token. Optional for a user API token."), Ink::secondary));

    token_ = new QLineEdit;
    token_->setEchoMode(QLineEdit::Password);
    token_->setPlaceholderText(QStringLiteral("Paste the token"));
    token_->setAccessibleName(QStringLiteral("Token"));
    token_->setFixedWidth(380);
    stack->addWidget(token_);

    problem_ = SettingsForm::caption(QString(), Ink::red);
    problem_->setFixedWidth(380);
    problem_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    problem_->hide();
    stack->addWidget(problem_);

    auto* buttons = new QHBoxLayout;
    spinner_ = new QProgressBar;
    // An equal minimum and maximum make the bar show a busy animation instead of a percentage.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(48, 10);
    spinner_->hide();
    buttons->addWidget(spinner_);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    // Push buttons in a dialog are auto-default, so without this Return would press Cancel while
    // it has the focus.
    cancel_->setAutoDefault(false);
    save_ = new QPushButton(QStringLiteral("Check and Save"));
    save_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    stack->addLayout(buttons);

    // Escape rejects the dialog, which is the same as Cancel.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] {
        // The same rule that enables the button is tested again here; save() makes no such test of
        // its own.
        if (canSave(token_->text(), working_))
            runSave(this);
    });
    connect(token_, &QLineEdit::textChanged, this, &TokenSheet::update);
    token_->setFocus();
    update();
}

bool TokenSheet::canSave(const QString& token, bool working)
{
    return !working && !trimSpacesAndTabs(token).isEmpty();
}

// Hides QWidget::update(): this one sets the state of the controls and does not ask for a repaint.
void TokenSheet::update()
{
    save_->setEnabled(canSave(token_->text(), working_));
    spinner_->setVisible(working_);
}

void TokenSheet::setWorking(bool working)
{
    working_ = working;
    update();
}

void TokenSheet::setProblem(const std::optional<QString>& problem)
{
    problem_->setText(problem.value_or(QString()));
    problem_->setVisible(problem.has_value());
}

QCoro::Task<> TokenSheet::save()
{
    QPointer<TokenSheet> self(this);
    // A copy, because saved_ goes away with the sheet while the callback must still run.
    const Saved saved = saved_;
    setWorking(true);
    setProblem(std::nullopt);

    const QString accountID = accountID_->text().trimmed().toLower();
    const QString token = token_->text().trimmed();
    // A blank id becomes no id at all, both for the check and for what is kept on success, so
    // clearing the field also clears the kept id.
    const std::optional<QString> sentID = accountID.isEmpty() ? std::nullopt : std::optional<QString>(accountID);

    std::optional<QString> problem;
    try {
        const CloudflareCheck result = co_await CloudflareToken::check(token, sentID);
        if (result.ok) {
            // The token is kept first: if this throws a UserError, the id and the last check stay
            // as they were and the sheet shows the error.
            co_await CloudflareToken::save(token);
            CloudflareToken::setAccountID(sentID);
            CloudflareToken::setLastCheck(result);
            if (self)
                self->token_->clear();
            if (saved)
                saved(result);
            // Tested again because the callback just called may have destroyed the sheet.
            if (self)
                self->accept();
        } else {
            problem = result.problem.value_or(QStringLiteral("The token does not work."));
        }
    } catch (const UserError& error) {
        problem = error.userText();
    }
    if (!self)
        co_return;
    if (problem)
        self->setProblem(problem);
    // Reached after success as well as failure, so a sheet that is still there does not stay busy.
    self->setWorking(false);
}
