#include "StoreTestKit.h"

#include <QGuiApplication>
#include <QWidget>

using namespace StoreTestKit;

// Its own binary: once a window was active, the application stays active for the process.
class PollWhileActive : public StoreTest {};

TEST_F(PollWhileActive, EveryTickReadsWhileTheApplicationIsActive)
{
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);

    engine.on({"status"}, statusReply({StatusFixture::company("acme")}));
    start();
    // The start task's read, then one at each 2-second tick although the last began moments ago.
    EXPECT_TRUE(engine.waitForCalls({"status"}, 3, 30000));
    EXPECT_LE(calls({"status"}), 4);
}
