// Where Node.js and the engine are found, and the PATH the engine gets.
#include "EngineLocation.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two empty temporary folders take the place of the resources and the home folder, so the search
// finds there only what a test has put in. The well-known system places cannot be replaced in this
// way; tests that need them empty ask wellKnownNodeHere and skip.
class NodeSearch : public ::testing::Test {
protected:
    QTemporaryDir resources;
    QTemporaryDir home;

    // An empty or executable file at `relative` under `root`.
    static QString file(const QString& root, const QString& relative, bool executable)
    {
        const QString path = root + "/" + relative;
        // Opening a file for writing does not create its folder, so the folder has to come first.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n");
        f.close();
        // Sets the permissions outright, so whether the file is executable depends on the argument
        // alone.
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        f.setPermissions(p);
        return path;
    }

    // Opening for writing empties the file, so a test can call this repeatedly and each text
    // replaces the one before. The file is closed on return, before the search reads it.
    void defaults(const QByteArray& json)
    {
        QDir().mkpath(resources.path() + "/engine");
        QFile f(resources.path() + "/engine/defaults.json");
        f.open(QIODevice::WriteOnly);
        f.write(json);
    }

    // The default environment is empty, not the launcher's own, so a QUORVANE_NODE set on this
    // machine has no effect on the search.
    QString find(const QProcessEnvironment& env = QProcessEnvironment())
    {
        return EngineLocation::findNode(resources.path(), env, home.path());
    }

    // This machine may have a Node.js at one of the well-known system places.
    static bool wellKnownNodeHere()
    {
        for (const char* p : {"/opt/homebrew/bin/node", "/usr/local/bin/node"})
            if (QFileInfo(p).isExecutable())
                return true;
        return false;
    }
};

} // namespace

TEST_F(NodeSearch, QuorvaneNodeWinsUncheckedAndUnchanged)
{
    // A usable Node.js in the resources is passed over, and the value comes back as written: not
    // looked up, not made absolute, with its ".." left in.
    file(resources.path(), "node/bin/node", true);
    QProcessEnvironment env;
    env.insert("QUORVANE_NODE", "relative/../not-there");
    EXPECT_EQ(find(env), "relative/../not-there");
}

TEST_F(NodeSearch, TheResourcesNodeComesNextWhenExecutable)
{
    // Both candidates are executable, so only the order of the search decides between them.
    const QString bundled = file(resources.path(), "node/bin/node", true);
    defaults("{\"node\":\"" + file(home.path(), "other/node", true).toUtf8() + "\"}");
    EXPECT_EQ(find(), bundled);
}

TEST_F(NodeSearch, ThenTheDefaultsFilesNodeWhenItIsAnExecutableFile)
{
    // The file in the resources exists but cannot be executed, so the search goes on. The unknown
    // key "other" does no harm.
    file(resources.path(), "node/bin/node", false);
    const QString named = file(home.path(), "tools/node", true);
    defaults("{\"node\":\"" + named.toUtf8() + "\",\"other\":1}");
    EXPECT_EQ(find(), named);
}

TEST_F(NodeSearch, AnUnusableDefaultsFileFallsThroughInSilence)
{
    if (wellKnownNodeHere())
        GTEST_SKIP() << "a Node.js at a well-known place would be found first";
    // Gives the search a place to land: finding this one shows that it went on after the defaults
    // file and did not stop or fail there.
    const QString local = file(home.path(), ".local/bin/node", true);
    const QString notExecutable = file(home.path(), "tools/node", false);
    const QByteArray cases[] = {
        "{\"node\":42}",
        "{\"node\":\"" + notExecutable.toUtf8() + "\"}",
        "{\"node\":\"" + home.path().toUtf8() + "\"}", // a folder
        "[\"/usr/bin/node\"]",
        "{\"node\":",
        "",
        "{}",
    };
    for (const QByteArray& json : cases) {
        defaults(json);
        EXPECT_EQ(find(), local) << json.toStdString();
    }
}

