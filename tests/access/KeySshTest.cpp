// End to end on this computer: keys made through the launcher's own code with the key store's
// identity tool, exported with the real ssh-keygen -K through the key store's ssh library, and
// used by the real ssh against a private sshd on 127.0.0.1.

#include "KeyFiles.h"
#include "LocalDeviceKey.h"
#include "LocalSshd.h"
#include "MasterKey.h"
#include "ResidentHandleExport.h"
#include "SecurityKeyLine.h"
#include "ToolPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString company = QStringLiteral("acme");

// The sshd of one test, and a stand-in approval program in its folder.
class KeySsh : public ::testing::Test {
protected:
    QTemporaryDir dir;
    LocalSshd sshd {dir.path() + "/sshd"};

    void TearDown() override
    {
        qunsetenv("QUORVANE_KEY_APPROVAL");
        QDir(MasterKey::folder()).removeRecursively();
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/quorvane").removeRecursively();
    }

    void start()
    {
        QString problem;
        ASSERT_TRUE(sshd.start(&problem)) << problem.toStdString();
    }

    QString destination() const { return LocalSshd::user() + "@" + LocalSshd::host(); }

    // A prompt program that gives the owner's answer without asking anyone.
    void ownerAnswers(const QString& word)
    {
        const QString path = dir.path() + "/approve-" + word;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\necho " + word + "\n" + (word == "approved" ? "exit 0\n" : "exit 1\n")).toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("QUORVANE_KEY_APPROVAL", path.toLocal8Bit());
    }

    MasterKey::Result ssh(const QString& handle, const QString& hash, const QString& command,
                          const QStringList& more = {})
    {
        const QStringList arguments = sshd.clientOptions() + more
            + QStringList {"-n", "-i", handle, "-o", "SecurityKeyProvider=" + MasterKey::provider, "-o",
                           "IdentitiesOnly=yes", "-o", "PreferredAuthentications=publickey", "-o", "ConnectTimeout=12",
                           destination(), command};
        return MasterKey::runNow(ToolPaths::ssh(), arguments, std::nullopt, {{"KEYCHAIN_CERTIFICATES", hash}});
    }

    // The master key as the launcher makes it: the identity by the identity tool when missing, the
    // handle exported by ssh-keygen -K in a scratch folder, then the three master files.
    QString makeMasterKey()
    {
        const auto hashNow = [] {
            const MasterKey::Result listed = MasterKey::runNow(ToolPaths::scAuth(), {"list-ctk-identities"});
            for (const QString& line : listed.out.split('\n', Qt::SkipEmptyParts)) {
                if (line.contains(MasterKey::label)) {
                    const QStringList pieces = line.split(' ', Qt::SkipEmptyParts);
                    return pieces.size() >= 2 ? pieces[1] : QString();
                }
            }
            return QString();
        };
        if (hashNow().isEmpty()) {
            const MasterKey::Result made = MasterKey::runNow(
                ToolPaths::scAuth(), {"create-ctk-identity", "-l", MasterKey::label, "-k", "p-256-ne", "-t", "bio"});
            EXPECT_EQ(made.code, 0) << made.out.toStdString();
        }
        const QString hash = hashNow();
        EXPECT_FALSE(hash.isEmpty());
        const QString scratch = KeyFiles::makeScratchFolder("quorvane-key-");
        const MasterKey::Result exported = MasterKey::runNow(ToolPaths::sshKeygen(), {"-K", "-w", MasterKey::provider, "-N", ""},
                                                             scratch, {{"KEYCHAIN_CERTIFICATES", hash}});
        QString pub;
        for (const QString& name : KeyFiles::list(scratch))
            if (name.endsWith(".pub") && pub.isEmpty())
                pub = name;
        EXPECT_FALSE(pub.isEmpty()) << exported.out.toStdString();
        KeyFiles::makePrivateFolder(MasterKey::folder(), MasterKey::folder());
        KeyFiles::removeIfExists(MasterKey::handle());
        KeyFiles::removeIfExists(MasterKey::publicFile());
        EXPECT_TRUE(QFile::rename(scratch + "/" + pub.chopped(4), MasterKey::handle()));
        EXPECT_TRUE(QFile::rename(scratch + "/" + pub, MasterKey::publicFile()));
        KeyFiles::writeAtomically(MasterKey::folder() + "/master.hash", (hash + "\n").toUtf8());
        KeyFiles::removeTree(scratch);
        return hash;
    }

