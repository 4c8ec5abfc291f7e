#include "Semver.h"

#include <QRegularExpression>

#include <QChar>
#include <QList>
#include <QStringView>

#include <algorithm>

namespace {

// The leading run of numeric characters of a piece, read as a decimal integer. Numeric
// characters that are not ASCII digits (other scripts' digits, fractions) make the run unreadable.
qint64 leadingNumber(QStringView piece)
{
    QString run;
    bool ascii = true;
    for (const char32_t c : piece.toUcs4()) {
        if (!QChar::isNumber(c))
            break;
        ascii = ascii && c >= U'0' && c <= U'9';
        run.append(QChar(char16_t(c)));
    }
    if (run.isEmpty() || !ascii)
        return 0;
    bool ok = false;
    const qint64 value = run.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

namespace Semver {

std::vector<qint64> parts(const QString& version)
{
    std::vector<qint64> numbers;
    for (const QStringView piece : QStringView(version).split(u'.', Qt::SkipEmptyParts))
        numbers.push_back(leadingNumber(piece));
    return numbers;
}

bool newer(const QString& a, const QString& than)
{
    const std::vector<qint64> x = parts(a);
    const std::vector<qint64> y = parts(than);
    const std::size_t n = std::max(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const qint64 p = i < x.size() ? x[i] : 0;
        const qint64 q = i < y.size() ? y[i] : 0;
        if (p != q)
            return p > q;
    }
    return false;
}

std::optional<QString> findIn(const QString& text)
{
    static const QRegularExpression version(QStringLiteral("[0-9]+\\.[0-9]+\\.[0-9]+"));
    const QRegularExpressionMatch match = version.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

} // namespace Semver
