/*
 * Checks the texts, symbols, tints and button requests that the server and app pages get from
 * their records. Input is either short JSON decoded into a record or a record filled by hand, and
 * whole strings are compared because the wording is the result. Where a date matters, the tests
 * pass in a fixed `today`, so the outcome does not depend on the day they run. Button requests
 * come back as a ServerAppsAsk, whose steps are the same AppsGate::Step values that the gate code
 * turns into commands.
 */
#include "AppsWords.h"
#include "Json.h"
#include "ServerWords.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {
using Tint = ServerWords::Tint;
// 2 to the power of 30 bytes, the unit in which the pages count a GB.
constexpr double gb = 1073741824.0;

template <typename T>
T decode(const char* json)
{
    return Json::read<T>(Json::parse(QByteArray(json)));
}

ServerNowData now(double load, qint64 cpus)
{
    ServerNowData n;
    n.load = load;
    n.cpus = cpus;
    return n;
}

TEST(ServerWordsRing, ShareTextValueAndTint)
{
    struct Case {
        double share;
        QString text;
        double value;
        Tint tint;
    };
    // Text, ring value and tint follow separate rules for the same share. The text rounds to whole
    // percents, halves away from zero (0.375 gives 38%), and is not limited, so 1.3 reads "130%".
    // The ring value is held between 0 and 1, so 1.3 fills the ring and -0.2 empties it. 0.65 is
    // still green and 0.85 still orange, while 0.86 is red. 1e300 is too large to print as a
    // percentage and becomes a dash with a full red ring.
    const std::vector<Case> cases{
        {0.375, "38%", 0.375, Tint::green}, {0.75, "75%", 0.75, Tint::orange}, {0.85, "85%", 0.85, Tint::orange},
        {0.86, "86%", 0.86, Tint::red},     {0.65, "65%", 0.65, Tint::green},  {0.0, "0%", 0.0, Tint::green},
        {1.3, "130%", 1.0, Tint::red},      {0.005, "1%", 0.005, Tint::green}, {-0.2, "-20%", 0.0, Tint::green},
        {1e300, "—", 1.0, Tint::red},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerWords::ringPercent(c.share), c.text) << c.share;
        EXPECT_DOUBLE_EQ(ServerWords::ringValue(c.share), c.value) << c.share;
        EXPECT_EQ(ServerWords::ringTint(c.share), c.tint) << c.share;
    }
}

TEST(ServerWordsNow, FiguresOfTheRightNowSection)
{
    // Load divided by processors: 1.5 / 4 = 0.375.
    EXPECT_DOUBLE_EQ(ServerWords::processorShare(now(1.5, 4)), 0.375);
    EXPECT_EQ(ServerWords::processorDetail(now(1.5, 4)), "1.50 on 4 cores");
    EXPECT_DOUBLE_EQ(ServerWords::processorShare(now(0.7, 0)), 0.7) << "0 processors divide by 1";

    ServerNowData::Used memory{6 * gb, 8 * gb};
    EXPECT_DOUBLE_EQ(memory.share(), 0.75);
    // Amounts are rounded to whole GB, so 1.6 becomes "2 GB" in the next check, and a total of 0
    // is printed as it is.
    EXPECT_EQ(ServerWords::usedDetail(memory), "6 GB of 8 GB");
    EXPECT_EQ(ServerWords::usedDetail({1.6 * gb, 0}), "2 GB of 0 GB");

    ServerNowData n = now(0, 1);
    n.upDays = 1;
    EXPECT_EQ(ServerWords::upText(n), "1 days");
    n.containers = {3, 4, 0};
    EXPECT_EQ(ServerWords::containersText(n), "3 of 4 running");
    // The unhealthy count joins the text only when it is above zero.
    n.containers.unhealthy = 1;
    EXPECT_EQ(ServerWords::containersText(n), "3 of 4 running, 1 unhealthy");

    // The count decides and not the list: with 0 failed, a unit name that is still present is not
    // shown.
    n.failed = 0;
    n.failedUnits = {"nginx.service"};
    EXPECT_EQ(ServerWords::failedText(n), "None");
    EXPECT_EQ(ServerWords::failedTint(n), Tint::secondary);
    n.failed = 2;
    n.failedUnits = {"nginx.service", "cron.service"};
    EXPECT_EQ(ServerWords::failedText(n), "nginx.service, cron.service");
    EXPECT_EQ(ServerWords::failedTint(n), Tint::orange);
    // `failed` is still 2 here, so the text is the joined list of names, which is empty, and not
    // "None".
    n.failedUnits = {};
    EXPECT_EQ(ServerWords::failedText(n), "");
}

