// The status answer and the company records: strict fields, one bad company failing all, and the
// derived properties the views rely on.
#include "ControlStatus.h"
#include "Engine.h"
#include "StatusFixture.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Engine::decode takes bytes, so statuses built as objects are serialised first and go through the
// same parsing as a real answer.
QByteArray bytes(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// True when the status decodes and false on a DecodeError. Other exceptions pass through and fail
// the test.
bool decodes(const QJsonObject& status)
{
    try {
        (void)Engine::decode<ControlStatus>(bytes(status));
        return true;
    } catch (const DecodeError&) {
        return false;
    }
}

// A company is decoded as part of a whole status, so the single object is wrapped in one first.
// The result is returned by value because the decoded status is gone when the call ends. A company
// that does not decode throws out of here.
Company companyFrom(const QJsonObject& c)
{
    return Engine::decode<ControlStatus>(bytes(StatusFixture::status({c}))).companies.at(0);
}

// Sets a value at a dotted path inside an object ("git.changed").
void setAt(QJsonObject& o, const QString& path, const QJsonValue& value)
{
    // Works one level at a time: "git.changed" splits at index 3 into "git", which is opened here,
    // and "changed", which goes to the recursive call.
    const qsizetype dot = path.indexOf('.');
    if (dot < 0) {
        // An undefined value stands for a missing key. Null is different: it is written, and the
        // key stays.
        if (value.isUndefined())
            o.remove(path);
        else
            o[path] = value;
        return;
    }
    // toObject returns a copy, so the changed inner object has to be stored back below. An absent
    // key gives an empty object, so "tunnel.reason" on a company without a tunnel creates a tunnel
    // holding just a reason.
    QJsonObject inner = o[path.left(dot)].toObject();
    setAt(inner, path.mid(dot + 1), value);
    o[path.left(dot)] = inner;
}

} // namespace

TEST(ControlStatusDecode, AFullStatusKeepsEveryValueAsSent)
{
    // The first company has its optional parts filled in and the second leaves them out, so one
    // answer shows both cases side by side.
    QJsonObject status = StatusFixture::status({StatusFixture::fullCompany("acme"), StatusFixture::company("beta")});
    status["frame"] = "/src/frame";
    status["frameVersion"] = "7.1";
    status["quickLookAllowed"] = true;
    status["oldCopies"] = QJsonArray{QJsonObject{{"company", "acme"}, {"dir", "/old/acme"}, {"running", 4100},
        {"differs", QJsonArray{"site"}}, {"data", QJsonArray{}}}};
    status["servers"] = QJsonArray{QJsonObject{{"id", "s1"}, {"name", "One"}, {"host", "one.example"},
        {"needsWork", 2}, {"gate", QJsonObject{{"user", "deploy"}}}}};
    status["registrationProblems"] = QJsonArray{"acme: folder moved"};
    // A key the records do not know must not make the decode fail, strict as the known fields are.
    status["unknownKey"] = QJsonObject{{"x", 1}};

    const ControlStatus s = Engine::decode<ControlStatus>(bytes(status));
    EXPECT_EQ(s.v, 1);
    EXPECT_EQ(s.frame, "/src/frame");
    EXPECT_EQ(s.frameVersion, "7.1");
    EXPECT_EQ(s.quickLookAllowed, true);
    ASSERT_EQ(s.companies.size(), 2u);
    // A reference into s.companies, valid as long as s is left unchanged.
    const Company& a = s.companies[0];
    EXPECT_EQ(a.identity(), "acme");
    EXPECT_EQ(a.state, CompanyState::running);
    EXPECT_EQ(a.ports.studio, 4101);
    ASSERT_EQ(a.versions.newer.size(), 1u);
    // The moment stays the text that was sent; decoding does not turn it into a date.
    EXPECT_EQ(a.versions.newer[0].createdAt, "2026-03-02T10:00:00Z");
    EXPECT_FALSE(a.versions.earlier[0].createdAt.has_value());
    EXPECT_EQ(a.git.branch, "main");
    EXPECT_EQ(a.git.ahead, 1);
    ASSERT_EQ(a.news.size(), 1u);
    EXPECT_EQ(a.news[0].items.at(0).who, "Ada");
    ASSERT_TRUE(a.folder && a.folder->kept);
    EXPECT_EQ(a.folder->kept->base, std::vector<QString>{"a.db"});
    ASSERT_TRUE(a.tunnel.has_value());
    EXPECT_EQ(a.tunnel->reason, "access-refused");
    ASSERT_TRUE(a.start.has_value());
    EXPECT_EQ(a.start->step, 2);
    EXPECT_EQ(a.start->of, 6);
    EXPECT_EQ(a.local, true);
    const Company& b = s.companies[1];
    // Any one of these being present would make the condition true, so nothing is filled in for a
    // company that leaves them out.
    EXPECT_FALSE(b.since || b.problem || b.folder || b.tunnel || b.start || b.local || b.companyDataOnly);
    ASSERT_EQ(s.oldCopies.size(), 1u);
    EXPECT_EQ(s.oldCopies[0].identity(), "/old/acme");
    ASSERT_TRUE(s.servers.has_value());
    EXPECT_EQ(s.servers->at(0).gate->user, "deploy");
    EXPECT_EQ(s.registrationProblems, std::vector<QString>{"acme: folder moved"});
}

