// Runs only under run-under-keyring.sh: the real Secret Service through QtKeychain, on a private
// bus with a keyring in a temporary home (or none at all, for the NoKeyring cases).
#include "AwaitTask.h"
#include "CloudflareSection.h"
#include "CloudflareToken.h"
#include "EngineError.h"
#include "FakeEngine.h"
#include "FakeOwnerApproval.h"
#include "ScopedCurrent.h"
#include "TestHome.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Every file under the folder that holds `needle`, as bytes of UTF-8 or of UTF-16.
QStringList filesHolding(const QString& folder, const QString& needle)
{
    QStringList found;
    const QByteArray utf8 = needle.toUtf8();
    // QString holds two bytes per code unit, hence the doubled size. This form finds text written
    // out as it lies in memory, which the UTF-8 search would miss.
    const QByteArray utf16(reinterpret_cast<const char*>(needle.utf16()), needle.size() * 2);
    // Without the Hidden flag, dot files and dot folders would be passed over, and settings and
    // keyrings commonly live there.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.contains(utf8) || bytes.contains(utf16))
            found << file.fileName();
    }
    return found;
}

// The homes of this run: the keyring's (the wrapper's) and the test main's own.
QStringList homes()
{
    return {qEnvironmentVariable("QUORVANE_KEYRING_HOME"), TestHome::path()};
}

// How many items the keyring holds for the token, as the desktop's own tool lists them.
int itemsListed()
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), CloudflareToken::service,
            QStringLiteral("user"), CloudflareToken::account});
    // A tool that can't be started or doesn't finish gives -1, so it is never mistaken for an
    // empty keyring.
    if (!tool.waitForFinished(30000))
        return -1;
    // Each item is listed under a header in square brackets, so the opening brackets are counted.
    // Both output streams are joined, so the count doesn't depend on which one the tool uses.
    const QString out = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    return int(out.count(QLatin1Char('[')));
}

// The labels of those items.
QStringList labelsListed()
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), CloudflareToken::service,
            QStringLiteral("user"), CloudflareToken::account});
    if (!tool.waitForFinished(30000))
        return {};
    QStringList labels;
    for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("label = ")))
            labels << line.mid(8);
    return labels;
}

// The smallest answer the decoder accepts: the four required fields, with both lists empty.
QJsonObject works()
{
    return QJsonObject{{"ok", true}, {"status", "active"}, {"accounts", QJsonArray{}}, {"zones", QJsonArray{}}};
}

} // namespace

class KeyringRun : public ::testing::Test {
protected:
    FakeOwnerApproval approval;
    ScopedCurrent<OwnerApproval> useApproval{&approval};

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a start without the
        // wrapper never gets as far as a keyring.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("QUORVANE_KEYRING_HOME")) << "run me with run-under-keyring.sh";
    }
};

class SecretService : public KeyringRun {
protected:
    void SetUp() override
    {
        KeyringRun::SetUp();
        // The wrapper's mode must match the suite; run in the wrong mode, these tests fail here
        // instead of giving misleading results.
        ASSERT_EQ(qEnvironmentVariable("QUORVANE_KEYRING_MODE"), "present");
    }
};

class NoKeyring : public KeyringRun {
protected:
    void SetUp() override
    {
        KeyringRun::SetUp();
        ASSERT_EQ(qEnvironmentVariable("QUORVANE_KEYRING_MODE"), "missing");
    }
};

TEST_F(SecretService, SavesOneItemReadsChecksAndRemovesWithNoCopyInAnyFile)
{
    // Two distinct values show which save won, and both are unusual enough that finding one in a
    // file can't be chance.
    const QString first = QStringLiteral("first-token-7f3a9c1e");
    const QString second = QStringLiteral("second-token-b42d8e60");
    FakeEngine engine;
    engine.on({"cloudflare-verify"}, FakeEngine::Reply::json(works()));

    EXPECT_FALSE(awaitTask(CloudflareToken::isSet()));
    awaitTask(CloudflareToken::save(first));
    awaitTask(CloudflareToken::save(second));
    EXPECT_TRUE(awaitTask(CloudflareToken::isSet()));
    EXPECT_EQ(itemsListed(), 1) << "saving twice keeps one item";
    EXPECT_EQ(labelsListed(), QStringList{"Quorvane: Cloudflare API token"});

    // The item is there, so the empty result comes from the refusal alone.
    approval.outcome = OwnerApproval::Outcome::cancelled;
    EXPECT_EQ(awaitTask(CloudflareToken::read(PersonConfirm::checkReason)), std::nullopt);
    approval.outcome = OwnerApproval::Outcome::approved;
    const std::optional<QString> read = awaitTask(CloudflareToken::read(PersonConfirm::checkReason));
    // Has to be the second token, as the later save replaces the first. Fatal, because the value
    // is dereferenced for the check.
    ASSERT_EQ(read, second);

    const CloudflareCheck check = awaitTask(CloudflareToken::check(*read, std::nullopt));
    // Written before the search of the homes, so that the settings file exists and is searched
    // along with the rest.
    CloudflareToken::setLastCheck(check);
    CloudflareToken::setAccountID(QStringLiteral("acct"));
    ASSERT_EQ(engine.callsOf({"cloudflare-verify"}).size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(*engine.callsOf({"cloudflare-verify"})[0].input).object(),
        (QJsonObject{{"token", second}}));

    // The keyring keeps it encrypted; no file of either home holds it in the clear, settings included.
    QSettings().sync();
    // The replaced token is looked for too: overwriting it must not leave a readable copy behind.
    for (const QString& home : homes())
        for (const QString& token : {first, second})
            EXPECT_EQ(filesHolding(home, token), QStringList()) << home.toStdString();

    // The section sees the kept token without asking anyone.
    approval.reasons.clear();
    {
        // The section lives only in this block, so it is gone before the token is removed.
        CloudflareSection section;
        awaitTask(section.loaded());
        EXPECT_EQ(section.isSet(), true);
    }
    EXPECT_TRUE(approval.reasons.isEmpty());

    awaitTask(CloudflareToken::remove());
    EXPECT_FALSE(awaitTask(CloudflareToken::isSet()));
    EXPECT_EQ(awaitTask(CloudflareToken::read(PersonConfirm::checkReason)), std::nullopt);
    // Asks the desktop's tool as well, so the removal isn't judged by the token code's own answer
    // alone.
    EXPECT_EQ(itemsListed(), 0);
    // Removing what is not there is no failure.
    awaitTask(CloudflareToken::remove());
}

// With no keyring there must be no fallback to a file or to the settings. Save has to fail with a
// sentence for the user, and the search at the end covers both homes.
TEST_F(NoKeyring, SavingFailsWithASentenceAndWritesTheTokenNowhere)
{
    const QString token = QStringLiteral("lonely-token-5c6d7e8f");
    try {
        awaitTask(CloudflareToken::save(token));
        ADD_FAILURE() << "saved without a keyring";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.userText(), "The keychain did not keep the token (no keyring answers on this desktop).");
    }
    // A keyring that doesn't answer counts as no token here, whereas read throws.
    EXPECT_FALSE(awaitTask(CloudflareToken::isSet()));
    // Approval is granted so that the read gets past the owner and the exception comes from the
    // keyring; a refusal would give an empty result instead.
    approval.outcome = OwnerApproval::Outcome::approved;
    EXPECT_THROW(awaitTask(CloudflareToken::read(PersonConfirm::checkReason)), EngineError);
    QSettings().sync();
    for (const QString& home : homes())
        EXPECT_EQ(filesHolding(home, token), QStringList()) << home.toStdString();
}
