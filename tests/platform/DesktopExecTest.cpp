/*
 * Checks how the Exec line of a desktop entry becomes argument lists. A line is first split into
 * words by the quoting rules, then its percent codes are filled from the entry and from the
 * targets to open. The result is a list of commands, since an entry that takes one file is started
 * once for each. A line that breaks the rules gives no value at all, which differs from a valid
 * but empty list.
 */
#include "DesktopEntry.h"
#include "DesktopExec.h"

#include <gtest/gtest.h>

namespace {

DesktopEntry fixture(const char* name)
{
    const auto entry = DesktopEntry::read(QStringLiteral(QUORVANE_PLATFORM_FIXTURES "/") + name);
    // Throwing fails the test that asked, where reading an empty optional would be undefined.
    if (!entry)
        throw std::runtime_error("fixture missing");
    return *entry;
}

DesktopEntry entryWithExec(const QString& exec)
{
    return *DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=App\nExec=" + exec.toUtf8() + "\n");
}

struct SplitCase {
    const char* exec;
    // No value means that the line is refused; an empty list means a valid line without words.
    std::optional<QStringList> args;
};

TEST(DesktopExec, SplitsByTheQuotingRules)
{
    // Inside double quotes a backslash is taken away only before a quote, a dollar sign, a
    // backtick or another backslash, so \n there stays as two characters. Quoted and bare parts
    // that touch form one word, and an empty pair of quotes is a word too.
    const SplitCase cases[] = {
        {"prog a b", QStringList{"prog", "a", "b"}},
        {"  prog \t a   b  ", QStringList{"prog", "a", "b"}},
        {R"("/opt/My App/bin" --x)", QStringList{"/opt/My App/bin", "--x"}},
        {R"(sh -c "echo \"hi\" \$HOME \`x\` \\ \n")", QStringList{"sh", "-c", R"(echo "hi" $HOME `x` \ \n)"}},
        {"prog 'single \"quoted\"' after", QStringList{"prog", "single \"quoted\"", "after"}},
        {R"(prog "" b)", QStringList{"prog", "", "b"}},
        {R"(prog a\ b)", QStringList{"prog", "a b"}},
        {R"(prog "joined"with'more')", QStringList{"prog", "joinedwithmore"}},
        {"", QStringList{}},
        {R"(prog "unclosed)", std::nullopt},
        {"prog 'unclosed", std::nullopt},
        {R"(prog trailing\)", std::nullopt},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(DesktopExec::split(QString::fromUtf8(c.exec)), c.args) << c.exec;
}

TEST(DesktopExec, FillsTheCodesOfAnEntryThatTakesManyFiles)
{
    const DesktopEntry editor = fixture("fixture-editor.desktop");
    // The web address between the two files is left out of the command, as this entry takes local
    // files only.
    const QList<QUrl> targets{QUrl::fromLocalFile("/home/u/My Company"), QUrl("https://example.com/x"),
                              QUrl::fromLocalFile("/tmp/two")};
    const auto lines = DesktopExec::commands(editor, targets);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1);
    EXPECT_EQ(lines->first(), (QStringList{"/opt/Fixture Apps/editor", "--name=Fixture Editor", "/home/u/My Company", "/tmp/two",
                                           "--from", editor.path(), "--icon", "fixture-editor", "--done=100%"}));

    // Without targets the file arguments vanish altogether and leave no empty argument behind.
    const auto bare = DesktopExec::commands(editor, {});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->first(), (QStringList{"/opt/Fixture Apps/editor", "--name=Fixture Editor", "--from", editor.path(), "--icon",
                                          "fixture-editor", "--done=100%"}));
}

TEST(DesktopExec, StartsAnEntryThatTakesOneFileOnceAFile)
{
    const DesktopEntry viewer = fixture("fixture-viewer.desktop");
    // Quotes, a dollar sign and a backslash in a filled-in value must come through unchanged, as
    // the line is not split again afterwards.
    const QString title = R"(A "quoted" title with $HOME and \)";
    const auto lines = DesktopExec::commands(viewer, {QUrl::fromLocalFile("/a/one"), QUrl("https://example.com/"), QUrl::fromLocalFile("/b/two")});
    ASSERT_TRUE(lines);
    // Of three targets two are local files, so there are two commands.
    EXPECT_EQ(*lines, (QList<QStringList>{{"viewer", "--open", "/a/one", "--title", title},
                                          {"viewer", "--open", "/b/two", "--title", title}}));

    // An address that is no local file cannot go to %f: the program starts without it.
    const auto remote = DesktopExec::commands(viewer, {QUrl("https://example.com/")});
    ASSERT_TRUE(remote);
    EXPECT_EQ(*remote, (QList<QStringList>{{"viewer", "--open", "--title", title}}));
}

TEST(DesktopExec, GivesAddressesToUrlCodesEncoded)
{
    // The file's \s is a blank before the line is split, so it separates words.
    const DesktopEntry browser = fixture("fixture-browser.desktop");
    const auto lines = DesktopExec::commands(browser, {QUrl("https://example.com/a b"), QUrl::fromLocalFile("/tmp/é x")});
    ASSERT_TRUE(lines);
    // A blank becomes %20, and é becomes the two bytes of its UTF-8 form, %C3%A9. A local file
    // goes out as a file address.
    EXPECT_EQ(*lines, (QList<QStringList>{{"browser", "engine", "https://example.com/a%20b"}, {"browser", "engine", "file:///tmp/%C3%A9%20x"}}));
    EXPECT_EQ(browser.list("MimeType"), (QStringList{"x-scheme-handler/https", "x-scheme-handler/fixture;odd"}));
}

TEST(DesktopExec, RefusesMalformedLines)
{
    // In order: an unknown code, list codes and the icon code glued to other text, a percent sign
    // with nothing after it, an open quote, a line that has no program before its file, and an
    // empty line.
    for (const char* exec : {"prog %x", "prog --file=%F", "prog a%U", "prog --icon=%i", "prog 100%", "\"unclosed", "%f", ""})
        EXPECT_FALSE(DesktopExec::commands(entryWithExec(QString::fromUtf8(exec)), {QUrl::fromLocalFile("/tmp/x")})) << exec;
    EXPECT_FALSE(DesktopExec::commands(*DesktopEntry::parse("[Desktop Entry]\nType=Application\n"), {}));
}

TEST(DesktopExec, ALiteralPercentIsNoCode)
{
    const auto lines = DesktopExec::commands(entryWithExec("prog --pattern=%%f"), {QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b")});
    ASSERT_TRUE(lines);
    // The doubled sign turns into one percent sign and the f after it stays plain text. With no
    // file code left, two files still give a single command.
    EXPECT_EQ(*lines, (QList<QStringList>{{"prog", "--pattern=%f"}}));
}

TEST(DesktopExec, DropsDeprecatedCodesAndEmptyLoneCodes)
{
    // With no targets, %d, %N, %U and %f each stand alone and disappear. In -x%v only the code
    // goes, so -x remains.
    const auto lines = DesktopExec::commands(entryWithExec("prog %d %N -x%v %U %f"), {});
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (QList<QStringList>{{"prog", "-x"}}));
}

}
