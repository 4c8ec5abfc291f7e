#include "SettingsTestKit.h"

#include "CloudflareSection.h"
#include "Ink.h"
#include "SettingsForm.h"
#include "TokenSheet.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Whether the row with this label is shown.
bool rowShown(const QWidget* root, const QString& label)
{
    for (QLabel* l : root->findChildren<QLabel*>(QStringLiteral("rowLabel")))
        if (l->text() == label)
            return shown(l, root);
    return false;
}

QString rowValue(const QWidget* root, const QString& label)
{
    for (QLabel* l : root->findChildren<QLabel*>(QStringLiteral("rowLabel")))
        if (l->text() == label)
            if (auto* value = qobject_cast<QLabel*>(l->buddy()))
                return value->text();
    return QStringLiteral("<no row>");
}

QLabel* problemLine(const QWidget* root)
{
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->palette().color(QPalette::WindowText) == Ink::red.color() && l->objectName().isEmpty())
            return l;
    return nullptr;
}

CloudflareCheck record(const QJsonObject& object)
{
    return Json::read<CloudflareCheck>(QJsonValue(object));
}

} // namespace

class Section : public CloudflareTest {
protected:
    std::unique_ptr<CloudflareSection> section;

    CloudflareSection& make()
    {
        section = std::make_unique<CloudflareSection>();
        awaitTask(section->loaded(), 30000);
        return *section;
    }

    QString tokenRow() const { return section->findChild<QLabel*>("tokenState")->text(); }
    QColor tokenInk() const { return SettingsForm::inkOf(section->findChild<QLabel*>("tokenState")); }

    void keep(const QString& token) { keyring.items[{CloudflareToken::service, CloudflareToken::account}] = token; }

    void TearDown() override { section.reset(); }
};

TEST(SectionTexts, TokenRowFollowsTheStateAndTheLastCheck)
{
    const QDateTime now(QDate(2026, 12, 19), QTime(12, 0));
    const auto withExpiry = [](const QString& expires) {
        CloudflareCheck check;
        check.ok = true;
        check.status = "active";
        check.expires = expires;
        return check;
    };
    CloudflareCheck failed;
    failed.status = "invalid";
    CloudflareCheck worksNoExpiry;
    worksNoExpiry.ok = true;

    struct Case {
        bool isSet;
        std::optional<CloudflareCheck> check;
        QString text;
        bool orange;
    };
    const Case cases[] = {
        {false, std::nullopt, "Not set", false},
        {false, failed, "Not set", true},
        {false, worksNoExpiry, "Not set", false},
        {true, std::nullopt, "Set", false},
        {true, worksNoExpiry, "Set · works", false},
        {true, withExpiry("next tuesday"), "Set · works · until ", false},
        {true, withExpiry("2026-12-19"), "Set · works · until ", false},
        {true, failed, "Set · does not work", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CloudflareSection::tokenText(c.isSet, c.check, now), c.text) << c.text.toStdString();
        EXPECT_EQ(CloudflareSection::tokenInk(c.isSet, c.check) == SystemInk::orange, c.orange) << c.text.toStdString();
    }

    // Today: the time alone. Another day: the abbreviated date, then the time.
    const QString prefix = QStringLiteral("Set · works · until ");
    const QDateTime later(QDate(2026, 12, 19), QTime(13, 30));
    const QString today = CloudflareSection::tokenText(true, withExpiry(later.toUTC().toString(Qt::ISODate)), now);
    ASSERT_TRUE(today.startsWith(prefix)) << today.toStdString();
    const QString todaySuffix = today.mid(prefix.size());
    EXPECT_TRUE(todaySuffix.contains("30")) << todaySuffix.toStdString();
    EXPECT_FALSE(todaySuffix.contains("2026") || todaySuffix.contains(QLocale().monthName(12, QLocale::ShortFormat)))
        << todaySuffix.toStdString();

    const QDateTime another(QDate(2027, 1, 28), QTime(9, 5));
    const QString other = CloudflareSection::tokenText(true, withExpiry(another.toUTC().toString(Qt::ISODate)), now);
    ASSERT_TRUE(other.startsWith(prefix)) << other.toStdString();
    const QString otherSuffix = other.mid(prefix.size());
    EXPECT_TRUE(otherSuffix.contains(QLocale().monthName(1, QLocale::ShortFormat))) << otherSuffix.toStdString();
    EXPECT_TRUE(otherSuffix.contains("28") && otherSuffix.contains("05")) << otherSuffix.toStdString();
}

