/*
 * Works out the texts, symbols and tints of the Overview from the records passed in, keeping no
 * state between calls. A share is a plain fraction that may exceed 1. The gauge functions each
 * treat it differently: the text and the tint use it as it is, and only the gauge's value is
 * limited.
 */
#include "ServerWords.h"

#include "Clock.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace ServerWords {

// With a survey the text has two lines, such as "Linux · 4 cores · 8 GB" over "Surveyed" and the
// time. The current time is a parameter, so a caller can fix it.
QString subline(const ServerLine& server, const std::optional<ServerSurvey>& survey, const QDateTime& now)
{
    if (!survey)
        return server.host;
    return survey->os + QStringLiteral(" · ") + QString::number(survey->cpus) + QStringLiteral(" cores · ") + survey->memory
        + u'\n' + QStringLiteral("Surveyed ") + Clock::time(survey->at, now);
}

QString badge(const ServerSurvey& survey)
{
    const qint64 count = survey.needsWork();
    return count > 0 ? QString::number(count) + QStringLiteral(" need work") : QStringLiteral("Looks good");
}

Tint badgeTint(const ServerSurvey& survey)
{
    return survey.needsWork() > 0 ? Tint::orange : Tint::green;
}

// A load of 6 on 4 processors gives 1.5, which ringPercent() shows as 150%, ringValue() limits to
// 1 and ringTint() makes red. A processor count of 0 divides by 1 instead.
double processorShare(const ServerNowData& now)
{
    return now.load / static_cast<double>(std::max<qint64>(now.cpus, 1));
}

QString processorDetail(const ServerNowData& now)
{
    // %d takes an int, so the 64-bit count has to be cast before it is passed.
    return QString::asprintf("%.2f on %d cores", now.load, static_cast<int>(now.cpus));
}

QString usedDetail(const ServerNowData::Used& used)
{
    // 1024 to the third power, so the figures are taken as bytes: 6442450944 shows as "6 GB".
    // Parts of a gigabyte are rounded away.
    constexpr double gigabyte = 1073741824.0;
    return QString::asprintf("%.0f GB", used.used / gigabyte) + QStringLiteral(" of ")
        + QString::asprintf("%.0f GB", used.total / gigabyte);
}

QString ringPercent(double share)
{
    const double percent = std::round(share * 100.0); // halves away from zero
    // An absurd reading has no whole number to show.
    if (!std::isfinite(percent) || std::fabs(percent) > 1e15)
        return QStringLiteral("—");
    // The check above has to come first, since casting a NaN or a value outside the range of
    // qint64 is undefined. A share of 0.125 arrives here as 13.
    return QString::number(static_cast<qint64>(percent)) + u'%';
}

double ringValue(double share)
{
    // std::clamp would pass a NaN through, because its comparisons with the limits are both false.
    // Infinite shares need no case of their own and end at 0 or 1.
    if (std::isnan(share))
        return 0;
    return std::clamp(share, 0.0, 1.0);
}

// Both limits are exclusive: exactly 0.85 is still orange and exactly 0.65 still green.
Tint ringTint(double share)
{
    if (share > 0.85)
        return Tint::red;
    if (share > 0.65)
        return Tint::orange;
    return Tint::green;
}

QString upText(const ServerNowData& now)
{
    return QString::number(now.upDays) + QStringLiteral(" days");
}

QString containersText(const ServerNowData& now)
{
    QString text = QString::number(now.containers.running) + QStringLiteral(" of ") + QString::number(now.containers.all)
        + QStringLiteral(" running");
    // The unhealthy part appears only when there is something to report, as in "5 of 6 running, 1
    // unhealthy".
    if (now.containers.unhealthy >= 1)
        text += QStringLiteral(", ") + QString::number(now.containers.unhealthy) + QStringLiteral(" unhealthy");
    return text;
}

QString failedText(const ServerNowData& now)
{
    // The count decides, so "None" is shown for 0 even if names were sent.
    if (now.failed == 0)
        return QStringLiteral("None");
    QStringList names;
    for (const QString& unit : now.failedUnits)
        names.append(unit);
    return names.join(QStringLiteral(", "));
}

Tint failedTint(const ServerNowData& now)
{
    return now.failed == 0 ? Tint::secondary : Tint::orange;
}

// Splits the levels just as findingTint() does, so change both together to keep symbol and colour
// in step.
QString findingSymbol(const QString& level)
{
    if (level == QStringLiteral("high"))
        return QStringLiteral("exclamationmark.octagon.fill");
    if (level == QStringLiteral("medium"))
        return QStringLiteral("exclamationmark.triangle.fill");
    return QStringLiteral("info.circle.fill");
}

Tint findingTint(const QString& level)
{
    if (level == QStringLiteral("high"))
        return Tint::red;
    if (level == QStringLiteral("medium"))
        return Tint::orange;
    return Tint::secondary;
}

std::optional<QString> goodFooter(const ServerSurvey& survey)
{
    if (survey.good.empty())
        return std::nullopt;
    QStringList good;
    for (const QString& entry : survey.good)
        good.append(entry);
    return QStringLiteral("Already good: ") + good.join(QStringLiteral(" · "));
}

int stepsDone(const std::vector<ServerCheck>& checks)
{
    return static_cast<int>(std::count_if(checks.begin(), checks.end(), [](const ServerCheck& c) { return c.done; }));
}

// Gives 1 for an empty list, so a progress value over this total never divides by zero.
// stepsTitle() uses the real size and then says "0 of 0 done".
int stepsTotal(const std::vector<ServerCheck>& checks)
{
    return checks.empty() ? 1 : static_cast<int>(checks.size());
}

QString stepsTitle(const std::vector<ServerCheck>& checks)
{
    return QString::number(stepsDone(checks)) + QStringLiteral(" of ") + QString::number(checks.size())
        + QStringLiteral(" done");
}

QString keysText(qint64 keys)
{
    return keys == 1 ? QStringLiteral("1 key") : QString::number(keys) + QStringLiteral(" keys");
}

QString loginsText(const QString& logins)
{
    // The word "none" is the record's way to say there were no logins; other text is put in as it
    // stands, so "12" becomes "12 in 30 days".
    return logins == QStringLiteral("none") ? QStringLiteral("No logins in 30 days") : logins + QStringLiteral(" in 30 days");
}

// Labels are compared exactly, and one that matches none of the three gets the drive symbol.
QString runSymbol(const QString& label)
{
    if (label == QStringLiteral("Containers"))
        return QStringLiteral("shippingbox");
    if (label == QStringLiteral("Quorvane"))
        return QStringLiteral("square.stack.3d.up");
    if (label == QStringLiteral("Open to the internet"))
        return QStringLiteral("network");
    return QStringLiteral("internaldrive");
}

} // namespace ServerWords
