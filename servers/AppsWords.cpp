/*
 * Turns the gate's records into the texts, symbols and tints of the page, and the user's choices
 * into requests. The functions keep no state and send nothing: a ServerAppsAsk carries the stack,
 * the ordered gate steps and a title back to the caller. Functions that show a time take "now" as
 * an argument, so one moment can serve a whole page. The picker functions share the pair "back"
 * and "part", which has to be the same in each call for list, check and request to agree.
 */
#include "AppsWords.h"

#include "Clock.h"

#include <QStringList>

#include <algorithm>

namespace AppsWords {

// The first condition that fits wins, so the order is the rule: what the gate can show at all,
// then this computer's key, then the gate's readiness. A key can only be looked up once the gate
// has listed its keys and this computer has one.
std::optional<Label> notice(const AppsView& view, const std::optional<QString>& mine)
{
    if (!view.full)
        return Label{QStringLiteral("This gate shows what runs. Deploy, Back and Hold come with its next version."),
                     QStringLiteral("info.circle"), Tint::secondary};
    if (!view.keys) {
        QString text = QStringLiteral("Reading only: the gate cannot show its keys");
        if (!view.keysError.isEmpty())
            text += QStringLiteral(" (") + view.keysError + u')';
        return Label{text + u'.', QStringLiteral("info.circle"), Tint::secondary};
    }
    if (!mine)
        return Label{QStringLiteral("Reading only. This Mac has no master key yet: Master Key in the toolbar makes it."),
                     QStringLiteral("info.circle"), Tint::secondary};
    const std::optional<GateKey> key = view.personKey(mine);
    // A key the gate knows but rejects is a fault and shown in orange; a key it does not know,
    // below, is only a reason for reading and stays grey.
    if (key && !key->problem.isEmpty())
        return Label{QStringLiteral("The gate does not take this Mac’s key: ") + key->problem,
                     QStringLiteral("exclamationmark.triangle.fill"), Tint::orange};
    if (!key)
        return Label{QStringLiteral("Reading only. Deploy, Back and Hold come once the gate knows this Mac’s key."),
                     QStringLiteral("info.circle"), Tint::secondary};
    // Both values must be there for the notice to stay away. A gate that reports no readiness gets
    // no notice here.
    if (view.ready && !(view.ready->deployKey && view.ready->frontendEnv)) {
        // The gate's own explanation goes first. Otherwise one missing value is named, the read
        // key before the public values: when both are missing, the text speaks of the read key
        // only.
        QString text;
        if (!view.ready->problem.isEmpty())
            text = QStringLiteral("The gate cannot deploy yet: ") + view.ready->problem;
        else
            text = QStringLiteral("The gate cannot deploy yet: it misses ")
                + (view.ready->deployKey ? QStringLiteral("the frontend’s public values")
                                         : QStringLiteral("its own read key for the code"))
                + u'.';
        return Label{text, QStringLiteral("exclamationmark.triangle.fill"), Tint::orange};
    }
    return std::nullopt;
}

QString branchName(const AppStack& stack)
{
    // The fallback is worded to fit inside the sentences that use it, as in "On: every push on its
    // branch goes live".
    return stack.branch.value_or(QStringLiteral("its branch"));
}

QString stateWord(const AppStack& stack)
{
    return stack.held ? QStringLiteral("Held") : QStringLiteral("Live");
}

Tint stateTint(const AppStack& stack)
{
    return stack.held ? Tint::orange : Tint::green;
}

QString autoDeploy(const AppStack& stack, const QDateTime& now)
{
    if (stack.held) {
        // The time brings its own comma, so without one the sentence closes up: "Held by Sam ·
        // pushes wait".
        const QString time = stack.held->since ? QStringLiteral(", ") + Clock::time(*stack.held->since, now) : QString();
        // A hold that came from going back names Resume as the way out; any other reason gets the
        // shorter sentence.
        if (stack.held->why == QStringLiteral("back"))
            return QStringLiteral("Held after Back by ") + stack.held->by + time + QStringLiteral(" · pushes wait until Resume");
        return QStringLiteral("Held by ") + stack.held->by + time + QStringLiteral(" · pushes wait");
    }
    return QStringLiteral("On: every push on ") + branchName(stack) + QStringLiteral(" goes live");
}

Tint autoDeployTint(const AppStack& stack)
{
    return stack.held ? Tint::orange : Tint::secondary;
}

std::optional<Label> lastLine(const AppStack& stack)
{
    // No last action and one that ended with "ok" both give no line. A running one does get a
    // line, but in grey with an hourglass instead of the orange warning.
    if (!stack.last || stack.last->result == QStringLiteral("ok"))
        return std::nullopt;
    const AppLast& last = *stack.last;
    QString text = QStringLiteral("Last ") + last.verb + u' ' + shortSha(last.sha) + QStringLiteral(": ") + last.result;
    // With the result "failed" and the reason "disk full" the line ends in ": failed, disk full";
    // without a reason it ends after the result.
    if (!last.reason.isEmpty())
        text += QStringLiteral(", ") + last.reason;
    if (last.result == QStringLiteral("running"))
        return Label{text, QStringLiteral("hourglass"), Tint::secondary};
    return Label{text, QStringLiteral("exclamationmark.triangle.fill"), Tint::orange};
}

std::optional<Label> newerLine(const AppStack& stack)
{
    const std::optional<AppCommit> newer = stack.newer();
    if (!newer)
        return std::nullopt;
    return Label{QStringLiteral("Newer on ") + branchName(stack) + QStringLiteral(": ") + shortSha(newer->sha) + u' '
                     + newer->subject,
                 QStringLiteral("arrow.up.circle.fill"), Tint::blue};
}

std::optional<PartWords> part(const std::optional<AppPart>& part, const QDateTime& now)
{
    if (!part)
        return std::nullopt;
    // The name is shown only together with a time: a part with "by" but no "since" gives the sha
    // alone and leaves the second text empty.
    PartWords words{shortSha(part->sha), {}};
    if (part->since) {
        words.since = QStringLiteral("since ") + Clock::time(*part->since, now);
        if (part->by)
            words.since += QStringLiteral(", ") + *part->by;
    }
    return words;
}

ServerAppsAsk deployNewest(const AppStack& stack, const AppCommit& newer)
{
    // Two steps with the same sha, backend first. The order of the vector is the order of the
    // request, and pickerAsk keeps the same one for "both".
    return {stack,
            {AppsGate::Step::deploy(QStringLiteral("backend"), newer.sha),
             AppsGate::Step::deploy(QStringLiteral("frontend"), newer.sha)},
            QStringLiteral("Deploy ") + shortSha(newer.sha) + QStringLiteral(" to ") + stack.name() + u'?'};
}

QString holdOrResumeTitle(const AppStack& stack)
{
    return (stack.held ? QStringLiteral("Resume auto-deploy of ") : QStringLiteral("Hold auto-deploy of ")) + stack.name() + u'?';
}

ServerAppsAsk holdOrResume(const AppStack& stack)
{
    // Step and title both depend on stack.held of the same copy, so the question asked and the
    // action requested cannot differ.
    return {stack, {stack.held ? AppsGate::Step::resume() : AppsGate::Step::hold()}, holdOrResumeTitle(stack)};
}

bool mayBack(const AppStack& stack)
{
    // One part with an earlier commit is enough, so the picker may still find an empty list for
    // the other part.
    return !stack.earlier.backend.empty() || !stack.earlier.frontend.empty();
}

QString askMessage(const ServerAppsAsk& ask)
{
    // The count of steps decides the wording: a hold or a single part has one step, a deploy of
    // both parts has two.
    return ask.steps.size() < 2 ? QStringLiteral("macOS asks for Touch ID.")
                                : QStringLiteral("macOS asks for Touch ID once for each part.");
}

QString historyTitle(const AppDeploy& entry)
{
    QString stack = entry.stack;
    // The first character may only be touched when there is one; a history entry without a stack
    // keeps the empty text, which is skipped below.
    if (!stack.isEmpty())
        stack[0] = stack[0].toUpper();
    const QString event = entry.event == QStringLiteral("rollback") ? QStringLiteral("back") : entry.event;
    QStringList parts;
    // Empty pieces are left out before joining, so no separator stands alone: stack "main", event
    // "rollback", part "backend" and no sha give "Main · back · backend".
    for (const QString& piece : {stack, event, entry.part, entry.sha.isEmpty() ? QString() : shortSha(entry.sha)})
        if (!piece.isEmpty())
            parts.append(piece);
    return parts.join(QStringLiteral(" · "));
}

QString historyDetail(const AppDeploy& entry, const QDateTime& now)
{
    QString text = Clock::time(entry.at, now) + QStringLiteral(" · ") + entry.key;
    if (!entry.reason.isEmpty())
        text += QStringLiteral(" · ") + entry.reason;
    return text;
}

QString historyResult(const AppDeploy& entry)
{
    if (entry.result == QStringLiteral("ok"))
        return QStringLiteral("Done");
    // Each word's first letter upper-case, the rest lower-case.
    QString text = entry.result.toLower();
    // True while the next letter or digit would begin a word. Every other character sets it again,
    // so "timed-out" becomes "Timed-Out"; a digit also counts as a beginning, so "2nd try" becomes
    // "2nd Try".
    bool start = true;
    for (QChar& c : text) {
        if (c.isLetterOrNumber()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    return text;
}

Tint historyTint(const AppDeploy& entry)
{
    // Only "ok" and "refused" have a tint of their own; any other result, one unknown here
    // included, is red.
    if (entry.result == QStringLiteral("ok"))
        return Tint::green;
    if (entry.result == QStringLiteral("refused"))
        return Tint::orange;
    return Tint::red;
}

const std::vector<AppCommit>& pickerCommits(const AppStack& stack, bool back, const QString& part)
{
    // The part matters only for going back, since each part has its own past, while a deploy
    // offers the branch's commits for both. The result is a reference into the stack's data, so
    // the stack must outlive its use.
    return back ? stack.earlierOf(part) : stack.commits;
}

QString pickerTitle(const AppStack& stack, bool back)
{
    return (back ? QStringLiteral("Go Back with ") : QStringLiteral("Deploy ")) + stack.name();
}

QString pickerChoice(const AppCommit& commit, bool back, const QDateTime& now)
{
    if (back) {
        QString text = shortSha(commit.sha) + QStringLiteral("  ran ");
        if (commit.at)
            text += Clock::time(*commit.at, now);
        if (commit.by)
            text += QStringLiteral(", ") + *commit.by;
        return text;
    }
    return shortSha(commit.sha) + QStringLiteral("  ") + commit.subject;
}

QString pickerEmpty(const AppStack& stack, bool back, const QString& part)
{
    if (back)
        return QStringLiteral("The gate knows nothing the ") + part + QStringLiteral(" ran before.");
    return QStringLiteral("The gate listed no commits of ") + branchName(stack) + u'.';
}

QString pickerNote(const AppStack& stack, bool back)
{
    return back ? QStringLiteral("Back holds ") + stack.name() + QStringLiteral(" afterwards: pushes wait until you resume.")
                : QStringLiteral("macOS asks for Touch ID for each part.");
}

bool pickerCanConfirm(const AppStack& stack, bool back, const QString& part, const QString& sha)
{
    // A sha counts only if it is in the list now offered for this part, so one left over from
    // another part or an older list cannot be confirmed.
    if (sha.isEmpty())
        return false;
    const std::vector<AppCommit>& commits = pickerCommits(stack, back, part);
    return std::any_of(commits.begin(), commits.end(), [&sha](const AppCommit& c) { return c.sha == sha; });
}

ServerAppsAsk pickerAsk(const AppStack& stack, bool back, const QString& part, const QString& sha)
{
    // "both" is a word of the picker and ends here: the gate gets one step for each part. A deploy
    // of "both" thus gives backend and then frontend with the same sha, and any other value gives
    // a single step.
    const QStringList parts = part == QStringLiteral("both") ? QStringList{QStringLiteral("backend"), QStringLiteral("frontend")}
                                                             : QStringList{part};
    std::vector<AppsGate::Step> steps;
    for (const QString& p : parts)
        steps.push_back(back ? AppsGate::Step::back(p, sha) : AppsGate::Step::deploy(p, sha));
    const QString title = back ? QStringLiteral("Go back to ") + shortSha(sha) + QStringLiteral(" with ") + stack.name()
                               : QStringLiteral("Deploy ") + shortSha(sha) + QStringLiteral(" to ") + stack.name();
    return {stack, std::move(steps), title};
}

} // namespace AppsWords