TEST(SectionTexts, ReachesJoinsAccountsThenZones)
{
    const auto named = [](std::initializer_list<const char*> names) {
        std::vector<CloudflareCheck::Named> out;
        for (const char* name : names)
            out.push_back({QString::fromUtf8(name).toLower(), QString::fromUtf8(name)});
        return out;
    };
    struct Case {
        std::vector<CloudflareCheck::Named> accounts, zones;
        QString text;
    };
    const Case cases[] = {
        {named({"Acme", "Bolt"}), {}, "Acme, Bolt"},
        {named({"Acme"}), named({"acme.example", "bolt.example"}), "Acme · acme.example, bolt.example"},
        {{}, named({"acme.example"}), "acme.example"},
        {{}, {}, ""},
    };
    for (const Case& c : cases) {
        CloudflareCheck check;
        check.ok = true;
        check.accounts = c.accounts;
        check.zones = c.zones;
        EXPECT_EQ(CloudflareSection::reachesText(check), c.text);
    }
}

TEST_F(Section, WithNoTokenShowsNotSetAndOnlySetToken)
{
    make();
    EXPECT_EQ(tokenRow(), "Not set");
    EXPECT_EQ(shownButtons(section.get()), QStringList{"Set Token…"});
    EXPECT_FALSE(rowShown(section.get(), "Account ID"));
    EXPECT_FALSE(rowShown(section.get(), "Reaches"));
}

TEST_F(Section, AKeptFailedCheckShowsOrangeAndNoReaches)
{
    keep("t");
    CloudflareToken::setAccountID(QStringLiteral("acct"));
    CloudflareToken::setLastCheck(record(fails()));
    make();
    EXPECT_EQ(tokenRow(), "Set · does not work");
    EXPECT_EQ(tokenInk(), SystemInk::orange.color());
    EXPECT_FALSE(rowShown(section.get(), "Reaches"));
    EXPECT_TRUE(rowShown(section.get(), "Account ID"));
    EXPECT_EQ(rowValue(section.get(), "Account ID"), "acct");
    EXPECT_EQ(shownButtons(section.get()), (QStringList{"Edit Configuration…", "Check", "Remove"}));
}

TEST_F(Section, RemoveLeavesEverythingWhenTheOwnerRefusesOrTheKeyringFails)
{
    keep("t");
    CloudflareToken::setAccountID(QStringLiteral("acct"));
    CloudflareToken::setLastCheck(record(works()));
    make();
    ASSERT_EQ(tokenRow(), "Set · works");

    approval.outcome = OwnerApproval::Outcome::cancelled;
    awaitTask(section->remove(), 30000);
    EXPECT_EQ(approval.reasons.last(), "remove the Cloudflare token from this Mac");
    EXPECT_EQ(keyring.token(), QStringLiteral("t"));
    EXPECT_EQ(tokenRow(), "Set · works");
    EXPECT_TRUE(rowShown(section.get(), "Reaches"));
    EXPECT_EQ(rowValue(section.get(), "Account ID"), "acct");
    EXPECT_FALSE(shown(problemLine(section.get()), section.get())) << "a refusal shows nothing";

    // The keyring refuses to delete: the failure shows and nothing else changes.
    approval.outcome = OwnerApproval::Outcome::approved;
    keyring.removeFailure = QStringLiteral("the keyring is locked");
    awaitTask(section->remove(), 30000);
    EXPECT_EQ(keyring.token(), QStringLiteral("t"));
    EXPECT_EQ(tokenRow(), "Set · works");
    EXPECT_EQ(CloudflareToken::accountID(), QStringLiteral("acct"));
    EXPECT_TRUE(CloudflareToken::lastCheck().has_value());
    QLabel* problem = problemLine(section.get());
    ASSERT_TRUE(shown(problem, section.get()));
    EXPECT_EQ(problem->text(), "The keychain did not remove the token (the keyring is locked).");
    EXPECT_EQ(shownButtons(section.get()), (QStringList{"Edit Configuration…", "Check", "Remove"}));

    keyring.removeFailure.reset();
    awaitTask(section->remove(), 30000);
    EXPECT_EQ(keyring.token(), std::nullopt);
    EXPECT_EQ(tokenRow(), "Not set");
    EXPECT_FALSE(rowShown(section.get(), "Account ID"));
    EXPECT_FALSE(shown(problemLine(section.get()), section.get()));
    EXPECT_FALSE(QSettings().contains(CloudflareToken::accountIDKey));
    EXPECT_FALSE(QSettings().contains(CloudflareToken::lastCheckKey));
}

