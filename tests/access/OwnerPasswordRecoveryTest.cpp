#include "OwnerPasswordRecovery.h"

#include "FakeOwnerApproval.h"
#include "MasterKey.h"
#include "ToolPaths.h"

#include "AwaitTask.h"
#include "LocalHttpsServer.h"
#include "LocalSshd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using Recovery = OwnerPasswordRecovery;
using Check = OwnerPasswordRecovery::BrowserCheck;

const QString token = QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz012_-9");

OwnerPasswordRecoveryTarget target(const QString& key = QStringLiteral("/keys/admin"))
{
    return {"acme", "qv-acme-live", "https://live.acme.example", "live.acme.example", "deploy", key};
}

QString goodLink(const OwnerPasswordRecoveryTarget& t = target())
{
    return t.origin + "/?recovery=1&add-account=1#reset=" + token;
}

QByteArray frame(const QString& json)
{
    return Recovery::marker.toUtf8() + json.toUtf8() + '\n';
}

QByteArray goodFrame(const OwnerPasswordRecoveryTarget& t = target())
{
    return frame(QStringLiteral(R"({"protocol":1,"room":"%1","origin":"%2","link":"%3"})").arg(t.room, t.origin, goodLink(t)));
}

// The sentence link() refuses with, or "" for a link.
QString judged(const QByteArray& reply, qint32 exit, const OwnerPasswordRecoveryTarget& t = target())
{
    try {
        Recovery::link(reply, exit, t);
        return QString();
    } catch (const Recovery::Refusal& refusal) {
        return refusal.userText();
    }
}

const QString unreachableKey = QStringLiteral("The Mac couldn’t reach Live with its registered server administrator key.");
const QString noKit = QStringLiteral("The server didn’t return a password link. Check that the recovery kit is installed.");
const QString mismatch = QStringLiteral("The server’s password link doesn’t match this Live company.");
const QString keyMissing = QStringLiteral("The registered server administrator key isn’t available on this Mac.");
const QString masterMissing = QStringLiteral("The server master key isn’t available on this Mac.");
const QString tooLong = QStringLiteral("The server’s password link response was invalid.");

} // namespace

TEST(OwnerPasswordRecoveryTarget, MatchesOnlyTheWholeValidForm)
{
    struct Case {
        const char* what;
        std::function<void(OwnerPasswordRecoveryTarget&)> change;
        bool expected;
    };
    const Case cases[] = {
        {"as given", [](auto&) {}, true},
        {"another company", [](auto& t) { t.company = "other"; }, false},
        {"room of 32", [](auto& t) { t.room = "qv-" + QString(29, 'a'); }, true},
        {"room of 33", [](auto& t) { t.room = "qv-" + QString(30, 'a'); }, false},
        {"room with a capital", [](auto& t) { t.room = "qv-Acme"; }, false},
        {"room with a trailing line feed", [](auto& t) { t.room = "qv-acme\n"; }, false},
        {"room with a double hyphen", [](auto& t) { t.room = "qv-acme--live"; }, false},
        {"room without its prefix", [](auto& t) { t.room = "acme"; }, false},
        {"room with a space", [](auto& t) { t.room = "qv-acme live"; }, false},
        {"origin with a capital", [](auto& t) { t.origin = "https://Live.acme.example"; }, false},
        {"origin with a path", [](auto& t) { t.origin = "https://live.acme.example/x"; }, false},
        {"origin with a port", [](auto& t) { t.origin = "https://live.acme.example:8443"; }, false},
        {"origin with a trailing slash", [](auto& t) { t.origin = "https://live.acme.example/"; }, false},
        {"origin over http", [](auto& t) { t.origin = "http://live.acme.example"; }, false},
        {"origin with one label", [](auto& t) { t.origin = "https://localhost"; }, false},
        {"origin with a trailing line feed", [](auto& t) { t.origin = "https://live.acme.example\n"; }, false},
        {"origin of 262", [](auto& t) { t.origin = "https://" + QString(250, 'a') + ".example"; }, false},
        {"host with a leading hyphen", [](auto& t) { t.host = "-oProxyCommand=x"; }, false},
        {"host with a trailing line feed", [](auto& t) { t.host = "live.acme.example\n"; }, false},
        {"host with capitals", [](auto& t) { t.host = "Live.Acme.example"; }, true},
        {"user with a capital", [](auto& t) { t.user = "Deploy"; }, false},
        {"user root", [](auto& t) { t.user = "root"; }, true},
        {"user of 33", [](auto& t) { t.user = QString(33, 'a'); }, false},
        {"user with a trailing line feed", [](auto& t) { t.user = "deploy\n"; }, false},
        {"relative key", [](auto& t) { t.key = "keys/admin"; }, false},
        {"key under home shorthand", [](auto& t) { t.key = "~/keys/admin"; }, false},
    };
    for (const Case& c : cases) {
        OwnerPasswordRecoveryTarget t = target();
        c.change(t);
        EXPECT_EQ(t.matches("acme"), c.expected) << c.what;
    }
}

