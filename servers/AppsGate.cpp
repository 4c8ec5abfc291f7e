/*
 * Builds the gate's commands, checks them and sends them through ssh with the master key. A step
 * becomes words in request, each word and the destination pass the whole-text checks, and only
 * then does run start ssh and turn its exit code into output or a Failure. Apart from sending, the
 * class reads this computer's key fingerprint and decides whether a verb is open to it. It keeps
 * no state between calls.
 */
#include "AppsGate.h"

#include "MasterKey.h"
#include "ToolPaths.h"
#include "Utf8.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {
bool wholly(const QString& pattern, const QString& text)
{
    // \A…\z: nothing before or after, not even a line feed at the end.
    const QRegularExpression form(QRegularExpression::anchoredPattern(pattern));
    // anchoredPattern also puts the pattern in a group, so the anchors hold for the whole of it. A
    // plain $ would let "main\n" through.
    return form.match(text).hasMatch();
}
// The 15 items of the ssh command line: the master key's handle, no other identity, the known
// host key only, then the destination and the gate's command as one item.
QStringList sshArguments(const QString& destination, const QString& command)
{
    // The destination has to come before the command: ssh takes the first item that is no option
    // as the host and what follows as the remote command.
    return {
        QStringLiteral("-n"),
        QStringLiteral("-i"),
        MasterKey::handle(),
        QStringLiteral("-o"),
        QStringLiteral("SecurityKeyProvider=") + MasterKey::provider,
        QStringLiteral("-o"),
        QStringLiteral("IdentitiesOnly=yes"),
        QStringLiteral("-o"),
        QStringLiteral("PreferredAuthentications=publickey"),
        QStringLiteral("-o"),
        QStringLiteral("StrictHostKeyChecking=yes"),
        QStringLiteral("-o"),
        QStringLiteral("ConnectTimeout=12"),
        destination,
        command,
    };
}

MasterKey::Environment keychainEnvironment(const QString& hash)
{
    MasterKey::Environment env;
    env.insert(QStringLiteral("KEYCHAIN_CERTIFICATES"), hash);
    return env;
}
} // namespace

QStringList AppsGate::request(const Step& step, const QString& stack)
{
    // For a deploy the part itself is the verb: backend on stack "main" gives "backend main
    // <sha>", while going back gives "rollback main backend <sha>". That is why may asks about
    // "backend" and "frontend" rather than "deploy".
    switch (step.kind) {
    case Step::Kind::deploy:
        return {step.part, stack, step.sha};
    case Step::Kind::back:
        return {QStringLiteral("rollback"), stack, step.part, step.sha};
    case Step::Kind::hold:
        return {QStringLiteral("hold"), stack};
    case Step::Kind::resume:
        return {QStringLiteral("resume"), stack};
    }
    return {};
}

bool AppsGate::isWord(const QString& word)
{
    // Forty characters leave room for a full hexadecimal SHA-1. Spaces, quotes and upper-case
    // letters fail, and so does an empty word.
    return wholly(QStringLiteral("[a-z0-9-]{1,40}"), word);
}

bool AppsGate::isUser(const QString& user)
{
    // The first character cannot be a hyphen, so the destination built from it never starts like
    // an option. At most 32 characters.
    return wholly(QStringLiteral("[a-z_][a-z0-9_-]{0,31}"), user);
}

bool AppsGate::isHost(const QString& host)
{
    // Up to 253 characters. Neither a colon nor an @ passes, so an IPv6 address or a host with a
    // port is refused.
    return wholly(QStringLiteral("[A-Za-z0-9][A-Za-z0-9.-]{0,252}"), host);
}

QString AppsGate::failureSentence(const QString& out)
{
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // Skipping empty parts drops the line feed at the end: "checking\nstack is held\n" gives
    // "stack is held".
    return lines.isEmpty() ? QStringLiteral("The gate did not take it.") : lines.last();
}

QCoro::Task<QString> AppsGate::run(Step step, QString stack, QString host, QString user)
{
    const QStringList words = request(step, stack);
    // The check must come before the join: afterwards a space inside a word would look like a
    // border between two words. A deploy with an empty sha also stops here, before ssh starts.
    if (!std::all_of(words.begin(), words.end(), isWord))
        throw MasterKey::Failure(QStringLiteral("That step has a value this app does not send."));
    if (!isUser(user) || !isHost(host))
        throw MasterKey::Failure(QStringLiteral("The gate’s user or host is not one this app signs in to."));

    // The master identity's hash; empty when unreadable, and ssh then reports what fails.
    QString hash;
    QFile hashFile(MasterKey::folder() + QStringLiteral("/master.hash"));
    if (hashFile.open(QIODevice::ReadOnly))
        hash = strictUtf8(hashFile.readAll()).value_or(QString()).trimmed();
    hashFile.close();

    const QStringList arguments = sshArguments(user + u'@' + host, words.join(u' '));
    const MasterKey::Environment env = keychainEnvironment(hash);
    // The coroutine is suspended here until ssh ends; its arguments were taken by value, so they
    // live on in its frame.
    const MasterKey::Result result = co_await MasterKey::run(ToolPaths::ssh(), arguments, std::nullopt, env);
    if (result.code == 0)
        co_return result.out;
    throw MasterKey::Failure(failureSentence(result.out));
}

std::optional<QString> AppsGate::fingerprint()
{
    const QString file = MasterKey::publicFile();
    if (!QFileInfo::exists(file))
        return std::nullopt;
    const MasterKey::Result listed = MasterKey::runNow(
        ToolPaths::sshKeygen(), {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"), QStringLiteral("-f"), file});
    if (listed.code != 0)
        return std::nullopt;
    // ssh-keygen prints the key's length, the fingerprint, the comment and the type, as in "256
    // SHA256:… name (ECDSA)", so the second piece is the one wanted.
    const QStringList pieces = listed.out.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    return pieces[1];
}

bool AppsGate::may(const QString& verb, const AppsView& view, const std::optional<QString>& mine)
{
    if (!view.full)
        return false;
    const std::optional<GateKey> key = view.personKey(mine);
    if (!key || !key->problem.isEmpty())
        return false;
    if (std::find(key->verbs.begin(), key->verbs.end(), verb) == key->verbs.end())
        return false;
    // The two deploy verbs need more than a listed verb: the gate must have reported its readiness
    // and hold its deploy key. Without a readiness report they are denied, while the other verbs
    // are not affected.
    if (verb == QStringLiteral("backend") || verb == QStringLiteral("frontend"))
        return view.ready && view.ready->deployKey;
    return true;
}
