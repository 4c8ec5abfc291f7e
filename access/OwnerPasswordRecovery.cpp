/*
 * Checks that a company's Live page supports password recovery, asks for approval, then runs a
 * recovery program on the server over ssh and judges the one line it prints. openableLink drives
 * these steps in that order, and a failure in one ends the flow with an exception before the next
 * begins. The blocking part, issue, runs on a tool thread through offThread: sshRun builds the
 * command, spawn starts it, a Watchdog bounds its time, and link turns the bytes and the exit
 * status into a URL. The ssh deadline is shared by the whole process.
 */
#include "OwnerPasswordRecovery.h"

#include "MasterKey.h"
#include "OffThread.h"
#include "OwnerApproval.h"
#include "ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool whole(const QString& pattern, const QString& text)
{
    // Anchored to the whole text: "$" alone would also accept a final line feed.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.match(text).hasMatch();
}

OwnerPasswordRecovery::Refusal refusal(const char* sentence)
{
    // The sentences hold curly apostrophes, so the bytes must be read as UTF-8; Latin-1 would
    // garble them.
    return OwnerPasswordRecovery::Refusal(QString::fromUtf8(sentence));
}

const char* const keyMissing = "The registered server administrator key isn’t available on this Mac.";
const char* const masterMissing = "The server master key isn’t available on this Mac.";
const char* const cannotStart = "This Mac couldn’t start the secure connection to Live.";
const char* const tooLong = "The server’s password link response was invalid.";
const char* const mismatch = "The server’s password link doesn’t match this Live company.";
// Used both for the page check and for the prefix a returned link must have, so the page that was
// checked is the page that gets opened.
const char* const pagePath = "/?recovery=1&add-account=1";

// Atomic because issue reads it on a tool thread while setDeadline may run on another. A change
// affects only watchdogs made afterwards.
std::atomic<long long> deadlineMs{45000};

struct Reply {
    qint64 protocolVersion = 0;
    // Absence matters here: link accepts a reply only when error and stage are missing altogether,
    // so an empty string in either still counts as a failure.
    std::optional<QString> room, origin, link, error, stage;
};

