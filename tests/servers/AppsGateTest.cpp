/*
 * Checks how a gate step becomes one ssh command, how its outcome comes back, and what the master
 * key and a decoded AppsView permit. Most runs replace ssh with a shell script through the
 * ToolPaths::sshKey setting, which puts arguments, output and exit codes under the test's control;
 * the last test uses a real sshd. A failed run arrives as a MasterKey::Failure exception, which
 * failureOf turns into text to compare. The setting and the files in MasterKey::folder() are
 * shared by the tests, so tests using them must not overlap, and each leaves the setting removed.
 */
#include "AppsGate.h"
#include "AwaitTask.h"
#include "Json.h"
#include "LocalSshd.h"
#include "MasterKey.h"
#include "ToolPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
using Step = AppsGate::Step;

// Returns void because ASSERT_TRUE needs that. The assertion leaves only this helper, so after a
// failed open the calling test still goes on.
void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    file.setPermissions(mode);
}

// A file that cannot be opened reads as empty text, so a log that was not written counts as no
// calls.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Only MasterKey::Failure becomes text; another exception passes through and fails the test. The
// fixed text for a successful run differs from the sentences the tests compare with, so an
// unexpected success shows as a mismatch.
QString failureOf(QCoro::Task<QString> task)
{
    try {
        awaitTask(std::move(task), 60000);
    } catch (const MasterKey::Failure& failure) {
        return failure.userText();
    }
    return QStringLiteral("(no failure)");
}