    static QString readText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

TEST_F(KeySsh, ADeviceKeyOfTheLauncherSignsInWithTheRealSsh)
{
    const QUuid keyID = QUuid::createUuid();
    const LocalDeviceKey::Identity id =
        LocalDeviceKey::create(company, LocalDeviceProfile::devicePossession, keyID, LocalDeviceTarget::ordinary);
    EXPECT_TRUE(QRegularExpression("^[A-F0-9]{40}$").match(id.keychainHash).hasMatch()) << id.keychainHash.toStdString();
    EXPECT_TRUE(SecurityKeyLine::publicPoint(id.publicKey).has_value()) << id.publicKey.toStdString();
    EXPECT_TRUE(KeyFiles::isPrivate(id.handle, false));
    const QString folder = QFileInfo(id.handle).path();
    EXPECT_EQ(readText(folder + "/keychain.hash"), id.keychainHash + "\n");

    // The second call finds the same identity and leaves the folder as it was.
    const QByteArray handleBytes = KeyFiles::read(id.handle).value_or(QByteArray());
    const LocalDeviceKey::Identity again =
        LocalDeviceKey::create(company, LocalDeviceProfile::devicePossession, keyID, LocalDeviceTarget::ordinary);
    EXPECT_EQ(again.publicKey, id.publicKey);
    EXPECT_EQ(again.keychainHash, id.keychainHash);
    EXPECT_EQ(KeyFiles::read(id.handle).value_or(QByteArray()), handleBytes);

    sshd.authorize(id.publicKey, "command=\"echo signed in as device\",no-pty");
    start();
    const MasterKey::Result r = ssh(id.handle, id.keychainHash, "anything");
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << sshd.log().toStdString();
    EXPECT_TRUE(r.out.contains("signed in as device")) << r.out.toStdString();

    // The handle alone is not the key: with the store's key gone, nothing signs.
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/quorvane/keys").removeRecursively();
    const MasterKey::Result gone = ssh(id.handle, id.keychainHash, "anything");
    EXPECT_EQ(gone.code, 255) << gone.out.toStdString();
}

TEST_F(KeySsh, AUserVerificationKeySignsOnlyWithTheOwnersApproval)
{
    const LocalDeviceKey::Identity id = LocalDeviceKey::create(company, LocalDeviceProfile::userVerification,
                                                               QUuid::createUuid(), LocalDeviceTarget::preview);
    // The server insists on the verification flag, which only an approval puts in the signature.
    sshd.authorize(id.publicKey, "verify-required,command=\"echo verified\",no-pty");
    start();

    ownerAnswers("approved");
    const MasterKey::Result approved = ssh(id.handle, id.keychainHash, "x");
    EXPECT_EQ(approved.code, 0) << approved.out.toStdString() << sshd.log().toStdString();
    EXPECT_TRUE(approved.out.contains("verified"));

    ownerAnswers("cancelled");
    const MasterKey::Result cancelled = ssh(id.handle, id.keychainHash, "x");
    EXPECT_EQ(cancelled.code, 255);
    EXPECT_FALSE(cancelled.out.contains("verified"));

    // The launcher's own approval program, where no screen can show its prompt.
    qunsetenv("QUORVANE_KEY_APPROVAL");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "minimal");
    const MasterKey::Result unavailable = ssh(id.handle, id.keychainHash, "x");
    qputenv("QT_QPA_PLATFORM", platform);
    EXPECT_EQ(unavailable.code, 255);
    EXPECT_TRUE(unavailable.out.contains("This computer can’t ask its owner for approval here")) << unavailable.out.toStdString();
}

