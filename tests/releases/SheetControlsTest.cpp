/*
 * Tests the small widgets that sheets are made of, with no engine or store behind them. Layout is
 * checked through geometry after the events are processed, and colours by painting a widget into
 * an image over a known ground and comparing pixels within a tolerance. The fixture sets the dark
 * inks before and after each test, because that setting is static and would carry over to the next
 * one.
 */
#include "Capsule6.h"
#include "Ink.h"
#include "NoteBox.h"
#include "QuietLink.h"
#include "RunSteps.h"
#include "SheetCard.h"
#include "SheetText.h"
#include "StepLine.h"
#include "WaitLine.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Compares red, green and blue each on its own and ignores alpha. With the tolerance of 6, channel
// values 100 and 106 match and 100 and 107 do not.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The size has to be settled before the image is made, as the image takes it over.
QImage shot(QWidget& w, const QColor& ground)
{
    w.ensurePolished();
    w.adjustSize();
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    // DrawChildren without DrawWindowBackground leaves the ground visible wherever the widget
    // paints nothing, so a test can tell an unfilled area from a filled one.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class SheetPieces : public ::testing::Test {
protected:
    void SetUp() override { Ink::setDark(true); }
    void TearDown() override { Ink::setDark(true); }
};

// Comes without a parent. The mapTo calls in the card test work only once the card has become its
// ancestor.
QWidget* block(int height)
{
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

} // namespace

TEST_F(SheetPieces, CardPlacesItsTextOnlyWhenGivenAndItsButtonsAtTheTrailingEdge)
{
    auto* content = block(30);
    auto* row = new ButtonRow;
    auto* done = row->add(new Capsule6("Done", Capsule6::Kind::solid()));
    SheetCard bare("Get Live's state", std::nullopt, content, row);
    bare.resize(bare.sizeHint());
    bare.show();
    // Lets pending layout work finish, since the positions read below are not final before that.
    QApplication::processEvents();

    EXPECT_EQ(bare.width(), 384);
    EXPECT_FALSE(bare.text().has_value());
    // Nothing stands between the title and the content when there is no text.
    const QWidget* title = bare.findChildren<SheetText*>().front();
    // QRect's bottom() is the last row inside the rectangle, so one is added to get the first row
    // below the title. The same holds for right() and bottom() of the button.
    EXPECT_EQ(content->geometry().top(), title->geometry().bottom() + 1);
    // The single button ends 26 points in from the card's right edge, 20 above the bottom.
    const QRect button(done->mapTo(&bare, QPoint(0, 0)), done->size());
    EXPECT_EQ(button.right() + 1, 384 - 26);
    EXPECT_EQ(button.bottom() + 1, bare.height() - 20);

    auto* content2 = block(30);
    SheetCard told("Get Live's state", QString("What Live has now comes to this computer. Your work here stays."),
                   content2, nullptr);
    told.resize(told.sizeHint());
    told.show();
    QApplication::processEvents();
    EXPECT_EQ(told.text(), QString("What Live has now comes to this computer. Your work here stays."));
    // Both contents are 30 high under the same title, so the text alone has to push the second one
    // down by more than 10 pixels.
    EXPECT_GT(content2->mapTo(&told, QPoint(0, 0)).y(), content->mapTo(&bare, QPoint(0, 0)).y() + 10);
    // A long title wraps: the card grows instead of cutting it.
    const int before = told.sizeHint().height();
    told.setTitle("Update a company with a rather long name to 2.14.0, which needs two lines at least");
    EXPECT_GT(told.sizeHint().height(), before);
}

TEST_F(SheetPieces, EscapeClicksTheQuietButtonOnlyWhileItShows)
{
    auto* row = new ButtonRow;
    auto* cancel = row->add(new Capsule6("Cancel"));
    auto* stop = row->add(new Capsule6("Stop"));
    stop->hide();
    SheetCard card("Take back the last publish", std::nullopt, nullptr, row);
    // Escape is bound to this one button, not to whichever button happens to be visible.
    card.setEscapeButton(cancel);
    QSignalSpy clicks(cancel, &QAbstractButton::clicked);
    card.show();
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card));

    QTest::keyClick(&card, Qt::Key_Escape);
    EXPECT_EQ(clicks.count(), 1);

    // Swaps the buttons as a run would. Escape must now neither click the hidden Cancel nor close
    // the card, as a plain dialog would on that key.
    cancel->hide();
    stop->show();
    QTest::keyClick(&card, Qt::Key_Escape);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(row->shown(), std::vector<QWidget*>{stop});
}

TEST_F(SheetPieces, NoteBoxReadsItsLeadInAndTakesTheSameRoomRaisedOrNot)
{
    NoteBox plain(std::nullopt, "Get Live's state first, then publish yours.", false);
    NoteBox lead(QString("Live is newer."), "Get Live's state first, then publish yours.", false);
    // The lead-in and the text are joined with one space; without a lead-in no space is left at
    // the front.
    EXPECT_EQ(plain.shownText(), "Get Live's state first, then publish yours.");
    EXPECT_EQ(lead.shownText(), "Live is newer. Get Live's state first, then publish yours.");

    // Text that looks like markup is shown as it is.
    NoteBox markup(std::nullopt, "<b>not bold</b> & more", true);
    markup.setFixedWidth(332);
    EXPECT_EQ(markup.shownText(), "<b>not bold</b> & more");
    // The label holds the escaped form, as it displays rich text, while shownText() returns the
    // characters a user sees.
    EXPECT_TRUE(markup.findChild<QLabel*>()->text().contains("&lt;b&gt;not bold&lt;/b&gt; &amp; more"));

    NoteBox raised(std::nullopt, "After the update, the way back to 1.4.0 is in the More menu.", true);
    NoteBox flat(std::nullopt, "After the update, the way back to 1.4.0 is in the More menu.", false);
    // Text and width are the same for both, so a difference in size could come only from the
    // raised flag.
    raised.setFixedWidth(332);
    flat.setFixedWidth(332);
    const QColor ground = Ink::block.color();
    const QImage r = shot(raised, ground);
    const QImage f = shot(flat, ground);
    EXPECT_EQ(r.size(), f.size());
    // Raised: the fill inside, no border at the edge's middle. Flat: the ground inside, a hairline.
    EXPECT_TRUE(near(r.pixelColor(4, r.height() / 2), Ink::raised.color(), 3));
    EXPECT_TRUE(near(r.pixelColor(0, r.height() / 2), Ink::raised.color(), 3));
    EXPECT_TRUE(near(f.pixelColor(4, f.height() / 2), ground, 3));
    EXPECT_TRUE(near(f.pixelColor(0, f.height() / 2), Ink::blockLine.color(), 3));
}

