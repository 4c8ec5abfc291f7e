#pragma once

#include "AppsGate.h"
#include "GateRecords.h"
#include "ServerWords.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// What the commit picker is opened for, and one request for the gate.
struct ServerAppsPick {
    AppStack stack;
    bool back = false;
    QString identity() const { return stack.slug + u'-' + (back ? QStringLiteral("true") : QStringLiteral("false")); }
};

struct ServerAppsAsk {
    AppStack stack;
    std::vector<AppsGate::Step> steps;
    QString title;
};

// The texts of the Apps page, its stack sections, history and commit picker.
namespace AppsWords {

using Tint = ServerWords::Tint;

struct Label {
    QString text;
    QString symbol;
    Tint tint = Tint::secondary;
};

// The one notice of what this computer may do at the gate; none when all is well.
std::optional<Label> notice(const AppsView& view, const std::optional<QString>& mine);

QString branchName(const AppStack& stack);
QString stateWord(const AppStack& stack);
Tint stateTint(const AppStack& stack);
QString autoDeploy(const AppStack& stack, const QDateTime& now = QDateTime::currentDateTime());
Tint autoDeployTint(const AppStack& stack);
// The last action's line when it did not end well.
std::optional<Label> lastLine(const AppStack& stack);
std::optional<Label> newerLine(const AppStack& stack);
// What a part runs: its short sha, and "since …, by" when said; none without a part.
struct PartWords {
    QString sha;
    QString since;
};
std::optional<PartWords> part(const std::optional<AppPart>& part, const QDateTime& now = QDateTime::currentDateTime());

// The requests of the stack section's buttons.
ServerAppsAsk deployNewest(const AppStack& stack, const AppCommit& newer);
ServerAppsAsk holdOrResume(const AppStack& stack);
QString holdOrResumeTitle(const AppStack& stack);
bool mayBack(const AppStack& stack);

// The alert's message for a request.
QString askMessage(const ServerAppsAsk& ask);

// History rows.
QString historyTitle(const AppDeploy& entry);
QString historyDetail(const AppDeploy& entry, const QDateTime& now = QDateTime::currentDateTime());
QString historyResult(const AppDeploy& entry);
Tint historyTint(const AppDeploy& entry);
constexpr int historyRows = 12;

// The commit picker.
const std::vector<AppCommit>& pickerCommits(const AppStack& stack, bool back, const QString& part);
QString pickerTitle(const AppStack& stack, bool back);
QString pickerChoice(const AppCommit& commit, bool back, const QDateTime& now = QDateTime::currentDateTime());
QString pickerEmpty(const AppStack& stack, bool back, const QString& part);
QString pickerNote(const AppStack& stack, bool back);
bool pickerCanConfirm(const AppStack& stack, bool back, const QString& part, const QString& sha);
ServerAppsAsk pickerAsk(const AppStack& stack, bool back, const QString& part, const QString& sha);

} // namespace AppsWords
