#include "DesktopFiles.h"
#include "FakeTerminal.h"
#include "PlatformFiles.h"
#include "ProgramPath.h"
#include "ScopedCurrent.h"
#include "XdgApps.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The extra text lands in the same group after Exec, so it must be made of whole lines, each with
// its line feed.
QByteArray app(const QString& exec, const QByteArray& more = {})
{
    return "[Desktop Entry]\nType=Application\nName=App\nExec=" + exec.toUtf8() + "\n" + more;
}

class DesktopAppsTest : public ::testing::Test {
protected:
    QString root = PlatformFiles::freshFolder("apps");
    // Must stay below root, since members are built in the order of their declaration and this one
    // uses the path.
    PlatformFiles::XdgScope xdg{root};

    void put(const QString& relative, const QByteArray& content) { PlatformFiles::write(root + "/" + relative, content); }
};

TEST_F(DesktopAppsTest, FindsApplicationsByDesktopFileId)
{
    // The same id stands in two folders, and the one under data wins over share1.
    put("data/applications/org.example.Shadowed.desktop", app("mine"));
    put("share1/applications/org.example.Shadowed.desktop", app("system"));
    // Folders below applications become part of the id, joined by dashes:
    // vendor/tools/org.example.Deep.desktop is found as vendor-tools-org.example.Deep.desktop, and
    // not by its bare name or its path.
    put("share1/applications/vendor/tools/org.example.Deep.desktop", app("deep"));
    put("share2/applications/org.example.Codex.desktop", app("codex %f"));
    put("share2/applications/org.example.Hidden.desktop", app("hidden", "Hidden=true\n"));
    put("share2/applications/org.example.Link.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.com/\n");
    put("share2/applications/org.example.Gone.desktop", app("gone", "TryExec=/nonexistent/gone\n"));
    // A bare name in TryExec is looked up on the program path, while the missing absolute path
    // above hides its entry.
    put("share2/applications/org.example.Here.desktop", app("sh", "TryExec=sh\n"));

    XdgApps apps;
    struct Case {
        const char* id;
        std::optional<QString> file;
    };
    const Case cases[] = {
        {"org.example.Codex.desktop", root + "/share2/applications/org.example.Codex.desktop"},
        {"org.example.Codex", root + "/share2/applications/org.example.Codex.desktop"},
        {"org.example.Shadowed.desktop", root + "/data/applications/org.example.Shadowed.desktop"},
        {"vendor-tools-org.example.Deep.desktop", root + "/share1/applications/vendor/tools/org.example.Deep.desktop"},
        {"org.example.Here", root + "/share2/applications/org.example.Here.desktop"},
        {"org.example.Deep.desktop", std::nullopt},
        {"org.example.Hidden.desktop", std::nullopt},
        {"org.example.Link.desktop", std::nullopt},
        {"org.example.Gone.desktop", std::nullopt},
        {"org.example.Missing.desktop", std::nullopt},
        {"../share2/applications/org.example.Codex.desktop", std::nullopt},
        {"vendor/tools/org.example.Deep.desktop", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apps.find(QString::fromUtf8(c.id)), c.file) << c.id;

    // The id names the file even where the file is no application to start.
    EXPECT_EQ(DesktopFiles::find("org.example.Link"), root + "/share2/applications/org.example.Link.desktop");
}

TEST_F(DesktopAppsTest, StartsFromTheExecLineWithoutAShell)
{
    // The blank in the program's name works only because the Exec line below puts it in quotes.
    const QString program = root + "/bin/codex app";
    PlatformFiles::writeStandIn(program, root + "/log");
    const QString workFolder = PlatformFiles::freshFolder("work");
    put("share2/applications/org.example.Codex.desktop", app("\"" + program + "\" --folder %f", "Path=" + workFolder.toUtf8() + "\n"));
    // A shell would run the touch in this name and leave a file called pwned in the working
    // folder, which is looked for below.
    const QString folder = PlatformFiles::freshFolder("Company 'a' ; $(touch pwned) &");

    // With both tools left empty, XdgApps has to start the Exec line itself.
    XdgApps apps(XdgApps::Tools{"", ""});
    ASSERT_TRUE(apps.launch("org.example.Codex", {QUrl::fromLocalFile(folder)}));
    const auto runs = PlatformFiles::runs(root + "/log");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].args, (QStringList{"--folder", folder}));
    EXPECT_EQ(runs[0].cwd, workFolder);
    EXPECT_FALSE(QFileInfo::exists(workFolder + "/pwned"));

    EXPECT_FALSE(apps.launch("org.example.Missing", {QUrl::fromLocalFile(folder)}));
    // A relative address names no file to hand over, so the launch is refused although the entry
    // exists.
    EXPECT_FALSE(apps.launch("org.example.Codex", {QUrl("relative/path")}));
}

TEST_F(DesktopAppsTest, RunsATerminalEntryInTheTerminal)
{
    put("share2/applications/org.example.Tui.desktop", app("tui --dir %f", "Terminal=true\n"));
    FakeTerminal terminal;
    ScopedCurrent<TerminalRunner> use(&terminal);

    XdgApps apps(XdgApps::Tools{"", ""});
    ASSERT_TRUE(apps.launch("org.example.Tui", {QUrl::fromLocalFile("/srv/x")}));
    ASSERT_EQ(terminal.runs.size(), 1);
    // The entry has no Path, so the terminal opens in the home folder; /srv/x is only an argument.
    EXPECT_EQ(terminal.runs[0].folder, QDir::homePath());
    EXPECT_EQ(terminal.runs[0].command, (QStringList{"tui", "--dir", "/srv/x"}));
}

TEST_F(DesktopAppsTest, StartsThroughGioLaunchWhenGioIsHere)
{
    // The default tools are used below, so the test means something only where gio can be found.
    if (ProgramPath::find("gio").isEmpty())
        GTEST_SKIP() << "gio is not installed here";
    const QString program = root + "/bin/codex";
    PlatformFiles::writeStandIn(program, root + "/log");
    put("share2/applications/org.example.Codex.desktop", app(program + " %F"));
    const QString folder = PlatformFiles::freshFolder("Company with space");

    XdgApps apps;
    ASSERT_TRUE(apps.launch("org.example.Codex.desktop", {QUrl::fromLocalFile(folder)}));
    const auto runs = PlatformFiles::runs(root + "/log");
    ASSERT_EQ(runs.size(), 1);
    // The blank in the folder's name must not split it: %F yields one argument for one file.
    EXPECT_EQ(runs[0].args, QStringList{folder});
}

}