TEST(ControlStatusDecode, EmptyListsGiveAStatusWithoutCompanies)
{
    // Keys that are left out and lists that are empty come out differently: companies is an empty
    // list, while servers holds no list at all. The 3 is accepted too, so v is not tied to the 1
    // used elsewhere.
    const ControlStatus s = Engine::decode<ControlStatus>(R"({"v":3,"companies":[],"oldCopies":[]})");
    EXPECT_TRUE(s.companies.empty());
    EXPECT_TRUE(s.oldCopies.empty());
    EXPECT_FALSE(s.servers.has_value());
    EXPECT_FALSE(s.registrationProblems.has_value());
}

TEST(ControlStatusDecode, OneBadFieldAnywhereFailsTheWholeAnswer)
{
    // setAt removes the key for this value, which keeps a missing field apart from one that is
    // null.
    const QJsonValue missing = QJsonValue::Undefined;
    // One change to a good object: where it goes, as a dotted path, and what is put there. Both
    // tables below use it.
    struct Case {
        const char* path;
        QJsonValue value;
    };
    // Each case changes one field of the second of two good companies.
    const Case companyCases[] = {
        {"id", missing},
        {"name", QJsonValue::Null},
        {"state", "paused"},
        {"state", "Running"},
        {"companyDataOnly", 1},
        {"local", "true"},
        {"canWorkshop", missing},
        {"apps", "site"},
        {"apps", QJsonArray{"site", 3}},
        {"ports.studio", "4101"},
        {"ports.app", 4100.5},
        {"git.changed", missing},
        {"git.ahead", "1"},
        {"testData.kept", QJsonValue::Null},
        {"versions.earlier", missing},
        {"news", QJsonArray{QJsonObject{{"day", "d"}}}},
        {"start", QJsonObject{{"step", 1}, {"of", 6}}},
        {"tunnel", "down"},
        {"tunnel.reason", 3},
        {"folder", QJsonObject{{"dir", "/w"}, {"name", "w"}}},
        {"since", 12},
    };
    // The bad company is built anew for each case, so changes do not pile up. It stands second,
    // behind a good one, to show that it is not simply dropped from the list.
    for (const Case& c : companyCases) {
        QJsonObject bad = StatusFixture::company("beta");
        setAt(bad, c.path, c.value);
        EXPECT_FALSE(decodes(StatusFixture::status({StatusFixture::company("acme"), bad}))) << c.path;
    }

    // Here the change is at the top of the status. An optional list is still strict once it is
    // present: a server without a host, a gate without a user or a problem that is not text fails
    // the answer.
    const Case statusCases[] = {
        {"oldCopies", missing},
        {"companies", QJsonValue::Null},
        {"v", missing},
        {"frame", false},
        {"quickLookAllowed", "yes"},
        {"servers", QJsonArray{QJsonObject{{"id", "s"}, {"name", "S"}}}},
        {"servers", QJsonArray{QJsonObject{{"id", "s"}, {"name", "S"}, {"host", "h"}, {"gate", QJsonObject{}}}}},
        {"registrationProblems", QJsonArray{1}},
        {"oldCopies", QJsonArray{QJsonObject{{"company", "a"}, {"dir", "/d"}, {"differs", QJsonArray{}}}}},
    };
    for (const Case& c : statusCases) {
        // The company is good, so the one changed field accounts for the failure.
        QJsonObject status = StatusFixture::status({StatusFixture::company("acme")});
        setAt(status, c.path, c.value);
        EXPECT_FALSE(decodes(status)) << c.path;
    }
}

