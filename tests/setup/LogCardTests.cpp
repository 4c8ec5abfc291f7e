// The log view: its lines and their colours, the placeholder, Copy, the file manager, and the
// reading every 2 seconds that runs only while the card is shown.
#include "WorkbenchTestKit.h"

#include "Clipboard.h"
#include "FakeClipboard.h"
#include "FakeReveal.h"
#include "FileReveal.h"
#include "Json.h"
#include "LogCard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextEdit>

using namespace WorkbenchKit;

namespace {

// The exact words the card's read is expected to send for acme. The scripted replies and the call
// counts are both keyed on this list, so a different number of lines on either side would leave
// the tests waiting for a call that does not match.
const QStringList logWords{"log", "acme", "--lines", "300"};

FakeEngine::Reply linesReply(const QStringList& lines)
{
    return FakeEngine::Reply::json(QJsonObject{{"lines", QJsonArray::fromStringList(lines)}});
}

struct ShownLine {
    QString text;
    QColor color;
};

// The lines as the card draws them, each with its colour.
std::vector<ShownLine> drawn(const LogCard& card)
{
    std::vector<ShownLine> lines;
    const QTextDocument* doc = card.linesView()->document();
    // A QTextDocument holds at least one block even when it has no text. Without this check an
    // empty document would come back as one line with empty text.
    if (doc->isEmpty())
        return lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // A block without fragments leaves this colour invalid. Where a block has several
        // fragments, the last one's colour is the one kept.
        QColor color;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            color = it.fragment().charFormat().foreground().color();
        lines.push_back({b.text(), color});
    }
    return lines;
}

// Puts a fake clipboard and a fake file manager in place of the current ones around each test, and
// keeps the former ones to put back.
class LogCardTest : public WorkbenchKit::Test {
protected:
    FakeClipboard clipboard;
    FakeReveal reveal;
    Clipboard* clipboardBefore = nullptr;
    FileReveal* revealBefore = nullptr;

    void SetUp() override
    {
        WorkbenchKit::Test::SetUp();
        clipboardBefore = Clipboard::setCurrent(&clipboard);
        revealBefore = FileReveal::setCurrent(&reveal);
    }
    void TearDown() override
    {
        // Put back while the fakes still exist. They are members of the fixture and are destroyed
        // after this method, so a pointer left behind would dangle.
        Clipboard::setCurrent(clipboardBefore);
        FileReveal::setCurrent(revealBefore);
        WorkbenchKit::Test::TearDown();
    }

    // Dereferences the listing without a check, so it may be called only after start() with a
    // status that lists acme.
    Company acme() const { return *store->listedCompany(QStringLiteral("acme")); }
};

TEST(LogCardAlarm, LinesWithTroubleWordsAreRedInAnyCase)
{
    // The words are found anywhere in the line and in any case: "terror" is red because it
    // contains "error". "Failed" counts while a bare "fail" does not, and "in use" needs its
    // space.
    const std::vector<std::pair<QString, bool>> cases{
        {"3 Errors found", true},
        {"Connection REFUSED by the gate", true},
        {"refuse", true},
        {"Build Failed", true},
        {"port 4100 already IN USE", true},
        {"error", true},
        {"terror in the night", true},
        {"in-use", false},
        {"inuse", false},
        {"Everything runs", false},
        {"fail", false},
        {"", false},
    };
    for (const auto& [line, red] : cases)
        EXPECT_EQ(LogCard::isAlarm(line), red) << line.toStdString();
}

TEST_F(LogCardTest, ShowsTheLinesWithTroubleInRed)
{
    start(status({{StatusFixture::company("acme", "running")}}));
    engine.on(logWords, linesReply({"Started", "2 Errors in the build", "Connection REFUSED", "Serving on 4100"}));
    LogCard card(*store, acme());
    card.resize(600, 400);
    card.show();
    // The store's entry tells that the reply has arrived. What the card draws is looked at after
    // settle().
    ASSERT_TRUE(waitFor([&] { return store->logs.contains(QStringLiteral("acme")); }));
    settle();

    const QColor red = SystemInk::red.color();
    const QColor primary = Ink::primary.color();
    const std::vector<ShownLine> lines = drawn(card);
    // The loop below indexes the drawn lines by the expected ones, so a wrong count has to end the
    // test here.
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::pair<QString, QColor>> expected{
        {"Started", primary}, {"2 Errors in the build", red}, {"Connection REFUSED", red}, {"Serving on 4100", primary}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].first);
        EXPECT_EQ(lines[i].color, expected[i].second) << lines[i].text.toStdString();
    }
    // The lines follow the appearance.
    Ink::setDark(false);
    settle();
    // The light colours are named outright, so a card that kept the colours of its first drawing
    // fails here.
    EXPECT_EQ(drawn(card)[1].color, SystemInk::red.resolve(Appearance::light));
    EXPECT_EQ(drawn(card)[0].color, Ink::primary.resolve(Appearance::light));
    EXPECT_TRUE(card.linesView()->isReadOnly());
    EXPECT_TRUE(card.linesView()->textInteractionFlags() & Qt::TextSelectableByMouse);

    // Copy puts the lines on the clipboard, one a line.
    card.copy();
    EXPECT_EQ(clipboard.text, QStringLiteral("Started\n2 Errors in the build\nConnection REFUSED\nServing on 4100"));
}

