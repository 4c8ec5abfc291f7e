#include "FakeTerminal.h"
#include "PlatformFiles.h"
#include "ScopedCurrent.h"
#include "TerminalEmulator.h"

#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

class TerminalEmulatorTest : public ::testing::Test {
protected:
    QString root = PlatformFiles::freshFolder("terminal");
    // QSettings outlives a test, so a chosen terminal left behind would redirect the next one. The
    // destructor also runs when an ASSERT ends the test early.
    ~TerminalEmulatorTest() override { QSettings().remove(TerminalEmulator::settingKey); }
};

TEST_F(TerminalEmulatorTest, RunsTheCommandInTheFolderAsSeparateWords)
{
    const QString terminal = root + "/bin/x-terminal-emulator";
    PlatformFiles::writeStandIn(terminal, root + "/log");
    // If a shell ever parsed this name, the $(touch pwned) part would run and leave a file, which
    // the last expectation looks for.
    const QString folder = PlatformFiles::freshFolder("Company 'quoted' ; $(touch pwned) && \"x\"");

    TerminalEmulator emulator(terminal);
    ASSERT_TRUE(emulator.run(folder, {"codex", "--a b", "c;d"}));
    const auto runs = PlatformFiles::runs(root + "/log");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].cwd, folder);
    EXPECT_EQ(runs[0].args, (QStringList{"-e", "codex", "--a b", "c;d"}));
    EXPECT_FALSE(QFileInfo::exists(folder + "/pwned"));
}

TEST_F(TerminalEmulatorTest, TheSettingNamesTheTerminal)
{
    const QString chosen = root + "/chosen/gnome-terminal";
    PlatformFiles::writeStandIn(chosen, root + "/log");
    QSettings().setValue(TerminalEmulator::settingKey, chosen);

    // The fallback does not exist, so a successful run can only have come from the setting.
    TerminalEmulator emulator(root + "/bin/not-here");
    const QString folder = PlatformFiles::freshFolder("work");
    ASSERT_TRUE(emulator.run(folder, {"codex"}));
    const auto runs = PlatformFiles::runs(root + "/log");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].args, (QStringList{"--", "codex"}));
    EXPECT_EQ(runs[0].cwd, folder);
}

TEST_F(TerminalEmulatorTest, ASettingThatNamesNoProgramFallsBack)
{
    const QString fallback = root + "/bin/x-terminal-emulator";
    PlatformFiles::writeStandIn(fallback, root + "/log");
    QSettings().setValue(TerminalEmulator::settingKey, root + "/nowhere/kitty");

    const auto launch = TerminalEmulator(fallback).launchFor(root, {"codex"});
    ASSERT_TRUE(launch);
    // The "-e" below must belong to the fallback: kitty, named by the setting, takes no words
    // before the command.
    EXPECT_EQ(launch->program, fallback);
    EXPECT_EQ(launch->arguments, (QStringList{"-e", "codex"}));

    // The broken setting is still stored here, so both candidates are missing; the next check
    // repeats this with no setting at all.
    EXPECT_FALSE(TerminalEmulator(root + "/bin/none").launchFor(root, {"codex"}));
    QSettings().remove(TerminalEmulator::settingKey);
    EXPECT_FALSE(TerminalEmulator(root + "/bin/none").run(root, {"codex"}));
}

TEST_F(TerminalEmulatorTest, WordsBeforeTheCommandByTerminal)
{
    const QList<QPair<QString, QStringList>> cases{
        {"/usr/bin/xterm", {"-e"}},
        {"konsole", {"-e"}},
        {"/usr/bin/gnome-terminal", {"--"}},
        {"xfce4-terminal", {"-x"}},
        {"mate-terminal", {"-x"}},
        {"kitty", {}},
        {"wezterm", {"start", "--"}},
    };
    for (const auto& [terminal, words] : cases)
        EXPECT_EQ(TerminalEmulator::runWords(terminal), words) << terminal.toStdString();
}

TEST(TerminalRunner, RefusesWhatCannotBeRunSafely)
{
    FakeTerminal terminal;
    const QString folder = PlatformFiles::freshFolder("refusals");
    EXPECT_FALSE(terminal.run("relative/folder", {"codex"}));
    EXPECT_FALSE(terminal.run(folder + "/missing", {"codex"}));
    PlatformFiles::write(folder + "/a-file", "x");
    EXPECT_FALSE(terminal.run(folder + "/a-file", {"codex"}));
    EXPECT_FALSE(terminal.run(folder, {}));
    EXPECT_FALSE(terminal.run(folder, {""}));
    // A first word starting with a dash could be taken by the terminal as its own option.
    EXPECT_FALSE(terminal.run(folder, {"--option", "x"}));
    EXPECT_TRUE(terminal.runs.isEmpty());

    ScopedCurrent<TerminalRunner> use(&terminal);
    // The trailing slash is accepted but dropped, so the recorded folder equals the plain path.
    EXPECT_TRUE(TerminalRunner::current().run(folder + "/", {"codex"}));
    ASSERT_EQ(terminal.runs.size(), 1);
    EXPECT_EQ(terminal.runs[0].folder, folder);
}

}
