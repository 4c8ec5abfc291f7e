/*
 * Shows the state of the kept Cloudflare token and runs the actions on it. The actions change
 * isSet_, accountID_, check_ and problem_ and then call update(), which derives the texts and the
 * visible rows and buttons from these members. The account id and the last check are read in the
 * constructor, while the keyring's answer comes later through readIsSet(). The coroutines hold a
 * QPointer to the section, because it can be deleted while they wait.
 */
#include "CloudflareSection.h"

#include "Clock.h"
#include "CloudflareToken.h"
#include "Ink.h"
#include "SettingsForm.h"
#include "TokenSheet.h"
#include "UserError.h"

#include <QCoro/QCoroSignal>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString joinedNames(const std::vector<CloudflareCheck::Named>& list)
{
    QStringList names;
    for (const CloudflareCheck::Named& named : list)
        names.append(named.name);
    return names.join(QStringLiteral(", "));
}

// A missing check is not a failure; only a check that ended with ok false is.
bool failed(const std::optional<CloudflareCheck>& check)
{
    return check && !check->ok;
}

} // namespace

CloudflareSection::CloudflareSection(QWidget* parent) : QWidget(parent)
{
    accountID_ = CloudflareToken::accountID();
    check_ = CloudflareToken::lastCheck();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    QVBoxLayout* rows = nullptr;
    QGroupBox* box = SettingsForm::section(QStringLiteral("Cloudflare"), rows);
    outer->addWidget(box);
    outer->addWidget(SettingsForm::caption(
        QStringLiteral("Sets up the addresses of new companies. Kept in this Mac's keychain; read only after Touch ID."),
        Ink::secondary));

    token_ = new QLabel;
    token_->setObjectName(QStringLiteral("tokenState"));
    rows->addWidget(SettingsForm::row(QStringLiteral("Token"), token_));

    accountValue_ = new QLabel;
    accountValue_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    accountRow_ = SettingsForm::row(QStringLiteral("Account ID"), accountValue_);
    rows->addWidget(accountRow_);

    reachesValue_ = new QLabel;
    SettingsForm::paint(reachesValue_, Ink::secondary);
    reachesRow_ = SettingsForm::row(QStringLiteral("Reaches"), reachesValue_);
    rows->addWidget(reachesRow_);

    problemLine_ = SettingsForm::caption(QString(), Ink::red);
    rows->addWidget(problemLine_);

    auto* buttons = new QHBoxLayout;
    setToken_ = new QPushButton(QStringLiteral("Set Token…"));
    edit_ = new QPushButton(QStringLiteral("Edit Configuration…"));
    checkButton_ = new QPushButton(QStringLiteral("Check"));
    remove_ = new QPushButton(QStringLiteral("Remove"));
    SettingsForm::destructive(remove_);
    for (QPushButton* button : {setToken_, edit_, checkButton_, remove_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    rows->addLayout(buttons);

    connect(setToken_, &QPushButton::clicked, this, &CloudflareSection::showSheet);
    connect(edit_, &QPushButton::clicked, this, &CloudflareSection::showSheet);
    connect(checkButton_, &QPushButton::clicked, this, [this] { checkStored(); });
    connect(remove_, &QPushButton::clicked, this, [this] { remove(); });

    // Fills the page from the settings before the keyring has answered, so the Token row starts
    // out blank.
    update();
    readIsSet();
}

// The cases go from the least known to the most. A kept token without a check gives "Set"; with a
// good check that has an expiry it gives "Set · works · until " and the time as Clock writes it.
QString CloudflareSection::tokenText(bool isSet, const std::optional<CloudflareCheck>& check, const QDateTime& now)
{
    if (!isSet)
        return QStringLiteral("Not set");
    if (!check)
        return QStringLiteral("Set");
    if (!check->ok)
        return QStringLiteral("Set · does not work");
    QString text = QStringLiteral("Set · works");
    if (check->expires)
        text += QStringLiteral(" · until ") + Clock::time(*check->expires, now);
    return text;
}

// The colour depends on the check alone: orange after a failed one, the secondary ink after a good
// one or none.
InkPair CloudflareSection::tokenInk(bool, const std::optional<CloudflareCheck>& check)
{
    return failed(check) ? SystemInk::orange : Ink::secondary;
}

// Empty lists add no separator: accounts A and B without zones give "A, B", and with the zone C
// they give "A, B · C".
QString CloudflareSection::reachesText(const CloudflareCheck& check)
{
    QStringList parts;
    for (const QString& part : {joinedNames(check.accounts), joinedNames(check.zones)})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<> CloudflareSection::readIsSet()
{
    QPointer<CloudflareSection> self(this);
    const bool kept = co_await CloudflareToken::isSet();
    // self turns null if the section was deleted during the wait, and then no member may be
    // touched.
    if (!self)
        co_return;
    isSet_ = kept;
    // Set before the signal goes out, so that a waiting loaded() finds the flag true when it
    // wakes.
    loaded_ = true;
    update();
    emit isSetRead();
}

// Looks at the flag before waiting: a call made after the first reading ends at once instead of
// waiting for a signal that may not come again.
QCoro::Task<> CloudflareSection::loaded()
{
    QPointer<CloudflareSection> self(this);
    while (self && !self->loaded_)
        co_await qCoro(self.data(), &CloudflareSection::isSetRead);
}

// This hides QWidget::update(), so a plain update() in this class refreshes the texts and rows
// rather than asking for a repaint.
void CloudflareSection::update()
{
    // There are three states. Unknown hides all four buttons, not set shows only Set Token…, and
    // set shows the other three.
    const bool known = isSet_.has_value();
    const bool set = isSet_.value_or(false);
    token_->setText(known ? tokenText(set, check_) : QString());
    SettingsForm::paint(token_, tokenInk(set, check_));

    accountRow_->setVisible(accountID_.has_value());
    accountValue_->setText(accountID_.value_or(QString()));

    // The Reaches row needs a check that worked; a failed check hides it even when it lists
    // accounts or zones.
    const bool reaches = check_ && check_->ok;
    reachesRow_->setVisible(reaches);
    reachesValue_->setText(reaches ? reachesText(*check_) : QString());

    problemLine_->setVisible(problem_.has_value());
    problemLine_->setText(problem_.value_or(QString()));

    setToken_->setVisible(known && !set);
    edit_->setVisible(set);
    checkButton_->setVisible(set);
    remove_->setVisible(set);
}

void CloudflareSection::showSheet()
{
    // One sheet at a time. sheet_ is a QPointer and the sheet deletes itself on closing, so the
    // pointer is null again by the time a new one may be made.
    if (sheet_)
        return;
    // The sheet's parent is the window and not this section, so the sheet can outlive the section;
    // its callback therefore tests self.
    QPointer<CloudflareSection> self(this);
    auto* sheet = new TokenSheet([self](const CloudflareCheck& check) {
        if (self)
            self->tokenSaved(check);
    }, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet_ = sheet;
    sheet->open();
}

void CloudflareSection::tokenSaved(const CloudflareCheck& check)
{
    check_ = check;
    // The account id does not come along with the check, so it is read from the settings again.
    // readIsSet() below asks the keyring afresh for the set state.
    accountID_ = CloudflareToken::accountID();
    problem_.reset();
    update();
    readIsSet();
}

QCoro::Task<> CloudflareSection::checkStored()
{
    QPointer<CloudflareSection> self(this);
    problem_.reset();
    update();
    // Copied before the first wait, so the check uses the id from the moment of the press and no
    // member has to be read later.
    const std::optional<QString> accountID = accountID_;
    try {
        const std::optional<QString> token = co_await CloudflareToken::read(PersonConfirm::checkReason);
        // A refused approval and a missing token end here alike: the last check stays on show and
        // no problem is reported.
        if (!token)
            co_return;
        const CloudflareCheck result = co_await CloudflareToken::check(*token, accountID);
        // Stored before self is tested, so the result is kept even if the section has gone in the
        // meantime.
        CloudflareToken::setLastCheck(result);
        if (!self)
            co_return;
        self->check_ = result;
        // A check can come back complete and still carry a problem; it goes to the same red line
        // as a thrown error.
        self->problem_ = result.problem;
    } catch (const UserError& error) {
        if (!self)
            co_return;
        // check_ keeps the earlier result, since no new one came back.
        self->problem_ = error.userText();
    }
    self->update();
}

QCoro::Task<> CloudflareSection::remove()
{
    QPointer<CloudflareSection> self(this);
    const bool approved = co_await PersonConfirm::confirm(PersonConfirm::removeReason);
    if (!approved)
        co_return;
    try {
        co_await CloudflareToken::remove();
    } catch (const UserError& error) {
        // The token is still kept: say so and show it as it is.
        if (self) {
            self->problem_ = error.userText();
            self->update();
        }
        co_return;
    }
    // The settings are cleared only once the keyring has deleted the token, so a refusal above
    // leaves the account id and the last check in place. This happens whether or not the section
    // still exists.
    CloudflareToken::setAccountID(std::nullopt);
    CloudflareToken::setLastCheck(std::nullopt);
    if (!self)
        co_return;
    // The removal went through, so the state is known without asking the keyring again.
    self->isSet_ = false;
    self->accountID_.reset();
    self->check_.reset();
    self->problem_.reset();
    self->update();
}
