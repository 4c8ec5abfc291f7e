#include "FakeEngine.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include <stdexcept>

namespace {

const QByteArray engineVar = "QUORVANE_ENGINE";
const QByteArray nodeVar = "QUORVANE_NODE";
const QByteArray dirVar = "QUORVANE_FAKE_DIR";

// An empty value counts as unset. Throwing here names the variable that is lacking instead of
// letting a wrong path fail later.
QString required(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set; run the test through ctest");
    return value;
}

QJsonArray wordsJson(const QStringList& words)
{
    return QJsonArray::fromStringList(words);
}

} // namespace

FakeEngine::Reply& FakeEngine::Reply::line(const QJsonValue& value)
{
    // Each step is an object whose single key names its kind, and the array order is the order in
    // which the steps run.
    steps_.append(QJsonObject{{QStringLiteral("line"), value}});
    return *this;
}

FakeEngine::Reply& FakeEngine::Reply::raw(const QByteArray& bytes)
{
    // Base64, because a JSON string cannot carry arbitrary bytes such as a broken UTF-8 sequence.
    steps_.append(QJsonObject{{QStringLiteral("bytes"), QString::fromLatin1(bytes.toBase64())}});
    return *this;
}

FakeEngine::Reply& FakeEngine::Reply::sleep(int milliseconds)
{
    steps_.append(QJsonObject{{QStringLiteral("sleep"), milliseconds}});
    return *this;
}

FakeEngine::Reply& FakeEngine::Reply::waitFor(const QString& name)
{
    steps_.append(QJsonObject{{QStringLiteral("waitFor"), name}});
    return *this;
}

FakeEngine::Reply& FakeEngine::Reply::exit(int status)
{
    steps_.append(QJsonObject{{QStringLiteral("exit"), status}});
    return *this;
}

FakeEngine::Reply& FakeEngine::Reply::flood(const QByteArray& chunk)
{
    steps_.append(QJsonObject{{QStringLiteral("flood"), QString::fromLatin1(chunk.toBase64())}});
    return *this;
}

FakeEngine::Reply& FakeEngine::Reply::crash()
{
    steps_.append(QJsonObject{{QStringLiteral("crash"), true}});
    return *this;
}

FakeEngine::Reply& FakeEngine::Reply::stderrText(const QString& text)
{
    // Kept outside the steps, so it has no place in their order, and a second call replaces the
    // text.
    stderr_ = text;
    return *this;
}

FakeEngine::Reply& FakeEngine::Reply::ignoreInput()
{
    readInput_ = false;
    return *this;
}

// For example, Reply::error("x") becomes {"steps":[{"line":{"error":"x"}}],"readInput":true}. The
// stderr key appears only once stderrText() was called, so an empty text differs from none.
QJsonObject FakeEngine::Reply::toJson() const
{
    QJsonObject o{{QStringLiteral("steps"), steps_}, {QStringLiteral("readInput"), readInput_}};
    if (stderr_)
        o.insert(QStringLiteral("stderr"), *stderr_);
    return o;
}

QString FakeEngine::script()
{
    return required("QUORVANE_TEST_SUPPORT") + QStringLiteral("/fake-engine.js");
}

QString FakeEngine::node()
{
    return required("QUORVANE_TEST_NODE");
}

// QTemporaryDir replaces the XXXXXX with a unique part, so tests running side by side do not share
// a scenario or a log.
FakeEngine::FakeEngine() : dir_(QDir::tempPath() + QStringLiteral("/quorvane-fake-XXXXXX"))
{
    for (const QByteArray& name : {engineVar, nodeVar, dirVar}) {
        // Unset and set-but-empty are stored differently, so the destructor can unset the one and
        // put back the other.
        saved_.insert(name, qEnvironmentVariableIsSet(name.constData())
                ? std::optional<QByteArray>(qgetenv(name.constData()))
                : std::nullopt);
    }
    // release() opens a file in this folder without creating the path, so the folder must exist
    // first.
    QDir(dir_.path()).mkpath(QStringLiteral("release"));
    // Written before the variables point here, so an engine started before the first on() already
    // finds a scenario.
    save();
    qputenv(engineVar.constData(), script().toLocal8Bit());
    qputenv(nodeVar.constData(), node().toLocal8Bit());
    qputenv(dirVar.constData(), dir_.path().toLocal8Bit());
}

