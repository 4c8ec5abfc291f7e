/*
 * Builds the JSON of a status answer from fixed sample values. company() gives the base record,
 * fullCompany() starts from that and adds or replaces fields, and status() wraps a list of such
 * records. The objects are returned by value, so a test can change a field without touching
 * another test's data.
 */
#include "StatusFixture.h"

namespace StatusFixture {

// The name is the id with its first letter in upper case: "acme" gives "Acme" and a dir ending in
// "/acme". An empty id gives an empty name.
QJsonObject company(const QString& id, const QString& state)
{
    return QJsonObject{
        {"id", id},
        {"name", id.isEmpty() ? QString() : id.left(1).toUpper() + id.mid(1)},
        {"dir", "/home/user/Quorvane/" + id},
        {"kind", "company"},
        {"apps", QJsonArray{"site"}},
        {"installed", "1.4.0"},
        {"mode", "release"},
        {"canWorkshop", false},
        {"state", state},
        {"ports", QJsonObject{{"app", 4100}, {"studio", 4101}}},
        {"versions", QJsonObject{{"newer", QJsonArray{}}, {"earlier", QJsonArray{}}}},
        {"testData", QJsonObject{{"here", false}, {"kept", 0}}},
        {"git", QJsonObject{{"changed", 0}}},
        {"news", QJsonArray{}},
    };
}

QJsonObject fullCompany(const QString& id, const QString& state)
{
    QJsonObject c = company(id, state);
    c["since"] = "2026-03-01T09:30:00Z";
    c["problem"] = "The studio did not answer.";
    c["startedBy"] = "login";
    // Assignment replaces the whole sub-object and merges nothing, so both lists must be given
    // again. Their versions, 1.5.0 and 1.3.0, lie on either side of the 1.4.0 that company() sets
    // as installed; keep that order when changing one.
    c["versions"] = QJsonObject{
        {"newer", QJsonArray{QJsonObject{{"version", "1.5.0"}, {"dir", "/r/1.5.0"}, {"createdAt", "2026-03-02T10:00:00Z"}}}},
        {"earlier", QJsonArray{QJsonObject{{"version", "1.3.0"}, {"dir", "/r/1.3.0"}}}}};
    c["testData"] = QJsonObject{{"here", true}, {"kept", 3}};
    c["git"] = QJsonObject{{"branch", "main"}, {"changed", 2}, {"ahead", 1}, {"behind", 0}, {"remote", "origin"}};
    c["news"] = QJsonArray{QJsonObject{{"day", "2026-03-01"},
        {"items", QJsonArray{QJsonObject{{"kind", "publish"}, {"app", "site"}, {"name", "home"}, {"change", "new"},
                      {"who", "Ada"}, {"state", "live"}}}}}};
    c["waiting"] = "build";
    c["folder"] = QJsonObject{{"dir", "/w/one"}, {"name", "one"}, {"branch", "try"}, {"main", false},
        {"kept", QJsonObject{{"at", "2026-03-01T08:00:00Z"}, {"base", QJsonArray{"a.db"}}}}};
    // company() leaves these flags out, so setting them to false still matters: a reader sees a
    // key that is present and false, not an absent one.
    c["companyDataOnly"] = false;
    c["localReleaseTest"] = false;
    c["localPreview"] = true;
    c["previewData"] = "test";
    c["webOrigin"] = "https://" + id + ".example";
    c["tunnel"] = QJsonObject{{"reason", "access-refused"}, {"since", "2026-03-01T09:00:00Z"},
        {"retryAt", "2026-03-01T09:05:00Z"}};
    c["start"] = QJsonObject{{"step", 2}, {"of", 6}, {"line", "Building"}, {"live", 1}, {"floor", 0}};
    c["local"] = true;
    return c;
}

// Keeps the order given and checks neither ids nor duplicates. An empty vector gives an empty
// "companies" array, not a missing key.
QJsonObject status(const std::vector<QJsonObject>& companies)
{
    QJsonArray list;
    for (const QJsonObject& c : companies)
        list.append(c);
    return QJsonObject{{"v", 1}, {"companies", list}, {"oldCopies", QJsonArray{}}};
}

} // namespace StatusFixture
