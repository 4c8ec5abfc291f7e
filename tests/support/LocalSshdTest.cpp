/*
 * Makes a client key, starts the private server with that key tied to a forced command, and logs
 * in with the real ssh client twice, once with the key and once without it. Exit code and output
 * decide both cases, so ssh, ssh-keygen and sshd must be installed.
 */
#include "LocalSshd.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The private server lets in exactly the key it was given, runs the forced command with the
// client's words, and trusts no host key but its own.
TEST(LocalSshd, RunsTheForcedCommandForTheAuthorizedKeyOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString key = dir.filePath(QStringLiteral("client"));
    QProcess keygen;
    keygen.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                                QStringLiteral("-N"), QString(), QStringLiteral("-f"), key});
    ASSERT_TRUE(keygen.waitForFinished(30000));
    QFile pub(key + QStringLiteral(".pub"));
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));

    // Declared after the temporary folder and so destroyed before it: even when an assertion
    // returns early, the server stops before its files vanish.
    LocalSshd sshd(dir.filePath(QStringLiteral("sshd")));
    // sshd puts the client's words into SSH_ORIGINAL_COMMAND, so "hello world" comes back as
    // "forced:hello world".
    sshd.authorize(QString::fromUtf8(pub.readAll()), QStringLiteral("command=\"echo forced:$SSH_ORIGINAL_COMMAND\",no-pty"));
    QString problem;
    ASSERT_TRUE(sshd.start(&problem)) << problem.toStdString();

    // Options must come before the destination, since ssh sends the words after it as the remote
    // command.
    auto run = [&](const QStringList& extra) {
        QProcess ssh;
        ssh.start(QStringLiteral("ssh"), sshd.clientOptions() + extra
                                             + QStringList{LocalSshd::user() + QStringLiteral("@") + LocalSshd::host(),
                                                           QStringLiteral("hello"), QStringLiteral("world")});
        ssh.waitForFinished(60000);
        return std::make_pair(ssh.exitCode(), QString::fromUtf8(ssh.readAllStandardOutput()));
    };
    const auto [code, out] = run({QStringLiteral("-i"), key, QStringLiteral("-o"), QStringLiteral("IdentitiesOnly=yes")});
    EXPECT_EQ(code, 0) << sshd.log().toStdString();
    EXPECT_EQ(out, QStringLiteral("forced:hello world\n"));

    const auto [otherCode, otherOut] = run({QStringLiteral("-i"), dir.filePath(QStringLiteral("missing")),
                                            QStringLiteral("-o"), QStringLiteral("IdentitiesOnly=yes")});
    // ssh uses 255 for its own errors, a refused login among them. BatchMode keeps it from
    // prompting instead.
    EXPECT_EQ(otherCode, 255);
    EXPECT_TRUE(otherOut.isEmpty());

    sshd.stop();
}