FakeEngine::~FakeEngine()
{
    // Engines still waiting would outlive the test; let them go.
    for (const QJsonValue& rule : rules_) {
        // Must happen in the destructor body, while dir_ still exists; the folder is removed when
        // that member is destroyed afterwards.
        for (const QJsonValue& reply : rule[QStringLiteral("replies")].toArray()) {
            for (const QJsonValue& step : reply[QStringLiteral("steps")].toArray()) {
                if (step.toObject().contains(QStringLiteral("waitFor")))
                    release(step[QStringLiteral("waitFor")].toString());
            }
        }
    }
    for (auto it = saved_.begin(); it != saved_.end(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

FakeEngine& FakeEngine::on(const QStringList& words, const Reply& reply)
{
    // The last reply of a list repeats, so a list of one answers every call of these words.
    return onCalls(words, {reply});
}

FakeEngine& FakeEngine::onCalls(const QStringList& words, const std::vector<Reply>& replies)
{
    QJsonArray list;
    for (const Reply& r : replies)
        list.append(r.toJson());
    const QJsonArray key = wordsJson(words);
    for (qsizetype i = 0; i < rules_.size(); ++i) {
        // Array equality compares all words in order, so a rule for "start" is not replaced by one
        // for "start acme". Replacing keeps at most one rule per word list, which is why the loop
        // can stop at the first match.
        if (rules_.at(i)[QStringLiteral("words")].toArray() == key) {
            rules_.removeAt(i);
            break;
        }
    }
    rules_.append(QJsonObject{{QStringLiteral("words"), key}, {QStringLiteral("replies"), list}});
    save();
    return *this;
}

FakeEngine& FakeEngine::otherwise(const Reply& reply)
{
    otherwise_ = reply.toJson();
    save();
    return *this;
}

void FakeEngine::release(const QString& name)
{
    // The gate name becomes a file name, so it must not contain a slash. Only the file's existence
    // matters; nothing is written to it.
    QFile flag(dir_.path() + QStringLiteral("/release/") + name);
    flag.open(QIODevice::WriteOnly);
}

void FakeEngine::save() const
{
    QJsonObject scenario{{QStringLiteral("rules"), rules_}};
    if (otherwise_)
        scenario.insert(QStringLiteral("otherwise"), *otherwise_);
    // Written aside and renamed, so an engine starting now never reads half a scenario.
    const QString path = dir_.path() + QStringLiteral("/scenario.json");
    QFile file(path + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the fake engine's scenario");
    file.write(QJsonDocument(scenario).toJson(QJsonDocument::Compact));
    // Closing flushes the text to the file, so what gets renamed below is complete.
    file.close();
    // QFile::rename() does not overwrite. Without this removal, every save() after the first would
    // leave the old scenario in place.
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".new"), path);
}

std::vector<FakeEngine::Call> FakeEngine::calls() const
{
    std::vector<Call> out;
    QFile file(dir_.path() + QStringLiteral("/calls.jsonl"));
    // No log yet means that no call has started, which is an ordinary state while waitForCalls()
    // polls.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        // A call that is still writing its line is not one yet.
        const QJsonDocument line = QJsonDocument::fromJson(raw);
        // Also drops the empty piece that split() yields after the last line feed.
        if (!line.isObject())
            continue;
        const QJsonObject o = line.object();
        Call call;
        for (const QJsonValue& w : o[QStringLiteral("words")].toArray())
            call.words << w.toString();
        call.script = o[QStringLiteral("script")].toString();
        call.node = o[QStringLiteral("node")].toString();
        call.cwd = o[QStringLiteral("cwd")].toString();
        call.pid = o[QStringLiteral("pid")].toInteger();
        call.inputInherited = o[QStringLiteral("inputInherited")].toBool();
        // Stays nullopt unless the log holds a string, so empty input can be told from input that
        // was not recorded.
        if (o[QStringLiteral("input")].isString())
            call.input = QByteArray::fromBase64(o[QStringLiteral("input")].toString().toLatin1());
        const QJsonObject env = o[QStringLiteral("env")].toObject();
        for (auto it = env.begin(); it != env.end(); ++it)
            call.env.insert(it.key(), it.value().toString());
        out.push_back(std::move(call));
    }
    return out;
}

std::vector<FakeEngine::Call> FakeEngine::callsOf(const QStringList& words) const
{
    std::vector<Call> out;
    // calls() parses the log anew each time, so its entries can be moved out; log order is kept.
    for (Call& c : calls())
        if (c.words == words)
            out.push_back(std::move(c));
    return out;
}

bool FakeEngine::waitForCalls(const QStringList& words, int count, int milliseconds) const
{
    // The count is the total since this FakeEngine was made, not the number of new calls: after
    // one earlier call, waiting for 2 means waiting for one more.
    return QTest::qWaitFor([&] { return int(callsOf(words).size()) >= count; }, milliseconds);
}