TEST_F(Section, CheckReadsTheTokenAfterApprovalAndKeepsTheAnswer)
{
    keep("kept-token");
    CloudflareToken::setAccountID(QStringLiteral("acct"));
    engine.onCalls({"cloudflare-verify"},
        {FakeEngine::Reply::json(fails("The token has expired.")), FakeEngine::Reply::error("Cloudflare is down.")});
    make();

    approval.outcome = OwnerApproval::Outcome::failed;
    awaitTask(section->checkStored(), 30000);
    EXPECT_TRUE(engine.calls().empty()) << "no approval, no check";

    approval.outcome = OwnerApproval::Outcome::approved;
    awaitTask(section->checkStored(), 30000);
    EXPECT_EQ(sentInput(0), (QJsonObject{{"token", "kept-token"}, {"accountId", "acct"}}));
    EXPECT_EQ(tokenRow(), "Set · does not work");
    EXPECT_EQ(problemLine(section.get())->text(), "The token has expired.");
    ASSERT_TRUE(CloudflareToken::lastCheck());
    EXPECT_FALSE(CloudflareToken::lastCheck()->ok);

    // A failed run keeps the check shown and kept before.
    awaitTask(section->checkStored(), 30000);
    EXPECT_EQ(problemLine(section.get())->text(), "Cloudflare is down.");
    EXPECT_EQ(tokenRow(), "Set · does not work");
    EXPECT_EQ(CloudflareToken::lastCheck()->problem, QStringLiteral("The token has expired."));
}

class Sheet : public Section {};

TEST_F(Sheet, KeepsAWorkingTokenWithTheAccountIdTrimmedAndLowerCased)
{
    engine.on({"cloudflare-verify"}, FakeEngine::Reply::json(works()));
    make();
    section->showSheet();
    TokenSheet* sheet = section->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->tokenField()->text().isEmpty());
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    sheet->accountField()->setText("  AbC ");
    sheet->tokenField()->setText("  new-token\t");
    ASSERT_TRUE(sheet->saveButton()->isEnabled());
    QPointer<TokenSheet> guard(sheet);
    sheet->saveButton()->click();

    ASSERT_TRUE(waitFor([&] { return keyring.token().has_value() && tokenRow() == "Set · works"; }));
    EXPECT_EQ(sentInput(0), (QJsonObject{{"token", "new-token"}, {"accountId", "abc"}}));
    EXPECT_EQ(keyring.token(), QStringLiteral("new-token"));
    EXPECT_EQ(CloudflareToken::accountID(), QStringLiteral("abc"));
    EXPECT_EQ(rowValue(section.get(), "Account ID"), "abc");
    EXPECT_EQ(rowValue(section.get(), "Reaches"), "Acme Account · acme.example");
    EXPECT_TRUE(CloudflareToken::lastCheck() && CloudflareToken::lastCheck()->checkedAt);
    EXPECT_TRUE(waitFor([&] { return !guard || !guard->isVisible(); }));

    // Made anew: the stored id, an empty token field.
    section->showSheet();
    ASSERT_TRUE(waitFor([&] { return section->sheet() && section->sheet() != guard; }));
    EXPECT_EQ(section->sheet()->accountField()->text(), "abc");
    EXPECT_TRUE(section->sheet()->tokenField()->text().isEmpty());
}

