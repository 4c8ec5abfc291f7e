#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A status answer as the engine prints it (one indented document), with N companies shaped like
// a real one's: versions offered and kept, test data, git, news and a finished start. All run but
// `stopped`, which stands still.
inline QJsonObject benchCompany(int i, bool stopped = false)
{
    const QString id = QStringLiteral("company-%1").arg(i, 5, 10, QLatin1Char('0'));
    return QJsonObject{
        {"id", id},
        {"name", "Company " + QString::number(i)},
        {"dir", "/home/user/Quorvane/" + id},
        {"kind", "company"},
        {"apps", QJsonArray{"site", "shop"}},
        {"installed", "1.4.0"},
        {"mode", "release"},
        {"canWorkshop", true},
        {"state", stopped ? "stopped" : "running"},
        {"since", "2026-03-01T09:30:00Z"},
        {"ports", QJsonObject{{"app", 4100 + 2 * i}, {"studio", 4101 + 2 * i}}},
        {"versions", QJsonObject{{"newer", QJsonArray{QJsonObject{{"version", "1.5.0"}, {"dir", "/r/1.5.0"}}}},
                         {"earlier", QJsonArray{QJsonObject{{"version", "1.3.0"}, {"dir", "/r/1.3.0"},
                                         {"createdAt", "2026-01-01T00:00:00Z"}}}}}},
        {"testData", QJsonObject{{"here", true}, {"kept", 2}}},
        {"git", QJsonObject{{"branch", "main"}, {"changed", 3}, {"ahead", 1}, {"behind", 0}}},
        {"news", QJsonArray{QJsonObject{{"day", "2026-03-01"},
                     {"items", QJsonArray{QJsonObject{{"kind", "publish"}, {"app", "site"}, {"name", "home"},
                                   {"change", "new"}, {"who", "Ada"}, {"state", "live"}}}}}}},
        {"webOrigin", "https://" + id + ".example"},
        {"start", QJsonObject{{"step", 6}, {"of", 6}, {"line", "Ready"}}},
    };
}

inline QByteArray benchStatusAnswer(int companies, int stopped = -1)
{
    QJsonArray list;
    for (int i = 0; i < companies; ++i)
        list.append(benchCompany(i, i == stopped));
    return QJsonDocument(QJsonObject{{"v", 1}, {"companies", list}, {"oldCopies", QJsonArray{}}}).toJson();
}