TEST(OwnerPasswordRecoveryTarget, DecodesSixRequiredFields)
{
    const auto decoded = Json::read<OwnerPasswordRecoveryTarget>(Json::parse(
        R"({"company":"acme","room":"qv-acme-live","origin":"https://live.acme.example","host":"live.acme.example","user":"deploy","key":"/keys/admin","extra":1})"));
    EXPECT_EQ(decoded, target());
    EXPECT_THROW(Json::read<OwnerPasswordRecoveryTarget>(Json::parse(R"({"company":"acme","room":"qv-a"})")), DecodeError);
}

TEST(OwnerPasswordRecoveryLink, JudgesTheReplyFrame)
{
    const OwnerPasswordRecoveryTarget t = target();
    const QString refusedOwner = R"({"protocol":1,"error":"refused","stage":"%1"})";
    struct Case {
        const char* what;
        QByteArray reply;
        qint32 exit;
        QString expected;
    };
    const Case cases[] = {
        {"good", goodFrame(), 0, ""},
        {"no final line feed", goodFrame().chopped(1), 0, noKit},
        {"no final line feed, ssh failed", goodFrame().chopped(1), 255, unreachableKey},
        {"two lines", goodFrame() + goodFrame(), 0, noKit},
        {"a line feed inside", Recovery::marker.toUtf8() + "{\"protocol\":1,\n\"room\":\"x\"}\n", 0, noKit},
        {"protocol 2", frame(R"({"protocol":2,"room":"qv-acme-live"})"), 0, noKit},
        {"protocol missing", frame(R"({"room":"qv-acme-live"})"), 1, noKit},
        {"protocol as text", frame(R"({"protocol":"1"})"), 0, noKit},
        {"no marker", QByteArray("{\"protocol\":1}\n"), 0, noKit},
        {"not JSON", frame("hello"), 255, unreachableKey},
        {"not UTF-8", Recovery::marker.toUtf8() + "{\"protocol\":1,\"room\":\"\xff\"}\n", 0, noKit},
        {"1025 bytes", Recovery::marker.toUtf8() + "{\"protocol\":1,\"pad\":\"" + QByteArray(1025 - 26 - 23, 'a') + "\"}\n", 0, noKit},
        {"empty", QByteArray(), 255, unreachableKey},
        {"refused at owner", frame(refusedOwner.arg("owner")), 1, "Live couldn’t verify the active owner’s sign-in."},
        {"refused at sign-in", frame(refusedOwner.arg("sign-in")), 1, "Live couldn’t verify the active owner’s sign-in."},
        {"refused at database", frame(refusedOwner.arg("database")), 3, "Live is temporarily unable to prepare a password link."},
        {"refused at browser", frame(refusedOwner.arg("browser")), 1,
         "The Live server couldn’t verify the password recovery page. Check the company’s Live password recovery setup."},
        {"refused at browser-unreachable", frame(refusedOwner.arg("browser-unreachable")), 1,
         "The Live server couldn’t reach its password recovery page. Try again."},
        {"refused at browser-response", frame(refusedOwner.arg("browser-response")), 1,
         "The Live password recovery page returned an unexpected response. Try again."},
        {"refused at an unknown stage", frame(refusedOwner.arg("moon")), 1, "Live couldn’t prepare a password link."},
        {"refused without a stage", frame(R"({"protocol":1,"error":"refused"})"), 1, "Live couldn’t prepare a password link."},
        {"refused with exit 0", frame(refusedOwner.arg("owner")), 0, mismatch},
        {"other error word", frame(R"({"protocol":1,"error":"broken","stage":"owner"})"), 1, mismatch},
        {"good reply with exit 1", goodFrame(), 1, mismatch},
        {"another room", frame(QString(R"({"protocol":1,"room":"qv-other","origin":"%1","link":"%2"})").arg(t.origin, goodLink())), 0, mismatch},
        {"another origin", frame(QString(R"({"protocol":1,"room":"%1","origin":"https://x.example","link":"%2"})").arg(t.room, goodLink())), 0, mismatch},
        {"no link", frame(QString(R"({"protocol":1,"room":"%1","origin":"%2"})").arg(t.room, t.origin)), 0, mismatch},
        {"token of 31", frame(QString(R"({"protocol":1,"room":"%1","origin":"%2","link":"%3"})").arg(t.room, t.origin, goodLink().chopped(1))), 0, mismatch},
        {"token of 33", frame(QString(R"({"protocol":1,"room":"%1","origin":"%2","link":"%3"})").arg(t.room, t.origin, goodLink() + "A")), 0, mismatch},
        {"token with +", frame(QString(R"({"protocol":1,"room":"%1","origin":"%2","link":"%3"})").arg(t.room, t.origin, goodLink().chopped(1) + "+")), 0, mismatch},
        {"token with /", frame(QString(R"({"protocol":1,"room":"%1","origin":"%2","link":"%3"})").arg(t.room, t.origin, goodLink().chopped(1) + "/")), 0, mismatch},
        {"link to another site", frame(QString(R"({"protocol":1,"room":"%1","origin":"%2","link":"https://evil.example/?recovery=1&add-account=1#reset=%3"})").arg(t.room, t.origin, token)), 0, mismatch},
        {"stage beside a link", frame(QString(R"({"protocol":1,"room":"%1","origin":"%2","link":"%3","stage":"owner"})").arg(t.room, t.origin, goodLink())), 0, mismatch},
    };
    for (const Case& c : cases)
        EXPECT_EQ(judged(c.reply, c.exit, t), c.expected) << c.what;

    EXPECT_EQ(Recovery::link(goodFrame(), 0, t), QUrl(goodLink()));
    EXPECT_EQ(Recovery::link(goodFrame(), 0, t).toString(QUrl::FullyEncoded), goodLink());
    // The largest frame the reader takes is 1024 bytes.
    QByteArray padded = goodFrame();
    padded.insert(padded.size() - 2, ",\"pad\":\"" + QByteArray(1024 - padded.size() - 9, 'a') + "\"");
    ASSERT_EQ(padded.size(), 1024);
    EXPECT_EQ(judged(padded, 0, t), "");
    padded.insert(padded.size() - 3, "a");
    EXPECT_EQ(judged(padded, 0, t), noKit);
}

TEST(OwnerPasswordRecoveryCheck, MessagesNameWhatHappened)
{
    EXPECT_EQ(Check::of(Check::Case::supported).message(), std::nullopt);
    EXPECT_EQ(Check::http(404).message(), "Live returned HTTP 404 for the password reset check. Try again.");
    EXPECT_EQ(Check::of(Check::Case::redirected).message(),
              "Live redirected the password reset check. Check this company’s Live address in the Launcher.");
}

TEST(OwnerPasswordRecoveryCheck, AsksThePageWithoutFollowingARedirect)
{
    struct Case {
        int status;
        QList<QPair<QByteArray, QByteArray>> fields;
        Check expected;
    };
    const Case cases[] = {
        {200, {{"X-Quorvane-Password-Recovery", "fragment-v1"}}, Check::of(Check::Case::supported)},
        {200, {}, Check::of(Check::Case::unsupported)},
        {200, {{"x-quorvane-password-recovery", ""}}, Check::of(Check::Case::unsupported)},
        {200, {{"x-quorvane-password-recovery", "fragment-v2"}}, Check::of(Check::Case::incompatible)},
        {200, {{"x-quorvane-password-recovery", "Fragment-V1"}}, Check::of(Check::Case::incompatible)},
        {302, {{"Location", "https://live.acme.example/?recovery=1&add-account=1"}, {"x-quorvane-password-recovery", "fragment-v1"}},
         Check::of(Check::Case::redirected)},
        {308, {{"Location", "https://elsewhere.example/"}}, Check::of(Check::Case::redirected)},
        {404, {}, Check::http(404)},
    };
    for (const Case& c : cases) {
        LocalHttpsServer server({"live.acme.example"});
        server.answer(c.status, c.fields);
        server.routeProbe("live.acme.example");
        const Check check = awaitTask(Recovery::checkBrowser(target()), 30000);
        EXPECT_EQ(check, c.expected) << c.status;
        ASSERT_EQ(server.requests().size(), 1) << "one request, nothing followed";
        const QByteArray request = server.requests().first();
        EXPECT_TRUE(request.startsWith("GET /?recovery=1&add-account=1 HTTP/1.1\r\n")) << request.toStdString();
        EXPECT_TRUE(request.contains("\r\nAccept: text/html"));
        for (const char* absent : {"Cookie", "Authorization", "If-"})
            EXPECT_FALSE(request.contains(absent)) << absent;
    }
}

TEST(OwnerPasswordRecoveryCheck, NoServerIsUnreachable)
{
    // A name that the private route does not cover and no resolver knows.
    OwnerPasswordRecoveryTarget t = target();
    t.origin = "https://live.acme.invalid";
    EXPECT_EQ(awaitTask(Recovery::checkBrowser(t), 30000), Check::of(Check::Case::unreachable));
}

namespace {

// An ssh stand-in at the tool path: logs its argument list and its exact environment, then
// answers with the bytes of `reply` and the exit status of `code`.
class SshStandIn {
public:
    SshStandIn()
    {
        dir_.setAutoRemove(true);
        const QString script = dir_.filePath("ssh");
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "cat /proc/$$/environ > '%1/env'\n"
                                  "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1/args'\n"
                                  "[ -f '%1/run' ] && . '%1/run'\n"
                                  "[ -f '%1/reply' ] && cat '%1/reply'\n"
                                  "exit $(cat '%1/code' 2>/dev/null || echo 0)\n")
                       .arg(dir_.path())
                       .toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSettings().setValue(ToolPaths::sshKey, script);
    }
    ~SshStandIn() { QSettings().remove(ToolPaths::sshKey); }

    void answer(const QByteArray& reply, int code = 0)
    {
        write("reply", reply);
        write("code", QByteArray::number(code));
    }
    // Shell lines run before the reply; `exec` keeps the stand-in the only process.
    void run(const QByteArray& lines) { write("run", lines); }

    bool ran() const { return QFile::exists(dir_.filePath("args")); }
    QStringList arguments() const { return split("args"); }
    QStringList environment() const
    {
        QStringList env = split("env");
        env.sort();
        return env;
    }

private:
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir_.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QStringList split(const QString& name) const
    {
        QFile f(dir_.filePath(name));
        f.open(QIODevice::ReadOnly);
        QStringList parts = QString::fromUtf8(f.readAll()).split(QChar(0));
        if (!parts.isEmpty() && parts.last().isEmpty())
            parts.removeLast();
        return parts;
    }
    QTemporaryDir dir_;
};

// A readable plain key file in the test's own folder.
QString plainKey(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("admin-key");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("not really a key\n");
    return path;
}

void writeMaster(const QByteArray& hash)
{
    QDir().mkpath(MasterKey::folder());
    QFile key(MasterKey::handle());
    key.open(QIODevice::WriteOnly);
    key.write("handle\n");
    key.close();
    QFile file(QDir(MasterKey::folder()).filePath("master.hash"));
    file.open(QIODevice::WriteOnly);
    file.write(hash);
}

void removeMaster()
{
    QDir(MasterKey::folder()).removeRecursively();
}

QString issued(const OwnerPasswordRecoveryTarget& t)
{
    try {
        return Recovery::issue(t).toString(QUrl::FullyEncoded);
    } catch (const Recovery::Refusal& refusal) {
        return "refused: " + refusal.userText();
    }
}

const QStringList fixedOptions(const QString& key)
{
    return {"-F", "/dev/null", "-n", "-T", "-i", key,
            "-o", "BatchMode=yes", "-o", "IdentitiesOnly=yes", "-o", "IdentityAgent=none",
            "-o", "PreferredAuthentications=publickey", "-o", "StrictHostKeyChecking=yes",
            "-o", "ControlMaster=no", "-o", "ControlPath=none", "-o", "ClearAllForwardings=yes",
            "-o", "ConnectTimeout=12", "-o", "ServerAliveInterval=10", "-o", "ServerAliveCountMax=2"};
}

} // namespace

TEST(OwnerPasswordRecoveryIssue, PlainKeyRunsThirtyArgumentsInAReplacedEnvironment)
{
    QTemporaryDir dir;
    SshStandIn ssh;
    const OwnerPasswordRecoveryTarget t = target(plainKey(dir));
    ssh.answer(goodFrame(t));
    qputenv("QUORVANE_SHOULD_NOT_PASS", "1");
    EXPECT_EQ(issued(t), goodLink(t));
    qunsetenv("QUORVANE_SHOULD_NOT_PASS");

    QStringList expected = fixedOptions(t.key);
    EXPECT_EQ(expected.size(), 28);
    expected << "deploy@live.acme.example"
             << "/usr/bin/sudo -n /usr/local/bin/quorvane-owner-recovery qv-acme-live https://live.acme.example";
    EXPECT_EQ(ssh.arguments(), expected);
    EXPECT_EQ(ssh.arguments().size(), 30);
    EXPECT_EQ(ssh.environment(), (QStringList{"HOME=" + QDir::homePath(), "PATH=/usr/bin:/bin"}));
}

TEST(OwnerPasswordRecoveryIssue, MasterKeyAddsTheProviderAndItsHash)
{
    SshStandIn ssh;
    writeMaster("  0123ABCD\n\n");
    OwnerPasswordRecoveryTarget t = target(MasterKey::handle());
    t.user = "root";
    ssh.answer(goodFrame(t));
    EXPECT_EQ(issued(t), goodLink(t));
    QStringList expected = fixedOptions(t.key);
    expected << "-o" << "SecurityKeyProvider=" + MasterKey::provider << "root@live.acme.example"
             << "/usr/local/bin/quorvane-owner-recovery qv-acme-live https://live.acme.example";
    EXPECT_EQ(ssh.arguments(), expected);
    EXPECT_EQ(ssh.arguments().size(), 32);
    EXPECT_EQ(ssh.environment(),
              (QStringList{"HOME=" + QDir::homePath(), "KEYCHAIN_CERTIFICATES=0123ABCD", "PATH=/usr/bin:/bin"}));
    removeMaster();
}

TEST(OwnerPasswordRecoveryIssue, RefusesBeforeStartingAProcess)
{
    QTemporaryDir dir;
    SshStandIn ssh;
    ssh.answer(goodFrame());
    struct Case {
        const char* what;
        OwnerPasswordRecoveryTarget t;
        QByteArray masterHash; // written when not null
        QString expected;
    };
    OwnerPasswordRecoveryTarget badRoom = target(plainKey(dir));
    badRoom.room = "qv-acme;reboot";
    const Case cases[] = {
        {"missing key file", target(dir.filePath("missing")), {}, "refused: " + keyMissing},
        {"room a shell would read", badRoom, {}, "refused: " + keyMissing},
        {"blank master hash", target(MasterKey::handle()), " \n\t\n", "refused: " + masterMissing},
        {"no master hash", target(MasterKey::handle()), "", "refused: " + masterMissing},
    };
    for (const Case& c : cases) {
        removeMaster();
        if (!c.masterHash.isNull()) {
            writeMaster(c.masterHash);
            if (c.masterHash.isEmpty())
                QFile::remove(QDir(MasterKey::folder()).filePath("master.hash"));
        }
        EXPECT_EQ(issued(c.t), c.expected) << c.what;
        EXPECT_FALSE(ssh.ran()) << c.what;
    }
    removeMaster();
}

TEST(OwnerPasswordRecoveryIssue, JudgesWhatTheServerSaid)
{
    QTemporaryDir dir;
    const OwnerPasswordRecoveryTarget t = target(plainKey(dir));
    struct Case {
        const char* what;
        QByteArray reply;
        int code;
        QString expected;
    };
    const Case cases[] = {
        {"good", goodFrame(t), 0, goodLink(t)},
        {"two lines", goodFrame(t) + goodFrame(t), 0, "refused: " + noKit},
        {"no line feed", goodFrame(t).chopped(1), 0, "refused: " + noKit},
        {"protocol 2", frame(R"({"protocol":2})"), 0, "refused: " + noKit},
        {"ssh could not sign in", QByteArray(), 255, "refused: " + unreachableKey},
        {"refused at room", frame(R"({"protocol":1,"error":"refused","stage":"room"})"), 1,
         "refused: Live is temporarily unable to prepare a password link."},
        {"1025 bytes", QByteArray(1025, 'x'), 0, "refused: " + tooLong},
    };
    for (const Case& c : cases) {
        SshStandIn ssh;
        ssh.answer(c.reply, c.code);
        EXPECT_EQ(issued(t), c.expected) << c.what;
    }
}

TEST(OwnerPasswordRecoveryIssue, EndlessOutputIsCutOffAfter1024Bytes)
{
    QTemporaryDir dir;
    SshStandIn ssh;
    ssh.run("exec yes\n");
    EXPECT_EQ(issued(target(plainKey(dir))), "refused: " + tooLong);
}

TEST(OwnerPasswordRecoveryIssue, AServerThatNeverEndsIsTerminatedAtTheDeadline)
{
    QTemporaryDir dir;
    const OwnerPasswordRecoveryTarget t = target(plainKey(dir));
    const auto before = Recovery::deadline();
    EXPECT_EQ(before, std::chrono::seconds(45));
    Recovery::setDeadline(std::chrono::seconds(2));
    for (bool partial : {false, true}) {
        SshStandIn ssh;
        // A child that also holds the output open: the whole group is terminated.
        ssh.run(partial ? QByteArray("printf '%s' '" + goodFrame(t).chopped(1) + "'\nsleep 600 &\nexec sleep 600\n")
                        : QByteArray("sleep 600 &\nexec sleep 600\n"));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(issued(t), "refused: " + noKit) << partial;
        EXPECT_GE(clock.elapsed(), 1900);
        EXPECT_LT(clock.elapsed(), 30000);
    }
    Recovery::setDeadline(before);
}

TEST(OwnerPasswordRecoveryIssue, AMissingSshCannotStart)
{
    QTemporaryDir dir;
    QSettings().setValue(ToolPaths::sshKey, dir.filePath("no-ssh-here"));
    EXPECT_EQ(issued(target(plainKey(dir))), "refused: This Mac couldn’t start the secure connection to Live.");
    QSettings().remove(ToolPaths::sshKey);
}

TEST(OwnerPasswordRecoveryIssue, FetchesTheLinkFromARealSshServer)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("admin");
    QProcess keygen;
    keygen.start("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", key});
    ASSERT_TRUE(keygen.waitForFinished(30000));
    QFile pub(key + ".pub");
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));

    OwnerPasswordRecoveryTarget t = target(key);
    t.host = LocalSshd::host();
    t.user = LocalSshd::user();

    // The server's recovery program: answers only the exact command it expects.
    const QString expectedCommand = (t.user == "root" ? QString() : QStringLiteral("/usr/bin/sudo -n "))
        + "/usr/local/bin/quorvane-owner-recovery qv-acme-live https://live.acme.example";
    const QString program = dir.filePath("recovery");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\n"
                               "if [ \"$SSH_ORIGINAL_COMMAND\" = '%1' ]; then printf '%s\\n' '%2'; exit 0; fi\n"
                               "printf '%s\\n' 'QV_OWNER_PASSWORD_LINK_V1 {\"protocol\":1,\"error\":\"refused\",\"stage\":\"room\"}'; exit 1\n")
                    .arg(expectedCommand, QString::fromUtf8(goodFrame(t).chopped(1)))
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    LocalSshd sshd(dir.filePath("sshd"));
    sshd.authorize(QString::fromUtf8(pub.readAll()), QStringLiteral("command=\"%1\",no-pty").arg(program));
    QString problem;
    ASSERT_TRUE(sshd.start(&problem)) << problem.toStdString();

    // The real ssh, told only where this private server listens and which host key it has.
    const QString wrapper = dir.filePath("ssh");
    {
        QFile f(wrapper);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nexec /usr/bin/ssh -p %1 -o UserKnownHostsFile=%2 \"$@\"\n")
                    .arg(sshd.port())
                    .arg(sshd.knownHostsFile())
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QSettings().setValue(ToolPaths::sshKey, wrapper);
    EXPECT_EQ(issued(t), goodLink(t)) << sshd.log().toStdString();

    // A key the server does not know: ssh itself fails with 255.
    const QString stranger = dir.filePath("stranger");
    keygen.start("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", stranger});
    ASSERT_TRUE(keygen.waitForFinished(30000));
    OwnerPasswordRecoveryTarget strangerTarget = t;
    strangerTarget.key = stranger;
    EXPECT_EQ(issued(strangerTarget), "refused: " + unreachableKey);
    QSettings().remove(ToolPaths::sshKey);
    sshd.stop();
}

namespace {

struct ApprovalSwap {
    FakeOwnerApproval fake;
    OwnerApproval* before = OwnerApproval::setCurrent(&fake);
    ~ApprovalSwap() { OwnerApproval::setCurrent(before); }
};

QString opened(const OwnerPasswordRecoveryTarget& t, std::optional<QString> reason = std::nullopt)
{
    try {
        return awaitTask(Recovery::openableLink(t, "Acme", reason), 30000).toString(QUrl::FullyEncoded);
    } catch (const Recovery::Refusal& refusal) {
        return "refused: " + refusal.userText();
    } catch (const Recovery::Cancelled&) {
        return "cancelled";
    }
}

} // namespace

TEST(OwnerPasswordRecoveryEntry, ChecksThePageThenAsksTheOwnerThenRunsSsh)
{
    QTemporaryDir dir;
    const OwnerPasswordRecoveryTarget t = target(plainKey(dir));
    LocalHttpsServer server({"live.acme.example"});
    server.answer(200, {{"x-quorvane-password-recovery", "fragment-v1"}});
    server.routeProbe("live.acme.example");

    struct Case {
        OwnerApproval::Outcome outcome;
        QString expected;
    };
    const Case cases[] = {
        {OwnerApproval::Outcome::approved, goodLink(t)},
        {OwnerApproval::Outcome::cancelled, "cancelled"},
        {OwnerApproval::Outcome::failed, "refused: This Mac couldn’t verify your approval."},
        {OwnerApproval::Outcome::unavailable, "refused: This Mac can’t verify a server administrator."},
    };
    for (const Case& c : cases) {
        SshStandIn ssh;
        ssh.answer(goodFrame(t));
        ApprovalSwap approval;
        approval.fake.outcome = c.outcome;
        EXPECT_EQ(opened(t), c.expected);
        EXPECT_EQ(ssh.ran(), c.outcome == OwnerApproval::Outcome::approved);
        // Unavailable is known before any prompt.
        EXPECT_EQ(approval.fake.reasons,
                  c.outcome == OwnerApproval::Outcome::unavailable ? QStringList{}
                                                                   : QStringList{"Prepare an owner password link for Acme Live."});
        if (!approval.fake.cancelTitles.isEmpty()) {
            EXPECT_EQ(approval.fake.cancelTitles.first(), "Cancel");
        }
    }

    SshStandIn ssh;
    ssh.answer(goodFrame(t));
    ApprovalSwap approval;
    EXPECT_EQ(opened(t, QStringLiteral("Sign in to the test room.")), goodLink(t));
    EXPECT_EQ(approval.fake.reasons, QStringList{"Sign in to the test room."});
}

TEST(OwnerPasswordRecoveryEntry, AFailedPageCheckAsksNoOne)
{
    QTemporaryDir dir;
    const OwnerPasswordRecoveryTarget t = target(plainKey(dir));
    LocalHttpsServer server({"live.acme.example"});
    server.answer(302, {{"Location", "https://elsewhere.example/"}});
    server.routeProbe("live.acme.example");
    SshStandIn ssh;
    ssh.answer(goodFrame(t));
    ApprovalSwap approval;
    EXPECT_EQ(opened(t), "refused: Live redirected the password reset check. Check this company’s Live address in the Launcher.");
    EXPECT_TRUE(approval.fake.reasons.isEmpty());
    EXPECT_FALSE(ssh.ran());

    // A caller that went away meanwhile: cancelled, and still no prompt.
    server.answer(200, {{"x-quorvane-password-recovery", "fragment-v1"}});
    bool gone = true;
    EXPECT_THROW(awaitTask(Recovery::openableLink(t, "Acme", std::nullopt, [&] { return gone; }), 30000), Recovery::Cancelled);
    EXPECT_TRUE(approval.fake.reasons.isEmpty());
}
