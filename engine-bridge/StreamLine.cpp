/*
 * Reads one line of engine output into a StreamLine and writes it back under the same keys.
 * parse() gives nothing for a line that does not decode; fromJson() sends each field through
 * lenient(), which turns a decoding error into an absent value, and toJson() sends them through
 * the put overloads, which skip absent values. TrialUploadReceipt works beside this: StreamRun
 * feeds it the lines of the "trial" step, and it remembers the confirmed one.
 */
#include "StreamLine.h"

#include <QJsonArray>

namespace {

// A field of the wrong type, or a payload with one bad field inside, reads as absent.
template <typename T>
std::optional<T> lenient(const Json::Fields& f, const char* key)
{
    // The payload readers call f.opt directly and let the error out, so it is caught here and
    // costs the whole payload but not the line.
    try {
        return f.opt<T>(key);
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

void put(QJsonObject& o, const char* key, const std::optional<QString>& v)
{
    if (v)
        o.insert(QLatin1String(key), *v);
}

void put(QJsonObject& o, const char* key, const std::optional<bool>& v)
{
    if (v)
        o.insert(QLatin1String(key), *v);
}

void put(QJsonObject& o, const char* key, const std::optional<qint64>& v)
{
    if (v)
        o.insert(QLatin1String(key), *v);
}

// An empty list is written as [], so it stays different from an absent one, which writes no key.
void put(QJsonObject& o, const char* key, const std::optional<std::vector<QString>>& v)
{
    if (!v)
        return;
    QJsonArray a;
    for (const QString& s : *v)
        a.append(s);
    o.insert(QLatin1String(key), a);
}

// The constraint limits this overload to payload records. Upload has no toJson(), which is why
// StreamLine::toJson writes it separately.
template <typename R>
void put(QJsonObject& o, const char* key, const std::optional<R>& v)
    requires requires(const R& r) { r.toJson(); }
{
    if (v)
        o.insert(QLatin1String(key), v->toJson());
}

} // namespace

// The first parameter is unnamed because only its type matters: it selects this overload for
// Upload. The words must match those of word() below, or a written line would not read back.
std::optional<StreamLine::Upload> enumFromWord(StreamLine::Upload, const QString& word)
{
    if (word == u"progress")
        return StreamLine::Upload::progress;
    if (word == u"verified")
        return StreamLine::Upload::verified;
    return std::nullopt;
}

QString word(StreamLine::Upload upload)
{
    // Whatever is not progress is written as "verified", so a new enumerator needs its own branch
    // here.
    return upload == StreamLine::Upload::progress ? QStringLiteral("progress") : QStringLiteral("verified");
}

VersionRef VersionRef::fromJson(const Json::Fields& f)
{
    return {f.opt<QString>("version"), f.opt<QString>("ref")};
}

QJsonObject VersionRef::toJson() const
{
    QJsonObject o;
    put(o, "version", version);
    put(o, "ref", ref);
    return o;
}

LostSpan LostSpan::fromJson(const Json::Fields& f)
{
    return {f.opt<QString>("from"), f.opt<QString>("to")};
}

QJsonObject LostSpan::toJson() const
{
    QJsonObject o;
    put(o, "from", from);
    put(o, "to", to);
    return o;
}

Committed Committed::fromJson(const Json::Fields& f)
{
    return {f.opt<QString>("ref"), f.opt<qint64>("files"), f.opt<QString>("message")};
}

QJsonObject Committed::toJson() const
{
    QJsonObject o;
    put(o, "ref", ref);
    put(o, "files", files);
    put(o, "message", message);
    return o;
}

std::optional<QString> Committed::title() const
{
    if (!message)
        return std::nullopt;
    // Only a lone line feed ends a line: "\r\n" is one character to the engine's tools and stays inside.
    const QString& m = *message;
    // The loop runs one step past the last character so that the end of the text also closes a
    // line. With "\nFix\nBody", the feed at 0 closes an empty line and moves begin to 1; the feed
    // at 4 returns the 3 characters "Fix". With "A\r\nB" no feed stands alone, so the whole text
    // is returned.
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= m.size(); ++i) {
        // The size test comes first, which keeps m[i] from being read past the end.
        const bool end = i == m.size() || (m[i] == u'\n' && (i == 0 || m[i - 1] != u'\r'));
        if (!end)
            continue;
        if (i > begin)
            return m.mid(begin, i - begin);
        begin = i + 1;
    }
    // Reached when the message is empty or holds nothing but lone line feeds.
    return std::nullopt;
}

WayBackInfo WayBackInfo::fromJson(const Json::Fields& f)
{
    return {f.opt<QString>("until"), f.opt<QString>("sentence")};
}

QJsonObject WayBackInfo::toJson() const
{
    QJsonObject o;
    put(o, "until", until);
    put(o, "sentence", sentence);
    return o;
}

PushInfo PushInfo::fromJson(const Json::Fields& f)
{
    return {f.opt<QString>("remote"), f.opt<QString>("branch"), f.opt<bool>("pushed"), f.opt<QString>("note")};
}

QJsonObject PushInfo::toJson() const
{
    QJsonObject o;
    put(o, "remote", remote);
    put(o, "branch", branch);
    put(o, "pushed", pushed);
    put(o, "note", note);
    return o;
}

MacInfo MacInfo::fromJson(const Json::Fields& f)
{
    return {f.opt<std::vector<QString>>("unappliedDatabaseFiles")};
}

QJsonObject MacInfo::toJson() const
{
    QJsonObject o;
    put(o, "unappliedDatabaseFiles", unappliedDatabaseFiles);
    return o;
}

// A key has to be named here, in toJson() and in tied(); left out of one, it would be lost on
// writing or ignored in comparisons. If kind arrives as a number it reads as absent, and
// StreamRun::take then only keeps the line as the last one, unless it carries an error.
StreamLine StreamLine::fromJson(const Json::Fields& f)
{
    StreamLine l;
    l.kind = lenient<QString>(f, "kind");
    l.step = lenient<QString>(f, "step");
    l.state = lenient<QString>(f, "state");
    l.line = lenient<QString>(f, "line");
    l.upload = lenient<Upload>(f, "upload");
    l.where = lenient<QString>(f, "where");
    l.ok = lenient<bool>(f, "ok");
    l.reason = lenient<QString>(f, "reason");
    l.error = lenient<QString>(f, "error");
    l.dryRun = lenient<bool>(f, "dryRun");
    l.from = lenient<VersionRef>(f, "from");
    l.to = lenient<VersionRef>(f, "to");
    l.lost = lenient<LostSpan>(f, "lost");
    l.until = lenient<QString>(f, "until");
    l.before = lenient<QString>(f, "before");
    l.after = lenient<QString>(f, "after");
    l.committed = lenient<Committed>(f, "committed");
    l.wayBack = lenient<WayBackInfo>(f, "wayBack");
    l.push = lenient<PushInfo>(f, "push");
    l.offer = lenient<QString>(f, "offer");
    l.clashes = lenient<std::vector<QString>>(f, "clashes");
    l.needs = lenient<QString>(f, "needs");
    l.mac = lenient<MacInfo>(f, "mac");
    l.way = lenient<QString>(f, "way");
    return l;
}

std::optional<StreamLine> StreamLine::parse(const QByteArray& line)
{
    try {
        return Json::read<StreamLine>(Json::parse(line));
    } catch (const DecodeError&) {
        // StreamRun skips such a line and reads on, so stray text in the output does not end the
        // run.
        return std::nullopt;
    }
}

QJsonObject StreamLine::toJson() const
{
    QJsonObject o;
    put(o, "kind", kind);
    put(o, "step", step);
    put(o, "state", state);
    put(o, "line", line);
    if (upload)
        o.insert(QStringLiteral("upload"), word(*upload));
    put(o, "where", where);
    put(o, "ok", ok);
    put(o, "reason", reason);
    put(o, "error", error);
    put(o, "dryRun", dryRun);
    put(o, "from", from);
    put(o, "to", to);
    put(o, "lost", lost);
    put(o, "until", until);
    put(o, "before", before);
    put(o, "after", after);
    put(o, "committed", committed);
    put(o, "wayBack", wayBack);
    put(o, "push", push);
    put(o, "offer", offer);
    put(o, "clashes", clashes);
    put(o, "needs", needs);
    put(o, "mac", mac);
    put(o, "way", way);
    return o;
}

// Called for each line of the step in order. A running line marked verified is stored, a running
// progress line clears what was stored, and other lines leave it alone. After verified "A" and
// then a running line "B" without an upload mark, "A" is still held.
void TrialUploadReceipt::take(const QString& state, std::optional<StreamLine::Upload> upload, const QString& line)
{
    const bool running = state == u"running";
    // Worked out anew on each call, so the mark drops as soon as another line follows. An empty
    // line never counts as confirmed.
    isCurrentLine_ = running && upload == StreamLine::Upload::verified && !line.isEmpty();
    if (running && upload == StreamLine::Upload::progress)
        confirmed_.reset();
    if (isCurrentLine_)
        confirmed_ = line;
}

std::optional<QString> TrialUploadReceipt::additionalLine() const
{
    // While the confirmed line is itself the current one, returning it would show the same
    // sentence twice.
    if (isCurrentLine_)
        return std::nullopt;
    // Empty when nothing was confirmed or when new progress has cleared it.
    return confirmed_;
}