TEST_F(LogCardTest, WithNothingReadItShowsThePlaceholderAndCopiesNothing)
{
    start(status({{StatusFixture::company("acme", "running")}}));
    engine.on(logWords, FakeEngine::Reply::error(QStringLiteral("There is no log yet.")));
    LogCard card(*store, acme());
    card.show();
    ASSERT_TRUE(engine.waitForCalls(logWords));
    // A failed read brings no lines to wait for, so the end is told by an idle status refresh and
    // no engine process left.
    ASSERT_TRUE(waitFor([&] { return store->statusRefresh.idle() && EngineProcesses::children() == 0; }));
    settle();
    const std::vector<ShownLine> lines = drawn(card);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Nothing in the log yet."));
    EXPECT_EQ(lines[0].color, Ink::primary.color());
    // A log that cannot be read is not raised as the store's message.
    EXPECT_FALSE(store->message().has_value());

    clipboard.text = QStringLiteral("something from before");
    card.copy();
    // Copying without lines still writes once, and what it writes is empty text, so the earlier
    // text is gone.
    EXPECT_EQ(clipboard.puts, 1);
    EXPECT_EQ(clipboard.text, QString());
}

TEST_F(LogCardTest, AnEmptyLogShowsNoLines)
{
    start(status({{StatusFixture::company("acme", "running")}}));
    // A log that was read and is empty differs from one that was not read: the card shows no
    // placeholder here.
    engine.on(logWords, linesReply({}));
    LogCard card(*store, acme());
    card.show();
    ASSERT_TRUE(waitFor([&] { return store->logs.contains(QStringLiteral("acme")); }));
    settle();
    EXPECT_TRUE(drawn(card).empty());
    EXPECT_TRUE(card.shownLines().empty());
}

TEST_F(LogCardTest, ReadsEveryTwoSecondsWhileShownAndKeepsLinesWhenTheEngineFails)
{
    start(status({{StatusFixture::company("acme", "running")}}));
    const FakeEngine::Reply failure = FakeEngine::Reply::error(QStringLiteral("The log is busy."));
    engine.onCalls(logWords, {linesReply({"first read"}), failure});
    auto card = std::make_unique<LogCard>(*store, acme());
    EXPECT_FALSE(card->reading());
    EXPECT_EQ(calls(logWords), 0);
    card->show();
    EXPECT_TRUE(card->reading());
    // The first read starts as the card appears; failures after it keep the lines and the asking.
    ASSERT_TRUE(engine.waitForCalls(logWords, 1));
    QElapsedTimer between;
    between.start();
    ASSERT_TRUE(engine.waitForCalls(logWords, 3, 60000));
    // Two waits of 2 seconds lie between the first read and the third.
    EXPECT_GE(between.elapsed(), 3500);
    settle();
    ASSERT_EQ(drawn(*card).size(), 1u);
    EXPECT_EQ(drawn(*card)[0].text, QStringLiteral("first read"));

    // Hidden, it stops asking at once.
    card->hide();
    EXPECT_FALSE(card->reading());
    const int asked = calls(logWords);
    // Longer than two intervals of 2 seconds, so a timer left running would have asked again by
    // now.
    QTest::qWait(4500);
    EXPECT_EQ(calls(logWords), asked);

    // Shown again, it reads at once; gone, it asks no more.
    card->show();
    ASSERT_TRUE(engine.waitForCalls(logWords, asked + 1));
    // Destroyed while still shown, so its end has to stop the reading without a hide() before it.
    card.reset();
    const int last = calls(logWords);
    QTest::qWait(4500);
    EXPECT_EQ(calls(logWords), last);
    // The lines outlive the card.
    EXPECT_EQ(*store->logs.entry(QStringLiteral("acme")), std::vector<QString>{QStringLiteral("first read")});
}

TEST_F(LogCardTest, ShowsTheLogFileInTheFileManager)
{
    // The id climbs out of its folder. It is put in the status so that the store lists it like any
    // other company.
    QJsonObject odd = StatusFixture::company("../secrets");
    odd["name"] = "Odd";
    start(status({{StatusFixture::company("acme", "running"), odd}}));
    engine.otherwise(linesReply({}));
    // The folder is made but acme.log is not, and its path is still handed to the file manager.
    QDir().mkpath(QDir::homePath() + QStringLiteral("/Quorvane/.control/logs"));
    const QString path = QDir::homePath() + QStringLiteral("/Quorvane/.control/logs/acme.log");
    EXPECT_EQ(LogCard::logPath(QStringLiteral("acme")), path);

    LogCard card(*store, acme());
    card.showInFileManager();
    EXPECT_EQ(reveal.shown, QStringList{path});

    // An id that would name a file outside the log folder is never revealed.
    LogCard other(*store, *store->listedCompany(QStringLiteral("../secrets")));
    other.showInFileManager();
    // The list still holds the one path from acme's card, so the second request added nothing.
    EXPECT_EQ(reveal.shown, QStringList{path});
}

} // namespace