TEST_F(Sheet, AnAccountIdOfSpacesIsSentAsNothingAndRemovesTheStoredOne)
{
    CloudflareToken::setAccountID(QStringLiteral("old"));
    engine.on({"cloudflare-verify"}, FakeEngine::Reply::json(works()));
    TokenSheet sheet({});
    EXPECT_EQ(sheet.accountField()->text(), "old");
    sheet.accountField()->setText("   ");
    sheet.tokenField()->setText("tok");
    awaitTask(sheet.save(), 30000);
    EXPECT_EQ(sentInput(0), (QJsonObject{{"token", "tok"}}));
    EXPECT_EQ(CloudflareToken::accountID(), std::nullopt);
    EXPECT_EQ(keyring.token(), QStringLiteral("tok"));
}

TEST_F(Sheet, ATokenThatDoesNotWorkOrCannotBeKeptLeavesEverythingAsItWas)
{
    keep("old-token");
    CloudflareToken::setAccountID(QStringLiteral("old"));
    CloudflareToken::setLastCheck(record(works()));
    const CloudflareCheck before = *CloudflareToken::lastCheck();
    engine.onCalls({"cloudflare-verify"},
        {FakeEngine::Reply::json(fails()), FakeEngine::Reply::json(fails("Cloudflare says the token was rolled.")),
            FakeEngine::Reply::json(works())});
    int saved = 0;
    TokenSheet sheet([&](const CloudflareCheck&) { ++saved; });
    sheet.accountField()->setText("New");
    sheet.tokenField()->setText("bad");

    awaitTask(sheet.save(), 30000);
    EXPECT_EQ(sheet.problemLine()->text(), "The token does not work.");
    awaitTask(sheet.save(), 30000);
    EXPECT_EQ(sheet.problemLine()->text(), "Cloudflare says the token was rolled.");
    EXPECT_EQ(sheet.tokenField()->text(), "bad") << "the fields stay as typed";
    EXPECT_EQ(sheet.accountField()->text(), "New");

    keyring.failure = QStringLiteral("the keyring is locked");
    awaitTask(sheet.save(), 30000);
    EXPECT_EQ(sheet.problemLine()->text(), "The keychain did not keep the token (the keyring is locked).");
    keyring.failure.reset();

    EXPECT_EQ(saved, 0);
    EXPECT_EQ(keyring.token(), QStringLiteral("old-token"));
    EXPECT_EQ(keyring.writes, 0);
    EXPECT_EQ(CloudflareToken::accountID(), QStringLiteral("old"));
    EXPECT_EQ(CloudflareToken::lastCheck(), before);
    EXPECT_FALSE(sheet.working());
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
}

TEST(SheetButton, CheckAndSaveNeedsATokenAndNoRunningCheck)
{
    struct Case {
        QString token;
        bool working;
        bool enabled;
    };
    const Case cases[] = {
        {"", false, false},
        {" \t ", false, false},
        {"\n", false, true},
        {"t", false, true},
        {"t", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TokenSheet::canSave(c.token, c.working), c.enabled) << c.token.toStdString() << c.working;
}

TEST_F(Sheet, ATokenThatWorksIsKeptEvenWhenTheSheetWasCancelledDuringItsCheck)
{
    engine.on({"cloudflare-verify"}, FakeEngine::Reply().waitFor("answer").line(works()));
    make();
    section->showSheet();
    QPointer<TokenSheet> sheet = section->sheet();
    ASSERT_TRUE(sheet);
    sheet->tokenField()->setText("late-token");
    sheet->saveButton()->click();
    ASSERT_TRUE(engine.waitForCalls({"cloudflare-verify"}));
    EXPECT_FALSE(sheet->saveButton()->isEnabled()) << "one check at a time";
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    sheet->cancelButton()->click();
    ASSERT_TRUE(waitFor([&] { return !sheet || !sheet->isVisible(); }));

    engine.release("answer");
    ASSERT_TRUE(waitFor([&] { return keyring.token() == QStringLiteral("late-token"); }));
    ASSERT_TRUE(waitFor([&] { return tokenRow() == "Set · works"; }));
    EXPECT_EQ(rowValue(section.get(), "Reaches"), "Acme Account · acme.example");
}