TEST(ControlStatusDecode, OptionalFieldsMayBeNullAndServersMayBeMissing)
{
    QJsonObject c = StatusFixture::company("acme");
    // Null counts as absent for these fields. For a required field such as name, the test above
    // shows that it is a failure.
    for (const char* key : {"since", "problem", "folder", "tunnel", "start", "local", "webOrigin"})
        c[key] = QJsonValue::Null;
    QJsonObject status = StatusFixture::status({c});
    status["servers"] = QJsonValue::Null;
    status["frame"] = QJsonValue::Null;
    EXPECT_TRUE(decodes(status));
}

TEST(CompanyState, ReadsExactlyTheFiveWords)
{
    // Checked in both directions, from the word to the state through a decoded company and from
    // the state back to the same word.
    const std::pair<const char*, CompanyState> words[] = {{"stopped", CompanyState::stopped},
        {"starting", CompanyState::starting}, {"running", CompanyState::running},
        {"problem", CompanyState::problem}, {"external", CompanyState::external}};
    for (const auto& [w, state] : words) {
        EXPECT_EQ(companyFrom(StatusFixture::company("a", w)).state, state) << w;
        EXPECT_EQ(word(state), w);
    }
}

TEST(CompanyDerived, LiveWorkshopAndLocalDeviceRules)
{
    // The three middle inputs are JSON values and not booleans, since each may be missing, null,
    // true or false.
    struct Case {
        const char* state;
        const char* mode;
        QJsonValue companyDataOnly;
        QJsonValue localReleaseTest;
        QJsonValue local;
        bool isLive;
        bool inWorkshop;
        bool usesLocalDevice;
        bool waitsForCompanyData;
    };
    // With none the key is removed from the company, with null it is sent as null. The rows for
    // local expect the same result from both.
    const QJsonValue none = QJsonValue::Undefined;
    const QJsonValue null = QJsonValue::Null;
    // A company is live when starting, running or external. Outside the workshop it uses the local
    // device if companyDataOnly or localReleaseTest is true. It waits for company data if
    // companyDataOnly is true and local is not: local missing, null or false waits, local true
    // does not. localReleaseTest alone uses the device without waiting.
    const Case cases[] = {
        {"stopped", "release", none, none, none, false, false, false, false},
        {"problem", "release", none, none, none, false, false, false, false},
        {"starting", "release", none, none, none, true, false, false, false},
        {"running", "release", none, none, none, true, false, false, false},
        {"external", "release", none, none, none, true, false, false, false},
        {"running", "release", true, none, none, true, false, true, true},
        {"running", "release", true, none, null, true, false, true, true},
        {"running", "release", true, none, false, true, false, true, true},
        {"running", "release", true, none, true, true, false, true, false},
        {"running", "release", false, true, none, true, false, true, false},
        {"running", "release", null, false, none, true, false, false, false},
        // From the developer's sources a company never uses this Mac's device access.
        {"running", "workshop", true, true, none, true, true, false, false},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so a key set by one row cannot reach the next.
        QJsonObject json = StatusFixture::company("acme", c.state);
        json["mode"] = c.mode;
        setAt(json, "companyDataOnly", c.companyDataOnly);
        setAt(json, "localReleaseTest", c.localReleaseTest);
        setAt(json, "local", c.local);
        const Company company = companyFrom(json);
        const std::string name = std::string(c.state) + "/" + c.mode;
        EXPECT_EQ(company.isLive(), c.isLive) << name;
        EXPECT_EQ(company.inWorkshop(), c.inWorkshop) << name;
        EXPECT_EQ(company.usesLocalDevice(), c.usesLocalDevice) << name;
        EXPECT_EQ(company.waitsForCompanyData(), c.waitsForCompanyData) << name;
    }
}

