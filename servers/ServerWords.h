#pragma once

#include "ServerLine.h"
#include "ServerRecords.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The texts and tints of a server page's Overview, worked out from the records alone.
namespace ServerWords {

enum class Tint { red, orange, green, secondary, primary, blue };

// Under the server's name in the header: the host before any survey, else the survey's system
// line and when it was taken.
QString subline(const ServerLine& server, const std::optional<ServerSurvey>& survey,
                const QDateTime& now = QDateTime::currentDateTime());
// "N need work" or "Looks good", with its tint.
QString badge(const ServerSurvey& survey);
Tint badgeTint(const ServerSurvey& survey);

// The processor's share: the load over the processors, at least one.
double processorShare(const ServerNowData& now);
QString processorDetail(const ServerNowData& now);
// "6 GB of 8 GB"
QString usedDetail(const ServerNowData::Used& used);
// The gauge's own text: the share in whole percent, not limited to 100.
QString ringPercent(double share);
// The gauge's value: the share limited to 0…1.
double ringValue(double share);
// Red above 0.85, orange above 0.65, else green; from the unlimited share.
Tint ringTint(double share);

QString upText(const ServerNowData& now);
QString containersText(const ServerNowData& now);
QString failedText(const ServerNowData& now);
Tint failedTint(const ServerNowData& now);

QString findingSymbol(const QString& level);
Tint findingTint(const QString& level);
// "Already good: …", or none without anything good.
std::optional<QString> goodFooter(const ServerSurvey& survey);

QString stepsTitle(const std::vector<ServerCheck>& checks);
int stepsDone(const std::vector<ServerCheck>& checks);
int stepsTotal(const std::vector<ServerCheck>& checks);

QString keysText(qint64 keys);
QString loginsText(const QString& logins);
QString runSymbol(const QString& label);

} // namespace ServerWords