// Shared by the header and survey tests, so a change here moves expected texts in both. Three of
// the four findings need work, because "Low" with a capital is not the exact word "low", and one
// of the two checks is done.
const char* surveyJson = R"({"at": "2026-12-19T07:30:00Z", "asRoot": true, "host": "h", "os": "Debian 12", "cpus": 4,
    "memory": "8 GB", "disk": "80 GB",
    "findings": [{"level": "low", "title": "a", "detail": "d"}, {"level": "medium", "title": "b", "detail": "d"},
                 {"level": "high", "title": "c", "detail": "d"}, {"level": "Low", "title": "e", "detail": "d"}],
    "good": ["firewall on", "updates on"], "checks": [{"label": "one", "done": true}, {"label": "two", "done": false}],
    "people": [], "runs": []})";

TEST(ServerWordsHeader, SublineAndBadge)
{
    ServerLine server;
    server.host = "gate.example";
    // Falls on the same date as the survey's "at", which is the case where the subline leaves out
    // the date.
    const QDateTime today = QDateTime::fromString("2026-12-19T12:00:00Z", Qt::ISODate);
    EXPECT_EQ(ServerWords::subline(server, std::nullopt, today), "gate.example");

    const ServerSurvey survey = decode<ServerSurvey>(surveyJson);
    const QString subline = ServerWords::subline(server, survey, today);
    // The time after "Surveyed" depends on the local time zone, so only the text in front of it is
    // compared.
    EXPECT_TRUE(subline.startsWith("Debian 12 · 4 cores · 8 GB\nSurveyed ")) << subline.toStdString();
    EXPECT_FALSE(subline.contains("2026")) << "today shows the time alone";
    EXPECT_EQ(ServerWords::badge(survey), "3 need work");
    EXPECT_EQ(ServerWords::badgeTint(survey), Tint::orange);

    ServerSurvey low = survey;
    low.findings = {{"low", "a", "d"}};
    EXPECT_EQ(ServerWords::badge(low), "Looks good");
    EXPECT_EQ(ServerWords::badgeTint(low), Tint::green);
}

TEST(ServerWordsSurvey, SectionTexts)
{
    const ServerSurvey survey = decode<ServerSurvey>(surveyJson);
    EXPECT_EQ(ServerWords::goodFooter(survey), "Already good: firewall on · updates on");
    ServerSurvey none = survey;
    none.good = {};
    // Without good points there is no footer at all, instead of a heading with nothing behind it.
    EXPECT_EQ(ServerWords::goodFooter(none), std::nullopt);

    EXPECT_EQ(ServerWords::stepsTitle(survey.checks), "1 of 2 done");
    EXPECT_EQ(ServerWords::stepsTitle({}), "0 of 0 done");
    // The total does not drop to 0 for an empty list, although the title says "0 of 0". A share of
    // steps done over total therefore does not divide by zero.
    EXPECT_EQ(ServerWords::stepsTotal({}), 1);
    EXPECT_EQ(ServerWords::stepsDone({}), 0);

    // A level that is not known, such as "urgent", gets the same symbol and tint as "low".
    const std::vector<std::tuple<QString, QString, Tint>> levels{
        {"high", "exclamationmark.octagon.fill", Tint::red},
        {"medium", "exclamationmark.triangle.fill", Tint::orange},
        {"low", "info.circle.fill", Tint::secondary},
        {"urgent", "info.circle.fill", Tint::secondary},
    };
    for (const auto& [level, symbol, tint] : levels) {
        EXPECT_EQ(ServerWords::findingSymbol(level), symbol);
        EXPECT_EQ(ServerWords::findingTint(level), tint);
    }
    EXPECT_EQ(ServerWords::keysText(1), "1 key");
    EXPECT_EQ(ServerWords::keysText(0), "0 keys");
    // "none" is a word of its own in the data and gets its own sentence; a count such as "12" is
    // placed in front of the period.
    EXPECT_EQ(ServerWords::loginsText("none"), "No logins in 30 days");
    EXPECT_EQ(ServerWords::loginsText("12"), "12 in 30 days");
    EXPECT_EQ(ServerWords::runSymbol("Quorvane"), "square.stack.3d.up");
    EXPECT_EQ(ServerWords::runSymbol("Containers"), "shippingbox");
    EXPECT_EQ(ServerWords::runSymbol("Open to the internet"), "network");
    EXPECT_EQ(ServerWords::runSymbol("Backups"), "internaldrive");
}