TEST_F(SheetPieces, StepLineMarksAndColoursEachStateWord)
{
    struct Case {
        const char* state;
        const char* symbol;
        InkPair ink;
    };
    // State words are matched exactly. "Done" with a capital is unknown, just like "queued": it
    // has no symbol and its line takes the primary ink.
    const Case cases[] = {
        {"done", "checkmark.circle.fill", Ink::primary},
        {"skipped", "checkmark.circle.fill", Ink::primary},
        {"red", "xmark.circle.fill", Ink::red},
        {"running", "circle.lefthalf.filled", Ink::trial},
        {"waiting", "", Ink::secondary},
        {"queued", "", Ink::primary},
        {"Done", "", Ink::primary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        StepLine line(c.state, "Checks on this computer");
        EXPECT_EQ(StepLine::markSymbol(c.state), QString(c.symbol));
        EXPECT_EQ(StepLine::lineInk(c.state), c.ink);
        EXPECT_EQ(line.line(), "Checks on this computer");
    }

    // What a user sees of the marks: the green disc of "skipped" as of "done", the tertiary ring
    // of an unknown word with nothing inside.
    const auto markShot = [](const char* state) {
        StepLine line(state, "Backup of Live");
        line.setFixedWidth(300);
        line.adjustSize();
        QImage image(line.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Ink::block.color());
        line.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QWidget* mark = line.markView();
        // Cuts the mark out of the whole line, so that pixels of the text cannot add to the counts
        // below.
        return image.copy(QRect(mark->pos(), mark->size()));
    };
    const QImage skipped = markShot("skipped");
    // near() gives a bool, which adds 0 or 1, so this counts the pixels close to green. The wide
    // tolerance of 30 lets in some of the softened edge pixels.
    int green = 0;
    for (int y = 0; y < skipped.height(); ++y)
        for (int x = 0; x < skipped.width(); ++x)
            green += near(skipped.pixelColor(x, y), Ink::green.color(), 30);
    EXPECT_GT(green, 40);
    const QImage other = markShot("queued");
    // The ring fills the lowest 16 by 16 pixels of the mark at its left edge; in a mark 20 high it
    // would start at row 4.
    const QRect ring = QRect(QPoint(0, other.height() - 16), QSize(16, 16));
    // The ground has to show through at the centre, which tells a ring from a disc.
    EXPECT_TRUE(near(other.pixelColor(ring.center()), Ink::block.color(), 3));
    int faint = 0;
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x)
            faint += near(other.pixelColor(x, y), Ink::tertiary.color(), 30);
    EXPECT_GT(faint, 10);
}

TEST_F(SheetPieces, RunStepsShowsNothingEmptyAndKeepsRowsByStepId)
{
    RunSteps steps;
    EXPECT_TRUE(steps.rows().empty());
    // Without steps it takes no height, so it leaves no gap in a sheet whose run has not begun.
    EXPECT_EQ(steps.sizeHint().height(), 0);

    steps.setSteps({{"check", "running", "Checks on this computer"}, {"commit", "waiting", "Saving open work"}});
    ASSERT_EQ(steps.rows().size(), 2u);
    StepLine* first = steps.rows()[0];
    // The ids "check" and "commit" come again with new states, and "live" is added at the end.
    steps.setSteps({{"check", "done", "Checks passed"}, {"commit", "running", "Saving open work"},
                    {"live", "waiting", "Backup of Live"}});
    ASSERT_EQ(steps.rows().size(), 3u);
    // Compares pointers: the row of a known id has to be the same widget, updated in place, not a
    // new one with equal text.
    EXPECT_EQ(steps.rows()[0], first);
    EXPECT_EQ(first->state(), "done");
    EXPECT_EQ(first->line(), "Checks passed");
    EXPECT_EQ(steps.rows()[2]->line(), "Backup of Live");
}

TEST_F(SheetPieces, QuietLinkAndWaitLineShowTheirText)
{
    QuietLink link("Show the log");
    QSignalSpy clicks(&link, &QAbstractButton::clicked);
    link.resize(link.sizeHint());
    // A click close to the corner, where hardly any letter reaches, shows that the whole area of
    // the link takes it.
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks.count(), 1);
    const QImage image = shot(link, Ink::block.color());
    int underline = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = image.height() / 2; y < image.height(); ++y)
            underline += near(image.pixelColor(x, y), Ink::tertiary.color(), 8);
    // Only the lower half is counted. A line under the text yields about one pixel for each column
    // it spans, so more than half the width is asked for; a few stray edge pixels would not reach
    // that.
    EXPECT_GT(underline, image.width() / 2);

    WaitLine wait("Reading the device access…");
    EXPECT_EQ(wait.text(), "Reading the device access…");
}
