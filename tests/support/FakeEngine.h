#pragma once

// FakeEngine: the scripted stand-in engine for tests, run through the real Engine path.
//
// Making one points QUORVANE_ENGINE at tests/support/fake-engine.js and QUORVANE_NODE at the
// test machine's node (both restored when it goes), so every Engine::call, Engine::run and
// StreamRun in the test starts a real Node.js process that answers from the scenario below.
//
//   FakeEngine engine;
//   engine.on({"status"}, FakeEngine::Reply::json(statusObject));
//   engine.on({"start", "acme"}, FakeEngine::Reply::error("It did not start."));
//   engine.on({"publish-live", "acme"}, FakeEngine::Reply()
//                 .line(QJsonObject{{"kind", "step"}, {"step", "push"}, {"state", "running"}})
//                 .sleep(50)
//                 .waitFor("go")              // hangs until engine.release("go")
//                 .line(QJsonObject{{"kind", "result"}, {"ok", true}}));
//   engine.onCalls({"status"}, {first, second});  // the nth call gets the nth reply, then the last
//   ...run the code under test...
//   engine.calls()            // every call in the order they started: words, input, cwd, env …
//   engine.callsOf({"status"}).size()
//
// Words match exactly. Words without a reply get the engine's unknown-command error, which lists
// the first words of every scripted command ("tavrel knows start, status and stop."), so a
// "which-commands" probe sees what the scenario knows; otherwise() sets another default.
// A reply is a list of steps run in order: JSON lines, raw bytes, sleeps, waits for a release, an
// exit part-way, a crash (SIGKILL) or output without end. Standard input is read first (unless ignoreInput()), but
// only when it is a pipe of its own: a call whose input is inherited logs inputInherited true.
// A scenario change takes effect for calls that start after it.
class FakeEngine;

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <vector>

class FakeEngine {
public:
    class Reply {
    public:
        // One JSON document followed by a line feed, as the engine prints its answers.
        static Reply json(const QJsonValue& value) { return Reply().line(value); }
        // {"error": text}
        static Reply error(const QString& text) { return json(QJsonObject{{QStringLiteral("error"), text}}); }
        static Reply bytes(const QByteArray& bytes) { return Reply().raw(bytes); }
        static Reply nothing() { return Reply(); }

        Reply& line(const QJsonValue& value);
        Reply& raw(const QByteArray& bytes);
        Reply& sleep(int milliseconds);
        Reply& waitFor(const QString& name);
        // Ends the engine at this point, with this exit status.
        Reply& exit(int status = 0);
        // Writes `chunk` again and again, as fast as the launcher reads, until it stops reading or
        // the test is over.
        Reply& flood(const QByteArray& chunk);
        // Kills the engine at this point (SIGKILL).
        Reply& crash();
        Reply& stderrText(const QString& text);
        // Does not read standard input (an engine that exits without reading).
        Reply& ignoreInput();

        QJsonObject toJson() const;

    private:
        QJsonArray steps_;
        std::optional<QString> stderr_;
        bool readInput_ = true;
    };

    struct Call {
        QStringList words;
        QString script;
        QString node;
        QString cwd;
        qint64 pid = 0;
        bool inputInherited = false;
        std::optional<QByteArray> input;
        QMap<QString, QString> env;
    };

    FakeEngine();
    ~FakeEngine();
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    FakeEngine& on(const QStringList& words, const Reply& reply);
    FakeEngine& onCalls(const QStringList& words, const std::vector<Reply>& replies);
    FakeEngine& otherwise(const Reply& reply);
    // Lets every engine waiting for `name` go on.
    void release(const QString& name);

    std::vector<Call> calls() const;
    std::vector<Call> callsOf(const QStringList& words) const;
    // Processes events until `count` calls of the words have started, or the time is up. The
    // time is only a ceiling: every call is a Node.js process, slow to start on a loaded machine.
    bool waitForCalls(const QStringList& words, int count = 1, int milliseconds = 30000) const;

    // The stand-in script and the node that runs it.
    static QString script();
    static QString node();
    // The folder that holds the scenario and the log; a test may put other files here.
    QString folder() const { return dir_.path(); }

private:
    void save() const;

    QTemporaryDir dir_;
    QJsonArray rules_;
    std::optional<QJsonObject> otherwise_;
    QMap<QByteArray, std::optional<QByteArray>> saved_;
};
