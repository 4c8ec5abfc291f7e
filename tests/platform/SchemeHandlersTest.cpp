/*
 * Checks which desktop file is chosen to handle a URL scheme, and which schemes and URLs are
 * accepted at all. The main test is a table: each case lists files to write below a fresh root,
 * and the XDG variables are pointed at that root while the lookup runs. The last two tests need no
 * files: one checks the syntax rule for schemes, the other uses a fake with its handlers set by
 * hand.
 */
#include "FakeSchemeHandlers.h"
#include "PlatformFiles.h"
#include "XdgSchemeHandlers.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Declares the scheme itself, so it can be found without a list. The text ends with a line break
// and has a single group, so a case can append a key such as Hidden=true to it.
const QByteArray agentApp = "[Desktop Entry]\nType=Application\nName=Agent\nExec=agent %u\nMimeType=text/plain;x-scheme-handler/agent;\n";
// Has no MimeType line, so a case that expects it has to name it in a mimeapps list.
const QByteArray plainApp = "[Desktop Entry]\nType=Application\nName=Plain\nExec=plain %u\n";

// The id may be several ids separated by semicolons, in order of preference.
QByteArray defaults(const char* id)
{
    return QByteArray("[Default Applications]\nx-scheme-handler/agent=") + id + "\n";
}

// One row of the table: the files to write, the scheme to ask for and the desktop file id
// expected, with nullopt for no handler.
struct Case {
    const char* name;
    QMap<QString, QByteArray> files; // below the fixture root
    const char* scheme;
    std::optional<QString> handler;
};

TEST(XdgSchemeHandlers, FindsTheHandlerAsTheMimeAppsRulesSay)
{
    // XdgScope sets the search order that the cases rely on: config, etc, data, share1, share2.
    // Its desktop name "Test" is what makes test-mimeapps.list count as the desktop's own list,
    // ahead of mimeapps.list in the same folder. That case also names its default as "plain",
    // without the ending, and still expects plain.desktop. A file in a subfolder gets its id by
    // joining the parts with a dash, so vendor/agent.desktop becomes vendor-agent.desktop.
    const Case cases[] = {
        {"nothing installed", {}, "agent", std::nullopt},
        {"a desktop file that names the scheme", {{"share2/applications/agent.desktop", agentApp}}, "agent", "agent.desktop"},
        {"scheme without case", {{"share2/applications/agent.desktop", agentApp}}, "AGENT", "agent.desktop"},
        {"a malformed scheme", {{"share2/applications/agent.desktop", agentApp}}, "ag ent", std::nullopt},
        {"another scheme", {{"share2/applications/agent.desktop", agentApp}}, "agentx", std::nullopt},
        {"a default that is not installed falls through",
         {{"config/mimeapps.list", defaults("missing.desktop")}, {"share2/applications/agent.desktop", agentApp}}, "agent", "agent.desktop"},
        {"the user's default wins over a declaring file",
         {{"config/mimeapps.list", defaults("plain.desktop")}, {"share1/applications/plain.desktop", plainApp},
          {"share2/applications/agent.desktop", agentApp}},
         "agent", "plain.desktop"},
        {"a default in a data folder's list", {{"share2/applications/mimeapps.list", defaults("plain.desktop;agent.desktop")},
          {"share2/applications/plain.desktop", plainApp}, {"share1/applications/agent.desktop", agentApp}},
         "agent", "plain.desktop"},
        {"the desktop's own list before the plain one",
         {{"config/mimeapps.list", defaults("agent.desktop")}, {"config/test-mimeapps.list", defaults("plain")},
          {"share1/applications/plain.desktop", plainApp}, {"share1/applications/agent.desktop", agentApp}},
         "agent", "plain.desktop"},
        {"configuration folders before data folders",
         {{"etc/mimeapps.list", defaults("agent.desktop")}, {"data/applications/mimeapps.list", defaults("plain.desktop")},
          {"share1/applications/plain.desktop", plainApp}, {"share1/applications/agent.desktop", agentApp}},
         "agent", "agent.desktop"},
        {"an added association", {{"data/applications/mimeapps.list", "[Added Associations]\nx-scheme-handler/agent=plain.desktop;\n"},
          {"share1/applications/plain.desktop", plainApp}},
         "agent", "plain.desktop"},
        {"a removed association", {{"config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/agent=agent.desktop;\n"},
          {"share2/applications/agent.desktop", agentApp}},
         "agent", std::nullopt},
        {"a hidden handler", {{"share2/applications/agent.desktop", agentApp + "Hidden=true\n"}}, "agent", std::nullopt},
        {"a handler whose program is gone", {{"share2/applications/agent.desktop", agentApp + "TryExec=/nonexistent/agent\n"}},
         "agent", std::nullopt},
        {"a handler that is no application", {{"share2/applications/agent.desktop", "[Desktop Entry]\nType=Link\nMimeType=x-scheme-handler/agent;\n"}},
         "agent", std::nullopt},
        {"a user's file without the type hides the system's",
         {{"data/applications/agent.desktop", plainApp}, {"share2/applications/agent.desktop", agentApp}}, "agent", std::nullopt},
        {"an id from a subfolder", {{"share2/applications/vendor/agent.desktop", agentApp}}, "agent", "vendor-agent.desktop"},
    };
    for (const Case& c : cases) {
        // A new root per case keeps the files of one case from answering for the next.
        const QString root = PlatformFiles::freshFolder("schemes");
        // In place before the handlers object is built and undone at the end of each round, so the
        // lookup sees this case's folders and the next case starts from the original variables.
        PlatformFiles::XdgScope xdg(root);
        for (auto it = c.files.begin(); it != c.files.end(); ++it)
            PlatformFiles::write(root + "/" + it.key(), it.value());
        // Built here, after the files are written, so the lookup finds them whether it reads them
        // on construction or on request. The case name tells failures apart.
        EXPECT_EQ(XdgSchemeHandlers().handlerFor(QString::fromUtf8(c.scheme)), c.handler) << c.name;
    }
}

TEST(SchemeHandlers, WellFormedSchemes)
{
    // A scheme begins with a letter and goes on with letters, digits, plus, minus or dot. So
    // "x-agent" passes while "-x" and "1abc" fail on their first character.
    for (const char* good : {"claude", "x-agent", "web+app", "a1.b"})
        EXPECT_TRUE(SchemeHandlers::isWellFormed(good)) << good;
    // The empty string has no first letter, and "é" is a letter but not an ASCII one.
    for (const char* bad : {"", "1abc", "-x", "a b", "a/b", "a:b", "é"})
        EXPECT_FALSE(SchemeHandlers::isWellFormed(QString::fromUtf8(bad))) << bad;
}

TEST(SchemeHandlers, CanOpenAUrlWhoseSchemeHasAHandler)
{
    FakeSchemeHandlers handlers;
    // Handlers are stored under the bare scheme, so the host, path and query of the URL play no
    // part in the answer.
    handlers.handlers.insert("claude", "claude.desktop");
    EXPECT_TRUE(handlers.canOpen(QUrl("claude://code/new?q=x")));
    EXPECT_FALSE(handlers.canOpen(QUrl("codex://x")));
    // This parses as a relative path with an empty scheme, which must count as having no handler.
    EXPECT_FALSE(handlers.canOpen(QUrl("no scheme")));
}

}
