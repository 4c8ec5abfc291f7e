/*
 * Parses a .desktop file into the raw key and value pairs of its main group and answers typed
 * questions about them. read() loads the file and hands it to parse(), which stores values with
 * their escapes intact. string() and list() undo the escapes only when asked, because a list must
 * be split at its semicolons before \; becomes a plain one. boolean() and
 * isLaunchableApplication() build on string().
 */
#include "DesktopEntry.h"

#include "ProgramPath.h"

#include <QFile>

namespace {

QString unescape(QStringView raw, bool inList)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        case ';':
            if (inList) {
                out += u';';
                break;
            }
            [[fallthrough]];
        default:
            // An unknown escape keeps its backslash, so \x stays \x; outside lists \; is treated
            // the same way.
            out += u'\\';
            out += next;
        }
    }
    return out;
}

}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll(), path);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text, const QString& path)
{
    DesktopEntry entry;
    entry.path_ = path;
    bool inGroup = false;
    bool seenGroup = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == u"[Desktop Entry]";
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Skips a line without an equals sign (-1) and one with an empty key (0).
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first of a repeated key counts, as in the common readers.
        if (!entry.raw_.contains(key))
            entry.raw_.insert(key, line.mid(eq + 1).trimmed());
    }
    if (!seenGroup)
        return std::nullopt;
    return entry;
}

std::optional<QString> DesktopEntry::string(const QString& key) const
{
    const auto found = raw_.constFind(key);
    if (found == raw_.constEnd())
        return std::nullopt;
    return unescape(*found, false);
}

QStringList DesktopEntry::list(const QString& key) const
{
    const auto found = raw_.constFind(key);
    if (found == raw_.constEnd())
        return {};
    QStringList items;
    const QString& raw = *found;
    qsizetype start = 0;
    // Runs one step past the end so the last item counts even without a closing semicolon. For
    // a\;b;c the escaped pair is skipped, the split falls at index 4, and the items are a;b and c.
    for (qsizetype i = 0; i <= raw.size(); ++i) {
        if (i + 1 < raw.size() && raw[i] == u'\\') {
            ++i;
            continue;
        }
        if (i == raw.size() || raw[i] == u';') {
            const QString item = unescape(QStringView(raw).mid(start, i - start), true);
            if (!item.isEmpty())
                items << item;
            start = i + 1;
        }
    }
    return items;
}

bool DesktopEntry::boolean(const QString& key) const
{
    // Only the exact lower-case word counts; a missing key reads as false.
    return string(key).value_or(QString()) == u"true";
}

bool DesktopEntry::isLaunchableApplication() const
{
    if (string("Type").value_or(QString()) != u"Application" || boolean("Hidden"))
        return false;
    if (string("Exec").value_or(QString()).trimmed().isEmpty())
        return false;
    const std::optional<QString> tryExec = string("TryExec");
    return !tryExec || tryExec->isEmpty() || !ProgramPath::find(*tryExec).isEmpty();
}