// An ssh at the tool path that logs each command line it is given, then runs `then`.
class LoggingSsh {
public:
    // The script puts each argument in its own brackets, so one argument with spaces can be told
    // from several words. `then` runs after the logging and decides the output and exit code the
    // caller sees.
    explicit LoggingSsh(const QString& then = QStringLiteral("exit 0"))
    {
        writeFile(dir_.path() + "/ssh",
                  ("#!/bin/sh\n"
                   "{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; printf ' KEYCHAIN_CERTIFICATES=%s\\n' \"$KEYCHAIN_CERTIFICATES\"; } >> \""
                   + dir_.path() + "/log\"\n" + then + "\n")
                      .toUtf8(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Two instances alive at once would overwrite each other's path, and the first one
        // destroyed would remove the setting for both.
        QSettings().setValue(ToolPaths::sshKey, dir_.path() + "/ssh");
    }
    ~LoggingSsh() { QSettings().remove(ToolPaths::sshKey); }
    // One entry per run in the order they were made, since the script appends. An argument
    // containing a line break would be spread over two entries.
    QStringList calls() const { return readText(dir_.path() + "/log").split('\n', Qt::SkipEmptyParts); }
    QString folder() const { return dir_.path(); }

private:
    // Deletes the script and the log with it, so calls() has to be read while the object lives.
    QTemporaryDir dir_;
};

TEST(AppsGateRequest, TheWordsOfEachStep)
{
    const QString sha = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(AppsGate::request(Step::deploy("backend", sha), "shop"), QStringList({"backend", "shop", sha}));
    EXPECT_EQ(AppsGate::request(Step::deploy("frontend", sha), "shop"), QStringList({"frontend", "shop", sha}));
    // For a deploy the part itself is the verb; here the verb is "rollback" and the part moves
    // behind the stack.
    EXPECT_EQ(AppsGate::request(Step::back("frontend", sha), "shop"), QStringList({"rollback", "shop", "frontend", sha}));
    EXPECT_EQ(AppsGate::request(Step::hold(), "shop"), QStringList({"hold", "shop"}));
    EXPECT_EQ(AppsGate::request(Step::resume(), "shop"), QStringList({"resume", "shop"}));
    // Part and sha are equal in both, so the hashes can differ only if the kind of step goes into
    // them.
    EXPECT_NE(qHash(Step::deploy("backend", sha)), qHash(Step::back("backend", sha)));
    EXPECT_EQ(Step::hold(), Step::hold());
}

TEST(AppsGateRun, RefusesWhatItDoesNotSendBeforeAnyProcessStarts)
{
    LoggingSsh ssh;
    const QString sha40(40, 'a');
    struct Case {
        Step step;
        QString stack, host, user, sentence;
    };
    const QString value = QStringLiteral("That step has a value this app does not send.");
    const QString target = QStringLiteral("The gate’s user or host is not one this app signs in to.");
    // Each case spoils one value and keeps the others valid, so the sentence tells which check
    // refused it. 41 characters is one over the limit, for the stack as well as the sha. The cases
    // ending in a line break catch a pattern whose end anchor also matches before a final break. A
    // user or host starting with "-" would be read by ssh as an option.
    const std::vector<Case> cases{
        {Step::hold(), "Shop", "gate.example", "deploy", value},
        {Step::hold(), "my_shop", "gate.example", "deploy", value},
        {Step::hold(), "my shop", "gate.example", "deploy", value},
        {Step::hold(), QString(41, 's'), "gate.example", "deploy", value},
        {Step::hold(), "shop\n", "gate.example", "deploy", value},
        {Step::hold(), "", "gate.example", "deploy", value},
        {Step::deploy("backend", sha40 + "a"), "shop", "gate.example", "deploy", value},
        {Step::deploy("backend", sha40.toUpper()), "shop", "gate.example", "deploy", value},
        {Step::back("front;end", sha40), "shop", "gate.example", "deploy", value},
        {Step::hold(), "shop", "gate.example", "-oProxyCommand=x", target},
        {Step::hold(), "shop", "gate.example", "deploy\n", target},
        {Step::hold(), "shop", "gate.example", "Deploy", target},
        {Step::hold(), "shop", "-oProxyCommand=x", "deploy", target},
        {Step::hold(), "shop", "gate.example\n", "deploy", target},
        {Step::hold(), "shop", "gate example", "deploy", target},
        {Step::hold(), "shop", "", "deploy", target},
    };
    // One script serves all the cases, so a single process started by mistake would show up in the
    // shared log.
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(AppsGate::run(c.step, c.stack, c.host, c.user)), c.sentence)
            << c.stack.toStdString() << " " << c.host.toStdString() << " " << c.user.toStdString();
    EXPECT_TRUE(ssh.calls().isEmpty()) << ssh.calls().join('\n').toStdString();

    // The longest word that passes: 40 lower-case characters.
    EXPECT_EQ(awaitTask(AppsGate::run(Step::deploy("backend", sha40), QString(40, 's'), "gate.example", "deploy"), 60000),
              QString());
    // The one entry also proves that the script does log, which gives the empty log above its
    // meaning.
    EXPECT_EQ(ssh.calls().size(), 1);
}

TEST(AppsGateRun, SendsTheFixedArgumentListWithTheMastersHash)
{
    LoggingSsh ssh(QStringLiteral("echo taken; exit 0"));
    writeFile(MasterKey::folder() + "/master.hash", "ABCDEF0123\n\n");
    // A successful run returns standard output as it came, with its final line break.
    EXPECT_EQ(awaitTask(AppsGate::run(Step::back("frontend", "abc1234"), "shop", "gate.example", "deploy"), 60000),
              QStringLiteral("taken\n"));
    ASSERT_EQ(ssh.calls().size(), 1);
    // The order matters: ssh takes what follows the destination as the remote command, so the
    // options have to come first. The step's words travel as one argument joined by spaces.
    // StrictHostKeyChecking=yes refuses an unknown host instead of asking, which is why the
    // real-server test has to supply the host key itself.
    EXPECT_EQ(ssh.calls()[0], "[-n][-i][" + MasterKey::handle()
                                  + "][-o][SecurityKeyProvider=" + MasterKey::provider + "][-o][IdentitiesOnly=yes]"
                                    "[-o][PreferredAuthentications=publickey][-o][StrictHostKeyChecking=yes]"
                                    "[-o][ConnectTimeout=12][deploy@gate.example][rollback shop frontend abc1234]"
                                    " KEYCHAIN_CERTIFICATES=ABCDEF0123");

    // Without a hash file the command still goes, with an empty value.
    QFile::remove(MasterKey::folder() + "/master.hash");
    awaitTask(AppsGate::run(Step::hold(), "shop", "gate.example", "deploy"), 60000);
    // value(1) gives an empty string if the second call is missing, so the check fails without
    // reading past the end of the list.
    EXPECT_TRUE(ssh.calls().value(1).endsWith("[hold shop] KEYCHAIN_CERTIFICATES=")) << ssh.calls().value(1).toStdString();
}

TEST(AppsGateRun, AFailureIsTheLastNonEmptyLine)
{
    struct Case {
        QString script, sentence;
    };
    // In the first case three line breaks follow the refusal; they are passed over, and the
    // sentence keeps its own leading and trailing spaces. No output, or only line breaks, leads to
    // the fixed sentence. In the last case both streams carry a line and the one from standard
    // error is expected.
    const std::vector<Case> cases{
        {"printf 'working\\n  refused: held by ann \\n\\n\\n'; exit 3", "  refused: held by ann "},
        {"exit 255", "The gate did not take it."},
        {"printf '\\n\\n'; exit 1", "The gate did not take it."},
        {"echo out; echo err >&2; exit 2", "err"},
    };
    for (const Case& c : cases) {
        // Made inside the loop so that its destructor removes the setting before the next script
        // is installed, and before the missing path is set below.
        LoggingSsh ssh(c.script);
        EXPECT_EQ(failureOf(AppsGate::run(Step::hold(), "shop", "gate.example", "deploy")), c.sentence);
    }
    QSettings().setValue(ToolPaths::sshKey, "/nonexistent/ssh");
    EXPECT_FALSE(failureOf(AppsGate::run(Step::hold(), "shop", "gate.example", "deploy")).isEmpty());
    // No LoggingSsh owns the setting here; left in place, it would send later runs to a program
    // that does not exist.
    QSettings().remove(ToolPaths::sshKey);
}

// The empty passphrase after -N stops ssh-keygen from prompting for one. It also asks before
// overwriting, so `file` must not exist yet. If no .pub file appears the result is empty, which
// callers have to check where it matters.
QString makeKey(const QString& file, const QString& type = QStringLiteral("ed25519"))
{
    QProcess keygen;
    keygen.start("/usr/bin/ssh-keygen", {"-q", "-t", type, "-N", "", "-C", "master", "-f", file});
    keygen.waitForFinished(30000);
    return readText(file + ".pub").trimmed();
}

TEST(AppsGateFingerprint, TheSha256OfTheMasterPublicKey)
{
    // Clears what earlier tests may have left, since an old public key would make the "no master
    // key" check fail.
    QDir(MasterKey::folder()).removeRecursively();
    EXPECT_EQ(AppsGate::fingerprint(), std::nullopt) << "no master key";

    QTemporaryDir dir;
    for (const QString& type : QStringList{"ed25519", "ecdsa"}) {
        // The file name includes the type because ssh-keygen would stop to ask if the second key
        // had the first one's path.
        const QString line = makeKey(dir.path() + "/k-" + type, type);
        writeFile(MasterKey::publicFile(), (line + '\n').toUtf8());
        // A public key line reads "type base64 comment". Only the decoded second field is hashed,
        // so the comment has no influence on the fingerprint. The 32 hash bytes make 44 base64
        // characters including one "=", and leaving that out gives the 43 that follow "SHA256:".
        const QByteArray blob = QByteArray::fromBase64(line.section(' ', 1, 1).toLatin1());
        const QString expected = "SHA256:"
            + QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toBase64(QByteArray::OmitTrailingEquals));
        EXPECT_EQ(AppsGate::fingerprint(), expected) << type.toStdString();
    }

