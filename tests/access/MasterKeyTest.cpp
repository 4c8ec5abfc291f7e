#include "EnclaveStandIn.h"
#include "MasterKey.h"
#include "ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

namespace {
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

const QString hash = QStringLiteral("4F1C9A2B7D3E8F60A1B2C3D4E5F60718293A4B5C");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const MasterKey::Failure& failure) {
        return failure.userText();
    }
    return QStringLiteral("(no failure)");
}

bool hasCall(const QStringList& calls, const QString& start)
{
    return std::any_of(calls.begin(), calls.end(), [&start](const QString& c) { return c.startsWith(start); });
}

TEST(MasterKeyCreate, MakesTheIdentityWhenMissingAndMovesTheExportIn)
{
    EnclaveStandIn enclave;
    const StandInKey key = EnclaveStandIn::newKey(QStringLiteral("master"));
    enclave.setCreateHash(hash);
    enclave.addResident(1, key);
    enclave.setExport({QStringLiteral("put 1")});

    const QString line = MasterKey::create();

    EXPECT_EQ(line, key.publicLine.trimmed());
    const QStringList calls = enclave.calls();
    EXPECT_THAT(calls, Contains(QStringLiteral("sc_auth [create-ctk-identity] [-l] [Quorvane Master] [-k] [p-256-ne] [-t] [bio]")));
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const QString& c) {
        return c.startsWith("export cwd=") && c.contains("/quorvane-key-") && c.contains("KEYCHAIN_CERTIFICATES=" + hash);
    })) << calls.join('\n').toStdString();
    EXPECT_THAT(calls, Contains("ssh-keygen [-K] [-w] [" + MasterKey::provider + "] [-N] []"));
    EXPECT_EQ(readAll(MasterKey::handle()), key.handle);
    EXPECT_EQ(readAll(MasterKey::publicFile()), (key.publicLine + '\n').toUtf8()) << "moved unchanged";
    EXPECT_EQ(readAll(MasterKey::folder() + "/master.hash"), (hash + '\n').toUtf8());
    EXPECT_EQ(MasterKey::identityHash(), hash);
    EXPECT_EQ(QFileInfo(MasterKey::folder()).permissions() & 0x0077, 0) << "the key folder is private";
}