TEST_F(NodeSearch, WithNothingFoundTheSystemsEnvIsStarted)
{
    if (wellKnownNodeHere())
        GTEST_SKIP() << "a Node.js at a well-known place would be found first";
    // A file that cannot be executed does not count here either, which leaves only env.
    file(home.path(), ".local/bin/node", false);
    EXPECT_EQ(find(), "/usr/bin/env");
    // env finds programs through PATH, so the PATH it is given matters. It starts with env's own
    // folder, as it would with the folder of any other program found.
    const QProcessEnvironment env = EngineLocation::environmentFor("/usr/bin/env", QProcessEnvironment(), home.path());
    EXPECT_TRUE(env.value("PATH").startsWith("/usr/bin:"));
}

TEST(EnginePath, NinePartsInOrderEndingWithTheLaunchersOwn)
{
    QProcessEnvironment launcher;
    launcher.insert("PATH", "/custom/bin:/more");
    launcher.insert("LANG", "C.UTF-8");
    // The folder of the chosen Node.js, seven fixed folders and the launcher's PATH make nine
    // parts. The last is added whole, so its two folders count as one part.
    const QProcessEnvironment env = EngineLocation::environmentFor("/opt/node-20/bin/node", launcher, "/home/ada");
    EXPECT_EQ(env.value("PATH"),
        "/opt/node-20/bin:/opt/homebrew/bin:/usr/local/bin:/home/ada/.local/bin:/usr/bin:/bin:/usr/sbin:/sbin:"
        "/custom/bin:/more");
    EXPECT_EQ(env.value("LANG"), "C.UTF-8");
}

TEST(EnginePath, ALauncherWithoutPathHandsOnAPathEndingInAColon)
{
    const QProcessEnvironment env = EngineLocation::environmentFor("/usr/bin/env", QProcessEnvironment(), "/home/ada");
    const QString path = env.value("PATH");
    EXPECT_TRUE(path.endsWith("/sbin:")) << path.toStdString();
    // The missing launcher PATH still counts as an empty ninth part after the last colon. Repeats
    // are kept: /usr/bin stands first as env's folder and again among the fixed ones.
    EXPECT_EQ(path.split(':').size(), 9);
    EXPECT_TRUE(path.startsWith("/usr/bin:/opt/homebrew/bin:"));
}

TEST(EngineResources, BesideTheExecutablesBinFolderOrTheRoot)
{
    QTemporaryDir tree;
    QDir().mkpath(tree.path() + "/bin");
    // With no share/quorvane next to bin the answer is the root; once that folder exists, the same
    // call gives its path.
    EXPECT_EQ(EngineLocation::resourcesBeside(tree.path() + "/bin"), "/");
    QDir().mkpath(tree.path() + "/share/quorvane");
    EXPECT_EQ(EngineLocation::resourcesBeside(tree.path() + "/bin"), tree.path() + "/share/quorvane");
    EXPECT_EQ(EngineLocation::resourcesBeside(""), "/");

    // The test binary itself sits in the build tree's bin/.
    const QString expected = EngineLocation::resourcesBeside(QCoreApplication::applicationDirPath());
    EXPECT_EQ(EngineLocation::resources(), expected);
}

TEST(EngineResources, TheScriptIsQuorvaneEngineOrTheResourcesEngine)
{
    const QByteArray before = qgetenv("QUORVANE_ENGINE");
    // qgetenv gives an empty value both for a variable that is not set and for one set to nothing,
    // so this is remembered separately to restore the right state.
    const bool had = qEnvironmentVariableIsSet("QUORVANE_ENGINE");
    qunsetenv("QUORVANE_ENGINE");
    EXPECT_EQ(EngineLocation::bin(), QDir(EngineLocation::resources()).filePath("engine/bin.js"));
    qputenv("QUORVANE_ENGINE", "/somewhere/else/bin.js");
    EXPECT_EQ(EngineLocation::bin(), "/somewhere/else/bin.js");
    if (had)
        qputenv("QUORVANE_ENGINE", before);
    else
        qunsetenv("QUORVANE_ENGINE");
    EXPECT_EQ(EngineLocation::home(), TestHome::path());
}