TEST_F(KeySsh, TheMasterKeySendsAGateCommandAndReadsTheOwnerPasswordFrame)
{
    const QString hash = makeMasterKey();
    EXPECT_EQ(readText(MasterKey::folder() + "/master.hash"), hash + "\n");
    const QString publicLine = readText(MasterKey::publicFile()).trimmed();
    ASSERT_TRUE(SecurityKeyLine::publicPoint(publicLine).has_value()) << publicLine.toStdString();
    // Made again, the same identity is exported again.
    EXPECT_EQ(makeMasterKey(), hash);
    EXPECT_EQ(readText(MasterKey::publicFile()).trimmed(), publicLine);

    sshd.authorize(publicLine, "verify-required,command=\"echo gate took $SSH_ORIGINAL_COMMAND; "
                               "[ \\\"$SSH_ORIGINAL_COMMAND\\\" = 'hold web' ] || { echo 'The gate refuses.'; exit 3; }\",no-pty");
    start();
    ownerAnswers("approved");

    // A gate command with the gate step's own 15 arguments, after the options that reach the
    // private server (ssh reads no configuration from the test's home).
    const QString masterHash = readText(MasterKey::folder() + "/master.hash").trimmed();
    const QStringList gate = {"-n", "-i", MasterKey::handle(), "-o", "SecurityKeyProvider=" + MasterKey::provider,
                              "-o", "IdentitiesOnly=yes", "-o", "PreferredAuthentications=publickey", "-o",
                              "StrictHostKeyChecking=yes", "-o", "ConnectTimeout=12", destination(), "hold web"};
    ASSERT_EQ(gate.size(), 15);
    const MasterKey::Result held = MasterKey::runNow(ToolPaths::ssh(), sshd.clientOptions() + gate, std::nullopt,
                                                     {{"KEYCHAIN_CERTIFICATES", masterHash}});
    EXPECT_EQ(held.code, 0) << held.out.toStdString() << sshd.log().toStdString();
    EXPECT_EQ(held.out, "gate took hold web\n");

    QStringList refused = sshd.clientOptions() + gate;
    refused.last() = "resume web";
    const MasterKey::Result notTaken = MasterKey::runNow(ToolPaths::ssh(), refused, std::nullopt, {{"KEYCHAIN_CERTIFICATES", masterHash}});
    EXPECT_EQ(notTaken.code, 3);
    EXPECT_EQ(notTaken.out.split('\n', Qt::SkipEmptyParts).value(1), "The gate refuses.");

    // The owner password reset's ssh: its fixed options, the provider, and a replaced environment.
    LocalSshd recovery(dir.path() + "/recovery");
    const QByteArray frame = R"(QV_OWNER_PASSWORD_LINK_V1 {"protocol":1,"room":"main","origin":"https://live.example","link":"https://live.example/?recovery=1&add-account=1#reset=abcdefghijklmnopqrstuvwxyz012345"})";
    const QString recoveryProgram = dir.path() + "/owner-recovery";
    QFile program(recoveryProgram);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nprintf '%s\\n' '" + frame + "'\n");
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    recovery.authorize(publicLine, "verify-required,command=\"" + recoveryProgram + "\",no-pty");
    QString problem;
    ASSERT_TRUE(recovery.start(&problem)) << problem.toStdString();
    const QStringList resetArguments = QStringList {"-p", QString::number(recovery.port()), "-o", "UserKnownHostsFile=" + recovery.knownHostsFile()}
        + QStringList {"-F", "/dev/null", "-n", "-T", "-i", MasterKey::handle(), "-o", "BatchMode=yes", "-o", "IdentitiesOnly=yes",
                       "-o", "IdentityAgent=none", "-o", "PreferredAuthentications=publickey", "-o", "StrictHostKeyChecking=yes",
                       "-o", "ControlMaster=no", "-o", "ControlPath=none", "-o", "ClearAllForwardings=yes", "-o",
                       "ConnectTimeout=12", "-o", "ServerAliveInterval=10", "-o", "ServerAliveCountMax=2", "-o",
                       "SecurityKeyProvider=" + MasterKey::provider, destination(),
                       "/usr/local/bin/quorvane-owner-recovery main https://live.example"};
    QProcess reset;
    QProcessEnvironment environment;
    environment.insert("HOME", QDir::homePath());
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("KEYCHAIN_CERTIFICATES", masterHash);
    // Only the stand-in owner answer is added here; see the report on what this environment lacks.
    environment.insert("QUORVANE_KEY_APPROVAL", qEnvironmentVariable("QUORVANE_KEY_APPROVAL"));
    reset.setProcessEnvironment(environment);
    reset.setStandardInputFile(QProcess::nullDevice());
    reset.setStandardErrorFile(QProcess::nullDevice());
    reset.start(ToolPaths::ssh(), resetArguments);
    ASSERT_TRUE(reset.waitForFinished(30000));
    EXPECT_EQ(reset.exitCode(), 0) << recovery.log().toStdString();
    EXPECT_EQ(reset.readAllStandardOutput(), frame + "\n");
}

TEST_F(KeySsh, AnExportThatHangsIsEndedWithTheExportSentence)
{
    const QString tool = dir.path() + "/ssh-keygen";
    QFile file(tool);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexec sleep 600\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSettings().setValue(ToolPaths::sshKeygenKey, tool);

    const QString scratchRoot = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QStringList before = QDir(scratchRoot).entryList({"quorvane-device-*"});
    QElapsedTimer clock;
    clock.start();
    QString sentence;
    try {
        ResidentHandleExport::exportResidentHandle(QString(40, 'A'), QByteArray(65, '\x04'), std::chrono::seconds(2));
    } catch (const MasterKey::Failure& failure) {
        sentence = failure.userText();
    }
    QSettings().remove(ToolPaths::sshKeygenKey);
    EXPECT_LT(clock.elapsed(), 25000);
    EXPECT_EQ(sentence, "macOS could not export the device’s SSH handle (exit 15).");
    EXPECT_EQ(QDir(scratchRoot).entryList({"quorvane-device-*"}), before) << "the scratch folder is removed";
}