// A comma already stands before `extra`, so it must hold at least one pair and must not start with
// a comma.
AppsView view(const QString& extra)
{
    return Json::read<AppsView>(Json::parse(("{\"stacks\": [], \"history\": []," + extra + "}").toUtf8()));
}

TEST(AppsWordsNotice, TheFirstRuleThatApplies)
{
    // One person's key with fingerprint "F"; arg() puts the key's problem where %1 stands, and an
    // empty one means the gate takes the key.
    const QString person = R"("keys": [{"name": "ann", "ability": "person", "fingerprint": "F", "verbs": ["hold"], "problem": "%1"}])";
    struct Case {
        QString json;
        std::optional<QString> mine;
        std::optional<QString> text;
        Tint tint;
    };
    // Several rows break more than one rule, to fix which one speaks first. In the first row the
    // gate is not full and the key has a problem, and the gate's notice wins. With both deployKey
    // and frontendEnv false, the read key is named. With a problem text and frontendEnv false, the
    // problem text is shown. The last row has no "ready" at all and gives no notice, although
    // AppsGate::may refuses backend in that state.
    const std::vector<Case> cases{
        {R"("full": false, "keysError": "", )" + person.arg("bad"), "F",
         "This gate shows what runs. Deploy, Back and Hold come with its next version.", Tint::secondary},
        {R"("full": true, "keysError": "")", "F", "Reading only: the gate cannot show its keys.", Tint::secondary},
        {R"("full": true, "keysError": "no sudo")", "F", "Reading only: the gate cannot show its keys (no sudo).", Tint::secondary},
        {R"("full": true, "keysError": "", )" + person.arg(""), std::nullopt,
         "Reading only. This Mac has no master key yet: Master Key in the toolbar makes it.", Tint::secondary},
        {R"("full": true, "keysError": "", )" + person.arg("expired"), "F", "The gate does not take this Mac’s key: expired",
         Tint::orange},
        {R"("full": true, "keysError": "", )" + person.arg(""), "G",
         "Reading only. Deploy, Back and Hold come once the gate knows this Mac’s key.", Tint::secondary},
        {R"("full": true, "keysError": "", "ready": {"deployKey": false, "frontendEnv": false, "problem": ""}, )" + person.arg(""),
         "F", "The gate cannot deploy yet: it misses its own read key for the code.", Tint::orange},
        {R"("full": true, "keysError": "", "ready": {"deployKey": true, "frontendEnv": false, "problem": ""}, )" + person.arg(""),
         "F", "The gate cannot deploy yet: it misses the frontend’s public values.", Tint::orange},
        {R"("full": true, "keysError": "", "ready": {"deployKey": true, "frontendEnv": false, "problem": "no env file"}, )"
             + person.arg(""),
         "F", "The gate cannot deploy yet: no env file", Tint::orange},
        {R"("full": true, "keysError": "", "ready": {"deployKey": true, "frontendEnv": true, "problem": ""}, )" + person.arg(""),
         "F", std::nullopt, Tint::secondary},
        {R"("full": true, "keysError": "", )" + person.arg(""), "F", std::nullopt, Tint::secondary},
    };
    for (const Case& c : cases) {
        const auto notice = AppsWords::notice(view(c.json), c.mine);
        // Compared as optionals, so a notice that should not be there fails as clearly as one with
        // the wrong words.
        EXPECT_EQ(notice ? std::optional<QString>(notice->text) : std::nullopt, c.text) << c.json.toStdString();
        // The tint in a row without a notice only fills the column and is not compared.
        if (notice) {
            EXPECT_EQ(notice->tint, c.tint) << c.json.toStdString();
        }
    }
}