// Gives nullopt for broken JSON, for a top level that is not an object and for fields that don't
// decode. link treats them all as a bad frame, so no decoding error leaves this function.
std::optional<Reply> readReply(const QByteArray& json)
{
    QJsonParseError problem;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &problem);
    if (problem.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    try {
        const Json::Fields f(doc.object(), QStringLiteral("$"));
        Reply r;
        r.protocolVersion = f.req<qint64>("protocol");
        r.room = f.opt<QString>("room");
        r.origin = f.opt<QString>("origin");
        r.link = f.opt<QString>("link");
        r.error = f.opt<QString>("error");
        r.stage = f.opt<QString>("stage");
        return r;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

// Maps the stage named in a refused reply to a sentence for the user. A missing or unknown stage
// falls through to the general sentence at the end, so a server that adds a stage still gets a
// usable message.
QString stageSentence(const std::optional<QString>& stage)
{
    const QString s = stage.value_or(QString());
    if (s == "sign-in" || s == "owner")
        return QStringLiteral("Live couldn’t verify the active owner’s sign-in.");
    if (s == "instance" || s == "database" || s == "room")
        return QStringLiteral("Live is temporarily unable to prepare a password link.");
    if (s == "browser")
        return QStringLiteral("The Live server couldn’t verify the password recovery page. Check the company’s Live password recovery setup.");
    if (s == "browser-unreachable")
        return QStringLiteral("The Live server couldn’t reach its password recovery page. Try again.");
    if (s == "browser-response")
        return QStringLiteral("The Live password recovery page returned an unexpected response. Try again.");
    return QStringLiteral("Live couldn’t prepare a password link.");
}

// A child of its own process group, so the watchdog's terminate reaches whatever it started.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

// Starts the program with its output on a pipe and returns its id and the read end, which the
// caller must close. On failure both stay -1 and no descriptor is left open.
Child spawn(const QString& path, const QStringList& arguments, const QMap<QString, QString>& environment)
{
    // The byte arrays own the text that argv and envp point into, so both stores must live until
    // posix_spawn returns. The first argument is the program's own path, by convention.
    std::vector<QByteArray> argStore{QFile::encodeName(path)};
    for (const QString& a : arguments)
        argStore.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child gets exactly these variables and inherits none from this process, so whatever ssh
    // needs must be in the map.
    std::vector<QByteArray> envStore;
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        envStore.push_back((it.key() + '=' + it.value()).toUtf8());
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps children started at the same time by other threads from inheriting the
    // write end. A stray copy would hold the pipe open and the reader would never see its end.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicate on descriptor 1 does not carry close-on-exec, so it survives into the program
    // while the original pipe descriptors close.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group whose id is the child's own process id. That is what lets kill
    // with the negated id reach the child and its descendants in that group.
    posix_spawnattr_setpgroup(&attributes, 0);
    // A signal mask and ignored signals pass on to a started program. Without this reset, a
    // blocked or ignored SIGTERM would make the watchdog's signal useless, and an ignored SIGPIPE
    // would change how the child ends when the reader closes the pipe.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    Child child;
    const QByteArray program = QFile::encodeName(path);
    const int started = posix_spawn(&child.pid, program.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must drop its own write end, or read in issue would wait for ever even after the
    // child has exited.
    close(pipeFds[1]);
    if (started != 0) {
        close(pipeFds[0]);
        return {};
    }
    child.out = pipeFds[0];
    return child;
}

// Terminates the child's group at the deadline unless the child has exited by then. The child
// is not reaped until the watchdog has stood down, so its id cannot be another process's.
class Watchdog {
public:
    // The predicate is tested before waiting and after each wake-up, so a standDown that comes
    // before the thread starts waiting is not missed, and a spurious wake-up does not end the wait
    // early. The signal is sent with the mutex held, so standDown cannot return in the middle of
    // it.
    Watchdog(pid_t pid, std::chrono::milliseconds after)
        : pid_(pid), thread_([this, after] {
              std::unique_lock lock(mutex_);
              if (!wake_.wait_for(lock, after, [this] { return done_; }))
                  kill(-pid_, SIGTERM);
          })
    {
    }
    ~Watchdog() { standDown(); }

    // After this returns, no signal can come from the watchdog, which is what makes reaping the
    // child possible. It can be called twice: issue calls it and the destructor calls it again,
    // when the thread is no longer joinable.
    void standDown()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    pid_t pid_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    // Declared last because members are built in this order: the thread uses the mutex, the
    // condition and the flag as soon as it starts.
    std::thread thread_;
};

// Waits until the child has exited, without reaping it.
void awaitExit(pid_t pid)
{
    siginfo_t info;
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

// Collects the child and folds its end into one number: a normal exit with 255 gives 255, and an
// end by SIGTERM gives 15. Call it only after the watchdog has stood down, since the process id
// may be reused from here on.
qint32 reap(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Ended by a signal: as the process record tells it, the signal's number.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 1;
}

} // namespace

// Reads the fields without judging them. The values go into an ssh command line, so matches must
// pass before they are used, as registeredTarget and sshRun see to.
OwnerPasswordRecoveryTarget OwnerPasswordRecoveryTarget::fromJson(const Json::Fields& f)
{
    OwnerPasswordRecoveryTarget t;
    t.company = f.req<QString>("company");
    t.room = f.req<QString>("room");
    t.origin = f.req<QString>("origin");
    t.host = f.req<QString>("host");
    t.user = f.req<QString>("user");
    t.key = f.req<QString>("key");
    return t;
}

// The lengths fit together: a host has at most 1 + 252 = 253 characters, and an origin at most 8
// for its scheme plus 253, which is 261. The user cannot begin with a hyphen, so user@host cannot
// be taken for an ssh option. A room such as qv-a-1 passes, while qv-a- and qv-a--1 do not.
bool OwnerPasswordRecoveryTarget::matches(const QString& companyID) const
{
    return company == companyID
        && whole(QStringLiteral("qv-[a-z0-9]+(?:-[a-z0-9]+)*"), room) && room.size() <= 32
        && whole(QStringLiteral("[A-Za-z0-9][A-Za-z0-9.-]{0,252}"), host)
        && whole(QStringLiteral("[a-z_][a-z0-9_-]{0,31}"), user)
        && whole(QStringLiteral("https://[a-z0-9-]+(?:\\.[a-z0-9-]+)+"), origin) && origin.size() <= 261
        && key.startsWith('/');
}

std::optional<QString> OwnerPasswordRecovery::BrowserCheck::message() const
{
    switch (which) {
    case Case::httpStatus:
        return QStringLiteral("Live returned HTTP %1 for the password reset check. Try again.").arg(status);
    case Case::supported:
        return std::nullopt;
    case Case::unreachable:
        return QStringLiteral("This Mac couldn’t reach the Live password reset page. Check the connection and try again.");
    case Case::redirected:
        return QStringLiteral("Live redirected the password reset check. Check this company’s Live address in the Launcher.");
    case Case::invalidResponse:
        return QStringLiteral("Live returned an unexpected response for the password reset check. Try again.");
    case Case::unsupported:
        return QStringLiteral("Password reset from the Launcher is unavailable on this Live address. Check the company’s Live password recovery setup.");
    case Case::incompatible:
        return QStringLiteral("Live advertises a different password recovery protocol. Check the Launcher and Live versions.");
    }
    return std::nullopt;
}

// Sorts the answer from general to specific: no answer, no final address, a redirect, then the
// status, and the recovery header only on a 200. Failures come back as values, and openableLink
// turns their sentences into a Refusal.
QCoro::Task<OwnerPasswordRecovery::BrowserCheck> OwnerPasswordRecovery::checkBrowser(OwnerPasswordRecoveryTarget target,
                                                                                     Send send)
{
    const QUrl page(target.origin + QLatin1String(pagePath), QUrl::StrictMode);
    if (!page.isValid() || page.isRelative() || page.host().isEmpty())
        co_return BrowserCheck::of(BrowserCheck::Case::invalidResponse);
    HttpsProbeRequest request;
    request.url = page;
    request.fields = {{QByteArrayLiteral("Accept"), QByteArrayLiteral("text/html")}};
    request.idleTimeout = std::chrono::seconds(5);
    request.totalTimeout = std::chrono::seconds(8);
    if (!send)
        send = [](HttpsProbeRequest r) { return HttpsProbe::get(std::move(r)); };
    QCoro::Task<HttpsProbeResult> sending = send(std::move(request));
    const HttpsProbeResult result = co_await std::move(sending);
    if (!result.answered())
        co_return BrowserCheck::of(BrowserCheck::Case::unreachable);
    const HttpsHead& head = *result.head;
    if (head.url.isEmpty())
        co_return BrowserCheck::of(BrowserCheck::Case::invalidResponse);
    static const QList<int> redirects{301, 302, 303, 307, 308};
    // The address is compared as well as the status, so a redirect that was followed counts too: a
    // 200 from another address is still redirected.
    if (head.url != page || redirects.contains(head.status))
        co_return BrowserCheck::of(BrowserCheck::Case::redirected);
    if (head.status == 200) {
        const std::optional<QByteArray> value = head.field("x-quorvane-password-recovery");
        if (!value || value->isEmpty())
            co_return BrowserCheck::of(BrowserCheck::Case::unsupported);
        // A missing or empty header means the page does not offer recovery; any other value means
        // it offers a form this program does not speak.
        if (*value == "fragment-v1")
            co_return BrowserCheck::of(BrowserCheck::Case::supported);
        co_return BrowserCheck::of(BrowserCheck::Case::incompatible);
    }
    co_return BrowserCheck::http(head.status);
}

namespace {

// Not a coroutine: g++ 12 mishandles a coroutine's parameter captured by a lambda.
QCoro::Task<QUrl> issueInBackground(const OwnerPasswordRecoveryTarget& target)
{
    // The target is captured by value because the work runs on another thread and must not depend
    // on the caller's reference.
    return offThread([target] { return OwnerPasswordRecovery::issue(target); });
}

// Only an approved outcome leaves the switch; each of the others throws. The server is therefore
// not asked for a link until approval has been given.
QCoro::Task<QUrl> approvedLink(OwnerPasswordRecoveryTarget target, QString companyName, std::optional<QString> reason)
{
    OwnerApproval& approval = OwnerApproval::current();
    if (!approval.canAsk())
        throw refusal("This Mac can’t verify a server administrator.");
    const QString prompt = reason.value_or(QStringLiteral("Prepare an owner password link for %1 Live.").arg(companyName));
    QCoro::Task<OwnerApproval::Outcome> asking = approval.ask(prompt, QStringLiteral("Cancel"));
    const OwnerApproval::Outcome outcome = co_await std::move(asking);
    switch (outcome) {
    case OwnerApproval::Outcome::approved:
        break;
    case OwnerApproval::Outcome::cancelled:
        throw OwnerPasswordRecovery::Cancelled();
    case OwnerApproval::Outcome::unavailable:
        throw refusal("This Mac can’t verify a server administrator.");
    case OwnerApproval::Outcome::failed:
        throw refusal("This Mac couldn’t verify your approval.");
    }
    const QUrl url = co_await issueInBackground(target);
    co_return url;
}

} // namespace

QCoro::Task<QUrl> OwnerPasswordRecovery::openableLink(OwnerPasswordRecoveryTarget target, QString companyName,
                                                      std::optional<QString> reason, std::function<bool()> cancelled)
{
    // The page check gets a copy because the target is moved into approvedLink below. Checking
    // first means an unusable page ends the flow before anyone is asked to approve.
    QCoro::Task<BrowserCheck> checking = checkBrowser(target);
    const BrowserCheck check = co_await std::move(checking);
    if (cancelled && cancelled())
        throw Cancelled();
    if (const std::optional<QString> message = check.message())
        throw Refusal(*message);
    QCoro::Task<QUrl> approving = approvedLink(std::move(target), std::move(companyName), std::move(reason));
    const QUrl url = co_await std::move(approving);
    co_return url;
}

// Checks the framing first, then a refusal by the server, then the link itself. Nothing from the
// reply is returned unless it agrees with the target that was asked for.
QUrl OwnerPasswordRecovery::link(const QByteArray& reply, qint32 exit, const OwnerPasswordRecoveryTarget& target)
{
    // ssh keeps 255 for its own failures, such as no connection or a rejected key. Any other
    // status means the remote side ran but gave no usable line.
    const auto badFrame = [exit]() {
        return exit == 255 ? refusal("The Mac couldn’t reach Live with its registered server administrator key.")
                           : refusal("The server didn’t return a password link. Check that the recovery kit is installed.");
    };
    const QByteArray markerBytes = marker.toUtf8();
    // A frame is one line: the marker, JSON and a single line feed as the last byte. A login
    // banner before it or a second line after it makes it invalid. Exactly 1024 bytes pass; 1025
    // do not.
    if (reply.size() > frameLimit || !reply.startsWith(markerBytes) || !reply.endsWith('\n')
        || reply.indexOf('\n') != reply.size() - 1)
        throw badFrame();
    // The conversion is run only for its effect on the decoder, whose error state is known once
    // the bytes have been decoded.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(reply));
    if (utf8.hasError())
        throw badFrame();
    // Cuts off the marker and the final line feed. The marker has 26 bytes, so a 100-byte reply
    // leaves 100 - 26 - 1 = 73 bytes of JSON.
    const std::optional<Reply> parsed = readReply(reply.mid(markerBytes.size(), reply.size() - markerBytes.size() - 1));
    if (!parsed || parsed->protocolVersion != 1)
        throw badFrame();
    const Reply& r = *parsed;

    // Must come before the strict comparison below, which would turn a server's explained refusal
    // into the mismatch sentence.
    if (exit != 0 && r.error == QLatin1String("refused"))
        throw Refusal(stageSentence(r.stage));

    const QString prefix = target.origin + QLatin1String(pagePath) + QStringLiteral("#reset=");
    // Room and origin must echo the request, and after the expected prefix there must be exactly
    // 32 characters from the listed set, so extra parameters or a second fragment cannot follow.
    if (exit != 0 || r.error || r.stage || r.room != target.room || r.origin != target.origin || !r.link
        || !r.link->startsWith(prefix) || !whole(QStringLiteral("[A-Za-z0-9_-]{32}"), r.link->mid(prefix.size())))
        throw refusal(mismatch);
    const QUrl url = QUrl::fromEncoded(r.link->toUtf8(), QUrl::StrictMode);
    // The parsed URL must encode back to the same text. This turns away a link that QUrl would
    // silently rewrite, which would open something other than what was checked.
    if (!url.isValid() || url.isRelative() || QString::fromUtf8(url.toEncoded()) != *r.link)
        throw refusal(mismatch);
    return url;
}

// Passing the target's own company makes that comparison true, so here matches tests only the
// patterns. The key must also be a readable file, so a missing key gives a clear refusal instead
// of an ssh failure.
OwnerPasswordRecovery::SshRun OwnerPasswordRecovery::sshRun(const OwnerPasswordRecoveryTarget& target)
{
    if (!target.matches(target.company) || !QFileInfo(target.key).isReadable() || !QFileInfo(target.key).isFile())
        throw refusal(keyMissing);
    std::optional<QString> hash;
    // Only the master key needs the extra provider option and environment variable. Its hash file
    // must hold valid, non-blank UTF-8; surrounding white space is trimmed because the text
    // becomes an environment value.
    if (target.key == MasterKey::handle()) {
        QFile file(QDir(MasterKey::folder()).filePath(QStringLiteral("master.hash")));
        if (!file.open(QIODevice::ReadOnly))
            throw refusal(masterMissing);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = QString(utf8(file.readAll())).trimmed();
        if (utf8.hasError() || text.isEmpty())
            throw refusal(masterMissing);
        hash = text;
    }
    SshRun run;
    // The run must not depend on the user's ssh setup or wait for input: the config file, agent
    // and shared connections are off, and an unknown host key fails instead of asking. Connecting
    // may take 12 seconds, and a silent server is dropped after about 2 × 10 = 20, both within the
    // default deadline of 45.
    run.arguments = {
        "-F", "/dev/null", "-n", "-T", "-i", target.key,
        "-o", "BatchMode=yes",
        "-o", "IdentitiesOnly=yes",
        "-o", "IdentityAgent=none",
        "-o", "PreferredAuthentications=publickey",
        "-o", "StrictHostKeyChecking=yes",
        "-o", "ControlMaster=no",
        "-o", "ControlPath=none",
        "-o", "ClearAllForwardings=yes",
        "-o", "ConnectTimeout=12",
        "-o", "ServerAliveInterval=10",
        "-o", "ServerAliveCountMax=2",
    };
    if (hash)
        run.arguments << "-o" << QStringLiteral("SecurityKeyProvider=") + MasterKey::provider;
    run.arguments << target.user + '@' + target.host;
    // Room and origin passed the anchored patterns, which admit nothing a shell reads specially.
    const QString sudo = target.user == QLatin1String("root") ? QString() : QStringLiteral("/usr/bin/sudo -n ");
    // ssh hands this to the remote shell as one string, so it is joined with spaces here. For a
    // user other than root, sudo runs with -n, which fails at once where it would otherwise ask
    // for a password.
    run.arguments << sudo + program + ' ' + target.room + ' ' + target.origin;
    run.environment.insert(QStringLiteral("HOME"), QDir::homePath());
    run.environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    if (hash)
        run.environment.insert(QStringLiteral("KEYCHAIN_CERTIFICATES"), *hash);
    return run;
}

// The order at the end matters: close the pipe, wait for the exit without reaping, stop the
// watchdog, then reap. Reaping earlier would free the process id while the watchdog could still
// signal it.
QUrl OwnerPasswordRecovery::issue(const OwnerPasswordRecoveryTarget& target)
{
    const SshRun run = sshRun(target);
    const Child child = spawn(ToolPaths::ssh(), run.arguments, run.environment);
    if (child.pid <= 0)
        throw refusal(cannotStart);

    Watchdog watchdog(child.pid, deadline());
    QByteArray buffer;
    bool overLong = false;
    int readError = 0;
    char chunk[frameLimit + 1];
    for (;;) {
        // Asks for one byte more than the limit, so an overlong reply is noticed without reading
        // all of it. The loop ends once 1025 bytes are in, so the size asked for never reaches 0,
        // which would look like the end of the output.
        const qsizetype want = frameLimit + 1 - buffer.size();
        const ssize_t got = read(child.out, chunk, size_t(want));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            readError = errno;
            break;
        }
        if (got == 0)
            break;
        buffer.append(chunk, got);
        if (buffer.size() > frameLimit) {
            overLong = true;
            kill(-child.pid, SIGTERM);
            break;
        }
    }
    close(child.out);
    awaitExit(child.pid);
    watchdog.standDown();
    const qint32 exit = reap(child.pid);
    // Thrown only now, after the child has been collected, so that a failed read leaves no process
    // behind.
    if (readError)
        throw ReadError(QString::fromLocal8Bit(strerror(readError)));
    if (overLong)
        throw refusal(tooLong);
    return link(buffer, exit, target);
}

std::chrono::milliseconds OwnerPasswordRecovery::deadline()
{
    return std::chrono::milliseconds(deadlineMs.load());
}

void OwnerPasswordRecovery::setDeadline(std::chrono::milliseconds deadline)
{
    deadlineMs = deadline.count();
}