TEST(CompanyDerived, TestbedInitialAndDot)
{
    QJsonObject json = StatusFixture::company("acme", "starting");
    json["kind"] = "testbed";
    EXPECT_TRUE(companyFrom(json).isTestbed());
    EXPECT_FALSE(companyFrom(StatusFixture::company("acme")).isTestbed());

    // The initial is the first character as a reader sees it, in upper case, or "?" for an empty
    // name. The accent stays with its letter, and the rocket, which takes two UTF-16 units in a
    // QString, is not cut in half.
    const std::pair<QString, QString> initials[] = {
        {"", "?"},
        {"acme", "A"},
        {"Zeta", "Z"},
        {"ßeta", "SS"},                          // upper-casing may give more than one letter
        {QString::fromUtf8("e\u0301tude"), QString::fromUtf8("E\u0301")}, // one character, two code points
        {QString::fromUtf8("\U0001F680 Rocket"), QString::fromUtf8("\U0001F680")},
    };
    for (const auto& [name, initial] : initials) {
        // The name is replaced after decoding, so initial() must work from the current name and
        // not from the one that was sent.
        Company c = companyFrom(StatusFixture::company("x"));
        c.name = name;
        EXPECT_EQ(c.initial(), initial) << name.toStdString();
    }

    // Running and external share green, so the dot alone does not tell them apart.
    const std::pair<const char*, Company::Dot> dots[] = {{"stopped", Company::Dot::tertiaryLabel},
        {"starting", Company::Dot::orange}, {"problem", Company::Dot::red}, {"running", Company::Dot::green},
        {"external", Company::Dot::green}};
    for (const auto& [state, dot] : dots)
        EXPECT_EQ(companyFrom(StatusFixture::company("a", state)).dot(), dot) << state;
}

TEST(CompanyRecords, CompareFieldByFieldWithCanonicalTexts)
{
    // The full company is used so that the nested records take part in the comparison and the hash
    // as well.
    const Company a = companyFrom(StatusFixture::fullCompany("acme"));
    Company b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // One code point for the accented letter here, a letter and a combining accent below.
    // QString's own == compares code units and would call them different, so the company's
    // comparison has to treat canonically equal texts as the same.
    b.name = QString::fromUtf8("Caf\u00e9");
    Company c = a;
    c.name = QString::fromUtf8("Cafe\u0301");
    EXPECT_EQ(b, c);
    // Equal values must hash alike, or a QHash or QSet would treat these two as separate keys.
    EXPECT_EQ(qHash(b), qHash(c));
    // The names still count as equal, so the inequality comes from this one field inside the
    // optional start.
    c.start->line = "Other";
    EXPECT_NE(b, c);

    // A running company that still carries its start is kept as sent.
    EXPECT_EQ(a.state, CompanyState::running);
    EXPECT_TRUE(a.start.has_value());
}

TEST(CompanyRecords, NewsItemsWithTheSameAppKindAndNameAreOneRow)
{
    // The two differ in their last three fields and share the first three. The identity is put
    // together as app, kind and name, "site/publish/home", so a changed item remains the same row
    // even though the records are unequal.
    NewsItem one{"publish", "site", "home", "new", "Ada", "live"};
    NewsItem two{"publish", "site", "home", "changed", "Bo", "test"};
    EXPECT_EQ(one.identity(), two.identity());
    EXPECT_EQ(one.identity(), "site/publish/home");
    EXPECT_NE(one, two);
    EXPECT_EQ(LocalStart::steps, 6);
    EXPECT_EQ(LocalStart::first, "Checking this computer");
}

TEST(ControlStatusDecode, TheFailureNamesWhereTheAnswerWentWrong)
{
    // Each case holds one fault at a different depth, so that the reported path can be checked
    // exactly. It starts at "$" and counts list entries from zero: the second company is
    // companies[1].
    QJsonObject bad = StatusFixture::company("beta");
    setAt(bad, "git.changed", "3");
    QJsonObject news = StatusFixture::company("gamma");
    // The item has a kind and nothing else. Several fields are missing, and the failure names one
    // of them, app.
    news["news"] = QJsonArray{QJsonObject{{"day", "d"}, {"items", QJsonArray{QJsonObject{{"kind", "k"}}}}}};
    const std::pair<QJsonObject, QString> cases[] = {
        {StatusFixture::status({StatusFixture::company("acme"), bad}), "$.companies[1].git.changed: not a number"},
        {StatusFixture::status({news}), "$.companies[0].news[0].items[0].app: missing"},
        {StatusFixture::status({StatusFixture::company("acme", "paused")}), "$.companies[0].state: unknown word \"paused\""},
    };
    for (const auto& [status, detail] : cases) {
        try {
            (void)Engine::decode<ControlStatus>(bytes(status));
            // Without this line a status that decodes by mistake would pass the case unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const DecodeError& e) {
            EXPECT_EQ(e.detail(), detail);
            // The place of the fault is kept in detail(); the text for the user is the same fixed
            // sentence in each case.
            EXPECT_EQ(e.userText(), DecodeError::sentence);
        }
    }
}
