#include "DesktopOpener.h"
#include "FakeOpener.h"
#include "PlatformFiles.h"
#include "ScopedCurrent.h"
#include "XdgOpener.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QStringList web = DesktopOpener::webSchemes();
const QStringList file{"file"};
const QStringList agent{"claude"};

struct GateCase {
    const char* url;
    // The caller's list decides, so the same address can pass with one list and fail with another.
    QStringList allowed;
    bool opens;
};

TEST(DesktopOpener, SchemeGate)
{
    // Schemes are compared without regard to case. A web address also needs a host, and a file
    // address may name no host or localhost but no other machine. An empty list lets nothing
    // through.
    const GateCase cases[] = {
        {"https://studio.example.com/a?b=c", web, true},
        {"http://127.0.0.1:4173/", web, true},
        {"HTTPS://EXAMPLE.COM/", web, true},
        {"https:///no-host", web, false},
        {"javascript:alert(1)", web, false},
        {"data:text/html,<b>x</b>", web, false},
        {"file:///etc/passwd", web, false},
        {"smb://server/share", web, false},
        {"claude://code/new?q=x", web, false},
        {"ftp://example.com/", web, false},
        {"relative/path", web, false},
        {"", web, false},
        {"file:///home/someone/Company", file, true},
        {"file://localhost/tmp", file, true},
        {"file://other.host/share", file, false},
        {"https://example.com/", file, false},
        {"claude://code/new?q=x&folder=%2Ftmp", agent, true},
        {"Claude://code/new", agent, true},
        {"https://example.com/", agent, false},
        {"file:///tmp", agent, false},
        {"https://example.com/", {}, false},
    };
    for (const GateCase& c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(DesktopOpener::allows(url, c.allowed), c.opens) << c.url << " with " << c.allowed.join(',').toStdString();

        // A new opener for each row lets the count be exactly one or zero.
        FakeOpener opener;
        EXPECT_EQ(opener.open(url, c.allowed), c.opens) << c.url;
        EXPECT_EQ(opener.opened.size(), c.opens ? 1 : 0) << c.url;
    }
}

TEST(DesktopOpener, ParsesOnlyAbsoluteWellFormedAddresses)
{
    EXPECT_EQ(DesktopOpener::parseAddress("https://studio.example.com/x?y=1"), QUrl("https://studio.example.com/x?y=1"));
    EXPECT_EQ(DesktopOpener::parseAddress("claude://code/new"), QUrl("claude://code/new"));
    // Both an address without a scheme and one that is malformed, such as a blank in the host,
    // give no value.
    for (const char* bad : {"", "studio.example.com", "/just/a/path", "https://exa mple.com/", "https://[broken/"})
        EXPECT_FALSE(DesktopOpener::parseAddress(QString::fromUtf8(bad))) << bad;
}

TEST(DesktopOpener, LocalPathsMustBeAbsoluteAndExist)
{
    FakeOpener opener;
    const QString folder = PlatformFiles::freshFolder("My Company é");
    EXPECT_FALSE(opener.openLocalPath("relative/folder"));
    EXPECT_FALSE(opener.openLocalPath(folder + "/missing"));
    // The path is cleaned before it is handed on, so the trailing "/./" is gone from the address
    // recorded below.
    EXPECT_TRUE(opener.openLocalPath(folder + "/./"));
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(folder));
}

TEST(DesktopOpener, CurrentIsTheStandInWhileItIsInUse)
{
    FakeOpener opener;
    {
        ScopedCurrent<DesktopOpener> use(&opener);
        EXPECT_EQ(&DesktopOpener::current(), &opener);
        DesktopOpener::current().open(QUrl("https://example.com/"), web);
    }
    EXPECT_NE(&DesktopOpener::current(), &opener);
    EXPECT_EQ(opener.opened.size(), 1);
}

TEST(XdgOpener, HandsTheAddressToTheFirstToolFoundAsOneArgument)
{
    const QString root = PlatformFiles::freshFolder("opener");
    const QString tool = root + "/bin/opener";
    PlatformFiles::writeStandIn(tool, root + "/log");
    // The first tool does not exist, so the second is taken, and its own argument "open" comes
    // before the address.
    XdgOpener opener({{root + "/bin/not-here", {}}, {tool, {"open"}}});

    const QUrl address("https://studio.example.com/a b?x=1&y=two words");
    ASSERT_TRUE(opener.open(address, DesktopOpener::webSchemes()));
    const auto runs = PlatformFiles::runs(root + "/log");
    ASSERT_EQ(runs.size(), 1);
    // The blanks are percent-encoded, while ? and & stay as they are because no shell reads them.
    EXPECT_EQ(runs[0].args, (QStringList{"open", "https://studio.example.com/a%20b?x=1&y=two%20words"}));
}

TEST(XdgOpener, GivesALocalFileAsItsPlainPath)
{
    const QString root = PlatformFiles::freshFolder("opener-file");
    const QString tool = root + "/bin/xdg-open";
    PlatformFiles::writeStandIn(tool, root + "/log");
    const QString folder = PlatformFiles::freshFolder("Folder with 'quote' & $(space)");
    XdgOpener opener({{tool, {}}});

    ASSERT_TRUE(opener.openLocalPath(folder));
    const auto runs = PlatformFiles::runs(root + "/log");
    ASSERT_EQ(runs.size(), 1);
    // The tool gets the path itself and not a file address, with quotes and dollar sign untouched.
    EXPECT_EQ(runs[0].args, QStringList{folder});
}

TEST(XdgOpener, RefusedAddressStartsNothing)
{
    const QString root = PlatformFiles::freshFolder("opener-refused");
    const QString tool = root + "/bin/xdg-open";
    PlatformFiles::writeStandIn(tool, root + "/log");
    XdgOpener opener({{tool, {}}});

    EXPECT_FALSE(opener.open(QUrl("file:///etc/passwd"), DesktopOpener::webSchemes()));
    // A program that was started after all would show up in this log, so the check allows it a
    // little time.
    EXPECT_TRUE(PlatformFiles::runs(root + "/log", 1, 300).isEmpty());
}

}