    // A file that exists but holds no key has to give the same answer as a missing file.
    writeFile(MasterKey::publicFile(), "not a key\n");
    EXPECT_EQ(AppsGate::fingerprint(), std::nullopt);
    QDir(MasterKey::folder()).removeRecursively();
}

AppsView viewOf(const char* json)
{
    return Json::read<AppsView>(Json::parse(QByteArray(json)));
}

TEST(AppsGateMay, FollowsTheGatesKeysAndReadiness)
{
    const QString mine = QStringLiteral("SHA256:mine");
    // Two keys share one fingerprint. The first, "ci", is not a person's and lists only hold;
    // "ann" lists four verbs. A lookup that stopped at the first matching fingerprint would refuse
    // backend, so allowing it shows that the ability is checked as well.
    const char* ready = R"({"full": true, "ready": {"deployKey": true, "frontendEnv": false, "problem": ""},
        "stacks": [], "history": [], "keysError": "",
        "keys": [{"name": "ci", "ability": "deploy", "fingerprint": "SHA256:mine", "verbs": ["hold"], "problem": ""},
                 {"name": "ann", "ability": "person", "fingerprint": "SHA256:mine",
                  "verbs": ["backend", "frontend", "rollback", "hold"], "problem": ""}]})";
    const AppsView view = viewOf(ready);
    struct Case {
        const char* json;
        std::optional<QString> mine;
        QString verb;
        bool may;
    };
    // Permission needs a full gate, a person's key with this fingerprint and no problem, and the
    // verb in that key's list. Backend also needs ready.deployKey. In the first view frontendEnv
    // is false and frontend is still allowed, so that flag does not decide here.
    const std::vector<Case> cases{
        {ready, mine, "backend", true},
        {ready, mine, "frontend", true},
        {ready, mine, "rollback", true},
        {ready, mine, "hold", true},
        {ready, mine, "resume", false},     // not among the key's verbs
        {ready, mine, "Hold", false},       // exactly
        {ready, std::nullopt, "hold", false},
        {ready, QStringLiteral("SHA256:other"), "hold", false},
        {R"({"full": false, "stacks": [], "history": [], "keysError": "",
            "ready": {"deployKey": true, "frontendEnv": true, "problem": ""},
            "keys": [{"name": "ann", "ability": "person", "fingerprint": "SHA256:mine", "verbs": ["hold"], "problem": ""}]})",
         mine, "hold", false},
        {R"({"full": true, "stacks": [], "history": [], "keysError": "",
            "keys": [{"name": "ann", "ability": "person", "fingerprint": "SHA256:mine", "verbs": ["backend", "rollback"], "problem": ""}]})",
         mine, "backend", false},           // no ready
        {R"({"full": true, "stacks": [], "history": [], "keysError": "",
            "keys": [{"name": "ann", "ability": "person", "fingerprint": "SHA256:mine", "verbs": ["backend", "rollback"], "problem": ""}]})",
         mine, "rollback", true},           // rollback never looks at ready
        {R"({"full": true, "stacks": [], "history": [], "keysError": "",
            "ready": {"deployKey": false, "frontendEnv": true, "problem": ""},
            "keys": [{"name": "ann", "ability": "person", "fingerprint": "SHA256:mine", "verbs": ["backend"], "problem": ""}]})",
         mine, "backend", false},
        {R"({"full": true, "stacks": [], "history": [], "keysError": "",
            "ready": {"deployKey": true, "frontendEnv": true, "problem": ""},
            "keys": [{"name": "ann", "ability": "person", "fingerprint": "SHA256:mine", "verbs": ["hold"], "problem": "expired"}]})",
         mine, "hold", false},
        {R"({"full": true, "stacks": [], "history": [], "keysError": "no access"})", mine, "hold", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppsGate::may(c.verb, viewOf(c.json), c.mine), c.may) << c.verb.toStdString() << " " << c.json;
    EXPECT_TRUE(AppsGate::may("hold", view, mine));
}

