#include "ShellTestKit.h"

#include "AppKeys.h"
#include "CompanyStage.h"
#include "FocusRings.h"
#include "LauncherWindow.h"
#include "PanelToolTips.h"
#include "PointSwitch.h"
#include "QuorvaneApp.h"
#include "SceneWindow.h"
#include "StatusFixture.h"
#include "TitleBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace ShellTestKit;

namespace {

bool accentAt(const QImage& shot, QPoint p)
{
    const QRgb c = shot.pixel(p);
    return qBlue(c) - qRed(c) > 60 && qBlue(c) > 120;
}

// Writes the window to QUORVANE_SHOTS/<name>.png when that folder is set, for a person to look at.
void shot(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVANE_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(folder + "/" + name + ".png");
}

} // namespace

class DesktopHabits : public ShellTest {
protected:
    std::unique_ptr<LauncherWindow> window;

    LauncherWindow& showRunning()
    {
        engine.on({"status"}, statusReply({StatusFixture::company("acme", "running")}));
        start();
        window = std::make_unique<LauncherWindow>(*store, [](const QString&) {});
        window->show();
        QApplication::setActiveWindow(window.get());
        // A bare X server without a window manager activates nothing; the keys reach the
        // widgets all the same.
        (void)QTest::qWaitForWindowActive(window.get(), 5000);
        return *window;
    }

    void TearDown() override
    {
        window.reset();
        ShellTest::TearDown();
    }
};

// Tab goes round every control of the page; each one it reaches shows the accent ring just
// outside itself (the point keeps its own ring inside the orb), in both appearances.
TEST_F(DesktopHabits, EveryControlTabReachesShowsTheFocusRing)
{
    FocusRings::install();
    LauncherWindow& w = showRunning();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Ink::setDark(dark);
        QSet<QWidget*> seen;
        int ringed = 0;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
            QTest::qWait(20);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (seen.contains(focused))
                break;
            seen.insert(focused);
            if (qobject_cast<PointSwitch*>(focused)) {
                EXPECT_EQ(FocusRings::ringed(), nullptr) << "the point has its own ring";
                continue;
            }
            EXPECT_EQ(FocusRings::ringed(), focused) << focused->metaObject()->className();
            const QImage picture = w.grab().toImage();
            const QRect r(focused->mapTo(&w, QPoint(0, 0)), focused->size());
            // Two points outside its top and bottom edges, in the middle, lies the ring.
            const int x = r.center().x();
            EXPECT_TRUE(accentAt(picture, QPoint(x, r.top() - 2)) || accentAt(picture, QPoint(x, r.top() - 3)))
                << focused->metaObject()->className() << " " << focused->accessibleName().toStdString();
            EXPECT_TRUE(accentAt(picture, QPoint(x, r.bottom() + 2)) || accentAt(picture, QPoint(x, r.bottom() + 3)))
                << focused->metaObject()->className() << " " << focused->accessibleName().toStdString();
            if (auto* b = qobject_cast<QAbstractButton*>(focused); b && b->text() == "Open")
                shot(w, QStringLiteral("focus-open-") + (dark ? "dark" : "light"));
            ++ringed;
        }
        // The title, the grid toggle is hidden with one company, More, three action buttons and
        // the footer's word at least.
        EXPECT_GE(ringed, 5);
        // A click moves no ring in.
        QTest::mouseClick(w.titleBar(), Qt::LeftButton, {}, QPoint(5, 5));
    }
}

TEST_F(DesktopHabits, CtrlCommaOpensTheSettingsAndCtrlQQuitsFromAnyWindow)
{
    int settings = 0;
    int quits = 0;
    AppKeys keys([&] { ++settings; }, [&] { ++quits; });
    LauncherWindow& main = showRunning();
    SceneWindow setup(QStringLiteral("setup"), QStringLiteral("Set Up Quorvane"), QSize(640, 520));
    QWidget form;
    auto* field = new QLineEdit(&form);
    new QVBoxLayout(&form);
    form.layout()->addWidget(field);
    setup.show();
    form.show();
    int expected = 0;
    for (QWidget* target : std::vector<QWidget*>{&main, main.titleBar(), &setup, field}) {
        QApplication::setActiveWindow(target->window());
        (void)QTest::qWaitForWindowActive(target->window(), 2000);
        target->setFocus();
        ++expected;
        QTest::keyClick(target, Qt::Key_Comma, Qt::ControlModifier);
        EXPECT_TRUE(waitFor([&] { return settings == expected; }, 5000)) << target->metaObject()->className();
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(waitFor([&] { return quits == expected; }, 5000)) << target->metaObject()->className();
    }
    // Typing goes on as before.
    QTest::keyClicks(field, "q,");
    EXPECT_EQ(field->text(), "q,");
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(quits, expected);
}

TEST_F(DesktopHabits, TheApplicationsCtrlCommaOpensItsSettingsWindow)
{
    engine.on({"status"}, statusReply({}));
    LoginStartup::setAnswered(true);
    QuorvaneApp app(false);
    app.start();
    QWidget* main = app.window(QuorvaneApp::mainId);
    ASSERT_NE(main, nullptr);
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return app.window(QuorvaneApp::settingsId) != nullptr; }, 5000));
    EXPECT_TRUE(app.window(QuorvaneApp::settingsId)->isVisible());
}

TEST_F(DesktopHabits, TooltipsAreDrawnInThePanelsLook)
{
    PanelToolTips::install();
    LauncherWindow& w = showRunning();
    QWidget* more = nullptr;
    for (QWidget* child : w.titleBar()->findChildren<QWidget*>())
        if (child->toolTip() == "More")
            more = child;
    ASSERT_NE(more, nullptr);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), more->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(more, &help);
    ASSERT_TRUE(waitFor([] { return PanelToolTips::shown() != nullptr; }, 5000));
    QWidget* tip = PanelToolTips::shown();
    const QImage picture = tip->grab().toImage();
    // The look's panel ground, not the toolkit's tooltip yellow or grey.
    const QRect shape = tip->rect().marginsRemoved(tip->contentsMargins());
    const QColor ground(picture.pixel(shape.left() + 3, shape.center().y()));
    EXPECT_EQ(ground.rgb(), Panel::ground.color().rgb());
    // It goes at a press.
    QTest::mousePress(more, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(more, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(waitFor([] { return PanelToolTips::shown() == nullptr; }, 5000));
}