// Unlike in view(), `extra` brings its own leading comma or is empty. Some tests pass "commits"
// again; they rely on the later value of a repeated key replacing the empty list.
AppStack stack(const QString& extra)
{
    return Json::read<AppStack>(Json::parse(
        ("{\"slug\": \"shop\", \"earlier\": {\"backend\": [], \"frontend\": []}, \"containers\": [], \"commits\": []"
         + extra + "}")
            .toUtf8()));
}

TEST(AppsWordsStack, HeaderAutoDeployAndLines)
{
    const QDateTime today = QDateTime::fromString("2026-12-19T12:00:00Z", Qt::ISODate);
    struct Case {
        QString json, autoDeploy;
        Tint tint;
        QString state;
    };
    // A held stack changes all three results at once. The reason "back" adds "after Back", while
    // "manual" does not. A "since" that cannot be read still adds its comma with an empty time
    // behind it; a missing one adds nothing.
    const std::vector<Case> cases{
        {"", "On: every push on its branch goes live", Tint::secondary, "Live"},
        {R"(, "branch": "main")", "On: every push on main goes live", Tint::secondary, "Live"},
        {R"(, "held": {"by": "ann", "why": "back"})", "Held after Back by ann · pushes wait until Resume", Tint::orange, "Held"},
        {R"(, "held": {"by": "ann", "why": "manual"})", "Held by ann · pushes wait", Tint::orange, "Held"},
        {R"(, "held": {"by": "ann", "why": "manual", "since": "not a time"})", "Held by ann,  · pushes wait", Tint::orange, "Held"},
    };
    for (const Case& c : cases) {
        const AppStack s = stack(c.json);
        EXPECT_EQ(AppsWords::autoDeploy(s, today), c.autoDeploy);
        EXPECT_EQ(AppsWords::autoDeployTint(s), c.tint);
        EXPECT_EQ(AppsWords::stateWord(s), c.state);
    }

    // Both values are pasted into the JSON as they are, so they must not contain quotation marks
    // or backslashes.
    const auto last = [](const QString& result, const QString& reason) {
        return AppsWords::lastLine(stack(R"(, "last": {"verb": "backend", "part": "backend", "sha": "0123456789ab", "result": ")"
                                         + result + R"(", "at": "", "by": "ann", "reason": ")" + reason + "\"}"));
    };
    // A last step that went well needs no line; one still running is shown in a neutral tint and a
    // failed one in orange.
    EXPECT_EQ(last("ok", ""), std::nullopt);
    EXPECT_EQ(last("running", "")->text, "Last backend 0123456: running");
    EXPECT_EQ(last("running", "")->symbol, "hourglass");
    EXPECT_EQ(last("running", "")->tint, Tint::secondary);
    // The reason follows after a comma, and the 12-character sha is cut to its first seven.
    EXPECT_EQ(last("failed", "build broke")->text, "Last backend 0123456: failed, build broke");
    EXPECT_EQ(last("failed", "")->tint, Tint::orange);

    const AppStack newer = stack(R"(, "backend": {"sha": "aaaaaaa"}, "commits": [{"sha": "bbbbbbbbbbbb", "subject": "Fix cart"}])");
    EXPECT_EQ(AppsWords::newerLine(newer)->text, "Newer on its branch: bbbbbbb Fix cart");
    // "bbbbbbb" is the start of the commit's longer sha, so the backend already runs that commit
    // and nothing is newer.
    const AppStack same = stack(R"(, "backend": {"sha": "bbbbbbb"}, "commits": [{"sha": "bbbbbbbbbbbb", "subject": "Fix cart"}])");
    EXPECT_EQ(AppsWords::newerLine(same), std::nullopt);

    EXPECT_EQ(AppsWords::part(std::nullopt), std::nullopt);
    // Without a time the whole text is empty, and the name is left out with it.
    EXPECT_EQ(AppsWords::part(AppPart{"0123456789", std::nullopt, "ann"})->since, "");
    const auto since = AppsWords::part(AppPart{"0123456789", "2026-12-19T08:00:00Z", std::nullopt}, today);
    // No name was given and the time is from today, so no comma may appear; the time itself
    // depends on the local zone and is not compared.
    EXPECT_TRUE(since->since.startsWith("since ") && !since->since.contains(",")) << since->since.toStdString();
    EXPECT_TRUE(AppsWords::part(AppPart{"0123456789", "2026-12-19T08:00:00Z", "ann"}, today)->since.endsWith(", ann"));
}