TEST(MasterKeyCreate, AnExistingIdentityIsNeverMadeAgainButIsExportedAfresh)
{
    EnclaveStandIn enclave;
    enclave.addIdentity(hash, QStringLiteral("bio"), MasterKey::label);
    const StandInKey key = EnclaveStandIn::newKey();
    enclave.addResident(1, key);
    // The export fails yet leaves its files: what it wrote counts.
    enclave.setExport({QStringLiteral("put 1"), QStringLiteral("exit 1")});
    QDir().mkpath(MasterKey::folder());
    QFile old(MasterKey::publicFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("ssh-ed25519 OLD\n");
    old.close();

    EXPECT_EQ(MasterKey::create(), key.publicLine.trimmed());
    EXPECT_FALSE(hasCall(enclave.calls(), QStringLiteral("sc_auth [create-ctk-identity]")));
    EXPECT_EQ(readAll(MasterKey::publicFile()), (key.publicLine + '\n').toUtf8());
}

TEST(MasterKeyCreate, FailuresCarryTheirSentences)
{
    {
        EnclaveStandIn enclave;
        enclave.failCreate();
        EXPECT_EQ(failureOf([] { MasterKey::create(); }), "macOS did not make the key. create-ctk-identity: refused\n");
    }
    {
        EnclaveStandIn enclave; // made, but still not listed
        EXPECT_EQ(failureOf([] { MasterKey::create(); }), "The key is not in the Secure Enclave.");
    }
    {
        EnclaveStandIn enclave;
        enclave.addIdentity(hash, QStringLiteral("bio"), MasterKey::label);
        enclave.setExport({QStringLiteral("say no key here"), QStringLiteral("exit 2")});
        EXPECT_EQ(failureOf([] { MasterKey::create(); }), "ssh could not read the key. no key here");
        EXPECT_FALSE(QFile::exists(MasterKey::handle()));
    }
}

TEST(MasterKeyIdentity, TheSecondFieldOfTheFirstLineNamingTheLabel)
{
    EnclaveStandIn enclave;
    EXPECT_EQ(MasterKey::identityHash(), std::nullopt);
    enclave.addRawIdentityLine(QStringLiteral("p-256-ne AAAA bio Other"));
    enclave.addRawIdentityLine(QStringLiteral("p-256-ne BBBB bio Quorvane Master"));
    enclave.addRawIdentityLine(QStringLiteral("p-256-ne CCCC bio Quorvane Master"));
    EXPECT_EQ(MasterKey::identityHash(), QStringLiteral("BBBB"));
}

TEST(MasterKeyFiles, PublicLinesAreTrimmedAndAbsentWithoutAFile)
{
    QDir(MasterKey::folder()).removeRecursively();
    EXPECT_EQ(MasterKey::publicKey(), std::nullopt);
    EXPECT_EQ(MasterKey::recoveryPublicKey(), std::nullopt);

    MasterKey::keepRecovery(QStringLiteral("ssh-ed25519 AAAAC3 Quorvane recovery"));
    EXPECT_EQ(QFileInfo(MasterKey::folder()).permissions() & 0x0077, 0);
    EXPECT_EQ(readAll(MasterKey::recoveryFile()), "ssh-ed25519 AAAAC3 Quorvane recovery\n");
    EXPECT_EQ(MasterKey::recoveryPublicKey(), QStringLiteral("ssh-ed25519 AAAAC3 Quorvane recovery"));
    MasterKey::keepRecovery(QStringLiteral("ssh-ed25519 NEWER"));
    EXPECT_EQ(MasterKey::recoveryPublicKey(), QStringLiteral("ssh-ed25519 NEWER")) << "a new one replaces the kept one";

    QFile pub(MasterKey::publicFile());
    ASSERT_TRUE(pub.open(QIODevice::WriteOnly));
    pub.write("ecdsa-sk AAAA master\n\n\n");
    pub.close();
    EXPECT_EQ(MasterKey::publicKey(), QStringLiteral("ecdsa-sk AAAA master"));
    QDir(MasterKey::folder()).removeRecursively();
}

TEST(MasterKeyPassphrase, DrawsUnbiasedFromTheAlphabetInFiveGroups)
{
    struct Case {
        std::vector<int> bytes;
        QString expected;
    };
    const std::vector<Case> cases{
        // 248 to 255 would favour the first eight letters: they are thrown away.
        {{248, 255, 0, 1, 2, 3, 4, 30, 31, 247, 62, 93, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         "abcde-9a9aa-fghjk-mnpqr-stuvw"},
        {std::vector<int>(25, 29), "88888-88888-88888-88888-88888"},
    };
    for (const Case& c : cases) {
        std::deque<int> source(c.bytes.begin(), c.bytes.end());
        const QString drawn = MasterKey::drawPassphrase([&source]() -> std::optional<quint8> {
            if (source.empty())
                return std::nullopt;
            const int b = source.front();
            source.pop_front();
            return static_cast<quint8>(b);
        });
        EXPECT_EQ(drawn, c.expected);
    }
    EXPECT_THAT(failureOf([] { MasterKey::drawPassphrase([] { return std::optional<quint8>(); }); }).toStdString(),
                HasSubstr("secure random source failed"));
}

// Logs the command line and environment the running tool sees, then becomes the real ssh-keygen.
class RecordingKeygen {
public:
    RecordingKeygen()
    {
        script_ = dir_.path() + "/ssh-keygen";
        QFile file(script_);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n"
                   "tr '\\0' ' ' < /proc/$$/cmdline >> \"$QV_KEYGEN_LOG\"; echo >> \"$QV_KEYGEN_LOG\"\n"
                   "tr '\\0' '\\n' < /proc/$$/environ >> \"$QV_KEYGEN_LOG\"\n"
                   "exec /usr/bin/ssh-keygen \"$@\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("QV_KEYGEN_LOG", (dir_.path() + "/log").toLocal8Bit());
        QSettings().setValue(ToolPaths::sshKeygenKey, script_);
        // Scratch folders are made here, so the test sees whatever is left behind.
        runtime_ = dir_.path() + "/runtime";
        QDir().mkpath(runtime_);
        QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.toLocal8Bit());
    }
    ~RecordingKeygen()
    {
        QSettings().remove(ToolPaths::sshKeygenKey);
        qputenv("XDG_RUNTIME_DIR", previousRuntime_);
    }
    QString log() const { return QString::fromUtf8(readAll(dir_.path() + "/log")); }
    QStringList leftBehind() const { return QDir(runtime_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString script_;
    QString runtime_;
    QByteArray previousRuntime_;
};

TEST(MasterKeyRecovery, MakesAKeyThatOpensWithItsPassphraseAndLeavesNothing)
{
    RecordingKeygen keygen;
    const MasterKey::Made made = MasterKey::makeRecovery();

    const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("([abcdefghjkmnpqrstuvwxyz23456789]{5}-){4}[abcdefghjkmnpqrstuvwxyz23456789]{5}")));
    EXPECT_EQ(made.passphrase.size(), 29);
    EXPECT_TRUE(form.match(made.passphrase).hasMatch()) << made.passphrase.toStdString();
    EXPECT_TRUE(made.privateKey.startsWith("-----BEGIN OPENSSH PRIVATE KEY-----"));
    EXPECT_TRUE(made.privateKey.endsWith("-----\n") && !made.privateKey.endsWith("\n\n"));
    EXPECT_TRUE(made.publicKey.startsWith("ssh-ed25519 ")) << made.publicKey.toStdString();
    EXPECT_TRUE(made.publicKey.endsWith(" Quorvane recovery"));

    // The passphrase reached the tool through its terminal only.
    const QString log = keygen.log();
    EXPECT_THAT(log.toStdString(), HasSubstr("-q -t ed25519 -C Quorvane recovery -f "));
    EXPECT_THAT(log.toStdString(), Not(HasSubstr(made.passphrase.toStdString())));
    EXPECT_THAT(log.toStdString(), Not(HasSubstr(" -N ")));
    EXPECT_TRUE(keygen.leftBehind().isEmpty()) << keygen.leftBehind().join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(MasterKey::recoveryFile())) << "nothing is kept before the user saved it";

    // The key opens with its passphrase and not without it.
    const QString file = keygen.folder() + "/opened";
    QFile key(file);
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(made.privateKey.toUtf8());
    key.close();
    key.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QProcess open;
    open.start("/usr/bin/ssh-keygen", {"-y", "-P", made.passphrase, "-f", file});
    ASSERT_TRUE(open.waitForFinished(30000));
    EXPECT_EQ(open.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(open.readAllStandardOutput()).section(' ', 0, 1), made.publicKey.section(' ', 0, 1));
    QProcess wrong;
    wrong.start("/usr/bin/ssh-keygen", {"-y", "-P", "abcde-abcde-abcde-abcde-abcde", "-f", file});
    ASSERT_TRUE(wrong.waitForFinished(30000));
    EXPECT_NE(wrong.exitCode(), 0);
}

TEST(MasterKeyRecovery, TwoKeysHaveDifferentPassphrasesAndAFailedToolLeavesNothing)
{
    RecordingKeygen keygen;
    const MasterKey::Made first = MasterKey::makeRecovery();
    const MasterKey::Made second = MasterKey::makeRecovery();
    EXPECT_NE(first.passphrase, second.passphrase);
    EXPECT_NE(first.publicKey, second.publicKey);

    QSettings().setValue(ToolPaths::sshKeygenKey, "/nonexistent/ssh-keygen");
    const QString failure = failureOf([] { MasterKey::makeRecovery(); });
    EXPECT_TRUE(failure.startsWith("ssh-keygen did not make the key. ")) << failure.toStdString();
    EXPECT_TRUE(keygen.leftBehind().isEmpty());
}
} // namespace