// The whole way: the real ssh to a real sshd whose forced command stands in for the gate.
TEST(AppsGateRun, ThroughRealSshToAGateOnThisMachine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The gate: logs the words it got and answers as the gate does.
    const QString gate = dir.path() + "/gate";
    // sshd puts the words the client asked for into SSH_ORIGINAL_COMMAND, and `set --` splits them
    // at the spaces. The backend branch writes progress to standard output, the refusal to
    // standard error and then a blank line, so the caller has to find the refusal across both
    // streams.
    writeFile(gate,
              ("#!/bin/sh\n"
               "printf '%s\\n' \"$SSH_ORIGINAL_COMMAND\" >> '" + dir.path() + "/gate.log'\n"
               "set -- $SSH_ORIGINAL_COMMAND\n"
               "case \"$1\" in\n"
               "  hold) echo \"held $2\"; exit 0 ;;\n"
               "  backend) echo 'checking the commit'; echo 'refused: not on main' >&2; echo; exit 3 ;;\n"
               "  *) exit 64 ;;\n"
               "esac\n")
                  .toUtf8(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The master handle is an ordinary key here: the Secure Enclave is not what this tests.
    QDir().mkpath(MasterKey::folder());
    QFile::setPermissions(MasterKey::folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A handle left by an earlier run would make ssh-keygen ask before overwriting, and no new key
    // would be written.
    QFile::remove(MasterKey::handle());
    QFile::remove(MasterKey::handle() + ".pub");
    const QString line = makeKey(MasterKey::handle());
    ASSERT_FALSE(line.isEmpty());

    LocalSshd sshd(dir.path() + "/sshd");
    // The forced command makes sshd start the gate script whatever the client requests, as long as
    // it signs in with this key.
    sshd.authorize(line, "command=\"" + gate + "\",no-pty,no-port-forwarding");
    QString problem;
    ASSERT_TRUE(sshd.start(&problem)) << problem.toStdString();

    // ssh as the application starts it, with this server's port and host key added in front.
    QString options;
    // Single quotes keep an option with spaces together as one word in the script; an option that
    // itself held a single quote would break it.
    for (const QString& option : sshd.clientOptions())
        options += " '" + option + "'";
    // For most options ssh keeps the first value it meets, so the ones placed before "$@" win over
    // the application's. exec makes the exit code of ssh the exit code of the script.
    writeFile(dir.path() + "/ssh", ("#!/bin/sh\nexec /usr/bin/ssh" + options + " \"$@\"\n").toUtf8(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSettings().setValue(ToolPaths::sshKey, dir.path() + "/ssh");

    EXPECT_EQ(awaitTask(AppsGate::run(Step::hold(), "shop", LocalSshd::host(), LocalSshd::user()), 90000),
              QStringLiteral("held shop\n"))
        << sshd.log().toStdString();
    // ssh hands on the remote exit code, here 3, so the run counts as failed although the
    // connection itself worked.
    EXPECT_EQ(failureOf(AppsGate::run(Step::deploy("backend", "abc1234"), "shop", LocalSshd::host(), LocalSshd::user())),
              QStringLiteral("refused: not on main"));
    EXPECT_EQ(readText(dir.path() + "/gate.log"), QStringLiteral("hold shop\nbackend shop abc1234\n"));

    // Once the setting is made, the checks are EXPECT and not ASSERT, so a mismatch still reaches
    // this cleanup.
    sshd.stop();
    QSettings().remove(ToolPaths::sshKey);
    QDir(MasterKey::folder()).removeRecursively();
}
} // namespace