TEST(AppsWordsStack, ButtonRequests)
{
    const AppStack s = stack(R"(, "commits": [{"sha": "cccccccccc", "subject": "x"}])");
    // newer() may be dereferenced here because the stack has a commit and no backend, so that
    // commit counts as newer.
    const ServerAppsAsk newest = AppsWords::deployNewest(s, *s.newer());
    EXPECT_EQ(newest.title, "Deploy ccccccc to Shop?");
    // One request covers both parts, backend first. The title shows the short sha, but the steps
    // carry the full one.
    EXPECT_EQ(newest.steps, (std::vector<AppsGate::Step>{AppsGate::Step::deploy("backend", "cccccccccc"),
                                                         AppsGate::Step::deploy("frontend", "cccccccccc")}));
    // The wording follows the number of steps: two here, while the single hold step below gets the
    // shorter sentence.
    EXPECT_EQ(AppsWords::askMessage(newest), "macOS asks for Touch ID once for each part.");
    const ServerAppsAsk hold = AppsWords::holdOrResume(s);
    EXPECT_EQ(hold.title, "Hold auto-deploy of Shop?");
    EXPECT_EQ(hold.steps, std::vector<AppsGate::Step>{AppsGate::Step::hold()});
    EXPECT_EQ(AppsWords::askMessage(hold), "macOS asks for Touch ID.");
    // The presence of "held" turns the same button from hold into resume; who holds it and why
    // play no part in the request.
    const ServerAppsAsk resume = AppsWords::holdOrResume(stack(R"(, "held": {"by": "a", "why": "x"})"));
    EXPECT_EQ(resume.title, "Resume auto-deploy of Shop?");
    EXPECT_EQ(resume.steps, std::vector<AppsGate::Step>{AppsGate::Step::resume()});
    EXPECT_FALSE(AppsWords::mayBack(s));
    // An earlier commit of the frontend alone is enough, while `s` has none for either part.
    EXPECT_TRUE(AppsWords::mayBack(Json::read<AppStack>(Json::parse(R"({"slug": "shop", "containers": [], "commits": [],
        "earlier": {"backend": [], "frontend": [{"sha": "f", "subject": ""}]}})"))));
}

TEST(AppsWordsHistory, TitleDetailAndResult)
{
    // The default date cannot be read, which leaves the time empty and keeps the expected texts
    // independent of the local time zone.
    const auto entry = [](const QString& event, const QString& sha, const QString& result, const QString& reason,
                          const QString& at = "not a time") {
        return AppDeploy{at, event, "x", "shop", "backend", sha, "ann", result, reason};
    };
    // The event "rollback" is shown as "back". In the next check an empty sha drops out together
    // with its separator.
    EXPECT_EQ(AppsWords::historyTitle(entry("rollback", "0123456789", "ok", "")), "Shop · back · backend · 0123456");
    EXPECT_EQ(AppsWords::historyTitle(entry("deploy", "", "ok", "")), "Shop · deploy · backend");
    EXPECT_EQ(AppsWords::historyDetail(entry("deploy", "", "ok", "")), " · ann") << "an unreadable date gives an empty time";
    EXPECT_EQ(AppsWords::historyDetail(entry("deploy", "", "refused", "held")), " · ann · held");
    struct Case {
        QString result, word;
        Tint tint;
    };
    // "ok" and "refused" have their own words and tints. The other results turn red and are
    // written with a capital at the start of each word and small letters after it: "BUILD failed"
    // becomes "Build Failed", and the letter after a hyphen is raised too.
    const std::vector<Case> cases{{"ok", "Done", Tint::green},
                                  {"refused", "Refused", Tint::orange},
                                  {"BUILD failed", "Build Failed", Tint::red},
                                  {"timed-out", "Timed-Out", Tint::red}};
    for (const Case& c : cases) {
        EXPECT_EQ(AppsWords::historyResult(entry("deploy", "", c.result, "")), c.word);
        EXPECT_EQ(AppsWords::historyTint(entry("deploy", "", c.result, "")), c.tint);
    }
}

TEST(AppsWordsPicker, ChoicesAndRequests)
{
    // The backend has no earlier commits and the frontend has one, so a mix-up of the two lists
    // shows in the checks below. The commits of the branch are a third, separate list.
    const AppStack s = Json::read<AppStack>(Json::parse(R"({"slug": "shop", "containers": [],
        "commits": [{"sha": "1111111111", "subject": "One"}, {"sha": "2222222222", "subject": "Two"}],
        "earlier": {"backend": [], "frontend": [{"sha": "3333333333", "subject": "", "by": "ann"}]}})"));
    EXPECT_EQ(AppsWords::pickerTitle(s, true), "Go Back with Shop");
    EXPECT_EQ(AppsWords::pickerTitle(s, false), "Deploy Shop");
    EXPECT_TRUE(AppsWords::pickerCommits(s, true, "backend").empty());
    EXPECT_EQ(AppsWords::pickerEmpty(s, true, "backend"), "The gate knows nothing the backend ran before.");
    EXPECT_EQ(AppsWords::pickerEmpty(s, false, "both"), "The gate listed no commits of its branch.");
    // When going back, the text says when a commit ran and not its subject. With neither time nor
    // name, nothing follows "ran "; with only a name, the time stays empty in front of the comma.
    EXPECT_EQ(AppsWords::pickerChoice(AppCommit{"3333333333", "", std::nullopt, std::nullopt}, true), "3333333  ran ");
    EXPECT_EQ(AppsWords::pickerChoice(s.earlier.frontend[0], true), "3333333  ran , ann");
    EXPECT_EQ(AppsWords::pickerChoice(s.commits[1], false), "2222222  Two");
    // Going back leaves the stack held, the state in which autoDeploy says "Held after Back".
    EXPECT_EQ(AppsWords::pickerNote(s, true), "Back holds Shop afterwards: pushes wait until you resume.");
    EXPECT_EQ(AppsWords::pickerNote(s, false), "macOS asks for Touch ID for each part.");

    // Confirming needs a sha from the list on offer: the chosen part's earlier commits when going
    // back, the branch's commits when deploying. An empty sha means nothing has been picked yet.
    EXPECT_FALSE(AppsWords::pickerCanConfirm(s, true, "backend", ""));
    EXPECT_TRUE(AppsWords::pickerCanConfirm(s, true, "frontend", "3333333333"));
    EXPECT_FALSE(AppsWords::pickerCanConfirm(s, true, "backend", "3333333333")) << "not in the backend's list";
    EXPECT_TRUE(AppsWords::pickerCanConfirm(s, false, "frontend", "2222222222"));

    // "both" is not a part the gate knows; it becomes two steps with the same sha, backend first,
    // as in deployNewest.
    const ServerAppsAsk both = AppsWords::pickerAsk(s, false, "both", "2222222222");
    EXPECT_EQ(both.steps, (std::vector<AppsGate::Step>{AppsGate::Step::deploy("backend", "2222222222"),
                                                       AppsGate::Step::deploy("frontend", "2222222222")}));
    EXPECT_EQ(both.title, "Deploy 2222222 to Shop");
    const ServerAppsAsk back = AppsWords::pickerAsk(s, true, "frontend", "3333333333");
    // Going back touches only the chosen part, so there is a single step with the full sha.
    EXPECT_EQ(back.steps, std::vector<AppsGate::Step>{AppsGate::Step::back("frontend", "3333333333")});
    EXPECT_EQ(back.title, "Go back to 3333333 with Shop");
}
} // namespace
