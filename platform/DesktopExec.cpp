#include "DesktopExec.h"

#include "DesktopEntry.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

QString urlText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

// Whether the argument holds the field code %<code> (a %% is a literal, not a code).
bool hasCode(const QString& arg, char16_t code)
{
    for (qsizetype i = 0; i + 1 < arg.size(); ++i) {
        if (arg[i] != u'%')
            continue;
        if (arg[i + 1] == code)
            return true;
        ++i;
    }
    return false;
}

struct Fill {
    const DesktopEntry& entry;
    std::optional<QString> file; // this line's local file, for %f
    std::optional<QString> url;  // this line's address, for %u
    QStringList files;           // for %F
    QStringList urls;            // for %U
};

// One argument with its codes filled in; false for a code that is unknown or not allowed here.
bool fillArgument(const QString& arg, const Fill& fill, QStringList& out)
{
    if (arg == u"%F") {
        out << fill.files;
        return true;
    }
    if (arg == u"%U") {
        out << fill.urls;
        return true;
    }
    if (arg == u"%i") {
        const QString icon = fill.entry.string("Icon").value_or(QString());
        if (!icon.isEmpty())
            out << QStringLiteral("--icon") << icon;
        return true;
    }
    QString text;
    for (qsizetype i = 0; i < arg.size(); ++i) {
        if (arg[i] != u'%') {
            text += arg[i];
            continue;
        }
        if (++i == arg.size())
            return false;
        switch (arg[i].unicode()) {
        case '%': text += u'%'; break;
        case 'f': text += fill.file.value_or(QString()); break;
        case 'u': text += fill.url.value_or(QString()); break;
        case 'c': text += fill.entry.string("Name").value_or(QString()); break;
        case 'k': text += fill.entry.path(); break;
        case 'd': case 'D': case 'n': case 'N': case 'v': case 'm': break;
        default: return false; // %F, %U and %i stand alone; anything else is unknown
        }
    }
    // An argument of codes only that come out empty (a lone %f without a file, a deprecated
    // code) leaves no empty argument behind.
    if (!text.isEmpty() || arg.isEmpty())
        out << text;
    return true;
}

}

std::optional<QStringList> DesktopExec::split(const QString& exec)
{
    QStringList args;
    QString current;
    bool started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (isBlank(c)) {
            if (started)
                args << current;
            current.clear();
            started = false;
            continue;
        }
        started = true;
        if (c == u'"') {
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;
                const QChar q = exec[i];
                if (q == u'"')
                    break;
                if (q == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1]))
                    current += exec[++i];
                else
                    current += q;
            }
        } else if (c == u'\'') {
            const qsizetype end = exec.indexOf(u'\'', i + 1);
            if (end < 0)
                return std::nullopt;
            current += exec.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'\\') {
            if (++i == exec.size())
                return std::nullopt;
            current += exec[i];
        } else {
            current += c;
        }
    }
    if (started)
        args << current;
    return args;
}

std::optional<QList<QStringList>> DesktopExec::commands(const DesktopEntry& entry, const QList<QUrl>& targets)
{
    const std::optional<QStringList> args = split(entry.string("Exec").value_or(QString()));
    if (!args || args->isEmpty())
        return std::nullopt;
    // The program itself is never a target or another filled-in value.
    if (QString(args->first()).remove(QStringLiteral("%%")).contains(u'%'))
        return std::nullopt;

    QStringList files;
    QStringList urls;
    for (const QUrl& target : targets) {
        if (target.isLocalFile())
            files << target.toLocalFile();
        urls << urlText(target);
    }

    bool many = false;
    bool oneFile = false;
    bool oneUrl = false;
    for (const QString& arg : *args) {
        many = many || arg == u"%F" || arg == u"%U";
        oneFile = oneFile || hasCode(arg, u'f');
        oneUrl = oneUrl || hasCode(arg, u'u');
    }

    // The targets each line gets: all of them at once, or one a line for %f or %u.
    QList<std::optional<QUrl>> lines{std::nullopt};
    if (!many && (oneFile || oneUrl) && !targets.isEmpty()) {
        lines.clear();
        for (const QUrl& target : targets) {
            if (oneUrl || target.isLocalFile())
                lines << target;
        }
        if (lines.isEmpty())
            lines << std::nullopt;
    }

    QList<QStringList> out;
    for (const std::optional<QUrl>& target : lines) {
        Fill fill{entry, std::nullopt, std::nullopt, files, urls};
        if (target) {
            if (target->isLocalFile())
                fill.file = target->toLocalFile();
            fill.url = urlText(*target);
        } else if (many) {
            // %f beside %F: the first file, as the common launchers do.
            if (!files.isEmpty())
                fill.file = files.first();
            if (!urls.isEmpty())
                fill.url = urls.first();
        }
        QStringList line;
        for (const QString& arg : *args) {
            if (!fillArgument(arg, fill, line))
                return std::nullopt;
        }
        if (line.isEmpty() || line.first().isEmpty())
            return std::nullopt;
        out << line;
    }
    return out;
}
