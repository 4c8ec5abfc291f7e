/*
 * Covers the stored light or dark choice from the setting to the pixels on screen, and the
 * application icon. The stored value decides the mode, applying it sets both the ink colours and
 * the Qt palette, and a click on the menu row changes all of them together. The mode and the
 * settings are shared by the whole process, so each case sets its own starting state.
 */
#include "ShellTestKit.h"

#include "AppAppearance.h"
#include "AppIcon.h"
#include "AppearanceRow.h"
#include "LauncherWindow.h"

using namespace ShellTestKit;

namespace {

// The colour a user sees at a point of the window.
QColor seen(QWidget& window, QPoint at)
{
    return window.grab().toImage().pixelColor(at);
}

} // namespace

class Appearance_ : public ShellTest {};

TEST_F(Appearance_, IsDarkUnlessLightIsStored)
{
    struct Case {
        std::optional<QString> stored;
        bool light;
    };
    // Just the exact lower-case "light" gives the light look; "Light", an empty string and an
    // unknown word all fall back to dark.
    for (const Case& c : std::vector<Case>{{std::nullopt, false}, {"light", true}, {"dark", false}, {"Light", false},
             {"", false}, {"bright", false}}) {
        // Without this the value of the previous case would remain, and a case with nothing stored
        // would not test a missing key.
        QSettings().remove(AppAppearance::key);
        if (c.stored)
            QSettings().setValue(AppAppearance::key, *c.stored);
        EXPECT_EQ(AppAppearance::isLight(), c.light) << c.stored.value_or("(none)").toStdString();
        AppAppearance::apply();
        EXPECT_EQ(Ink::isDark(), !c.light);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), Ink::window.resolve(c.light ? Appearance::light : Appearance::dark));
    }
}

TEST_F(Appearance_, TheRowClosesTheMenuThenTurnsTheWholeApplication)
{
    engine.on({"status"}, statusReply({}));
    start();
    AppAppearance::apply();
    LauncherWindow window(*store, {});
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.content() == LauncherContent::firstOpen; }));
    const QPoint corner(3, 600);
    EXPECT_EQ(seen(window, corner).name(), QColor(0x0D, 0x0E, 0x12).name());

    int closed = 0;
    bool closedWhileDark = false;
    AppearanceRow row([&] {
        ++closed;
        // Records the mode at the moment of the callback, which shows that the menu closes before
        // the colours change.
        closedWhileDark = Ink::isDark();
    });
    EXPECT_EQ(row.text(), "Light appearance");
    row.click();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(closedWhileDark);
    EXPECT_EQ(QSettings().value(AppAppearance::key).toString(), "light");
    EXPECT_FALSE(Ink::isDark());
    // The label names the look that the next click brings, not the current one.
    EXPECT_EQ(row.text(), "Dark appearance");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Ink::window.resolve(Appearance::light));
    EXPECT_EQ(seen(window, corner).name(), QColor(0xF3, 0xF4, 0xF6).name());

    row.click();
    EXPECT_EQ(QSettings().value(AppAppearance::key).toString(), "dark");
    EXPECT_TRUE(Ink::isDark());
    EXPECT_EQ(row.text(), "Light appearance");
    EXPECT_EQ(seen(window, corner).name(), QColor(0x0D, 0x0E, 0x12).name());
}

TEST(AppIconImage, DrawsTheGlyphOnAnOpaqueGround)
{
    const QImage icon = AppIcon::image(128);
    ASSERT_FALSE(icon.isNull());
    // The corner lies outside the icon's ground and stays fully transparent.
    EXPECT_EQ(icon.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(icon.pixelColor(64, 20).alpha(), 255);
    // The lit centre of the glyph.
    EXPECT_GT(icon.pixelColor(64, 64).lightness(), 200);
    EXPECT_FALSE(AppIcon::icon().availableSizes().isEmpty());
}
