/*
 * Works out from the JSON lines of a dry run whether Live can go back, and compares two such
 * states. The lines are parsed first, then searched from the end, so the last result decides;
 * without a usable one the state is `none`.
 */
#include "WayBackState.h"

#include "RecordCompare.h"
#include "StreamLine.h"

#include <vector>

WayBackState WayBackState::fromDryRun(const QByteArray& output)
{
    // Invalid bytes become replacement characters; a piece that is no JSON object is skipped.
    const QString text = QString::fromUtf8(output);
    std::vector<StreamLine> lines;
    for (const QString& piece : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (std::optional<StreamLine> line = StreamLine::parse(piece.toUtf8()))
            lines.push_back(std::move(*line));

    const StreamLine* result = nullptr;
    for (auto it = lines.rbegin(); it != lines.rend() && !result; ++it)
        if (it->kind == QLatin1String("result"))
            result = &*it;
    // A missing `ok` counts like false, and a way back needs a version to name.
    if (!result || result->ok != true || !result->to || !result->to->version)
        return none();

    const QString& to = *result->to->version;
    // With from 7 and to 7 the version stays and only the publish is taken back; from 8 to 7 is a
    // real step back.
    const bool published = result->from && result->from->version && Records::same(*result->from->version, to);
    std::optional<QString> line;
    if (published) {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->kind == QLatin1String("plan") && it->where == QLatin1String("mac")) {
                line = it->line;
                break;
            }
        }
    }
    return available(to, result->until, published, line);
}

bool operator==(const WayBackState& a, const WayBackState& b)
{
    if (a.kind_ != b.kind_)
        return false;
    // The other two kinds carry no values, so equal kinds are enough.
    if (a.kind_ != WayBackState::Kind::available)
        return true;
    return Records::same(a.to_, b.to_) && Records::same(a.until_, b.until_) && a.published_ == b.published_
        && Records::same(a.line_, b.line_);
}
