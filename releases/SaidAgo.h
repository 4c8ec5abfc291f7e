#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace Said {

// How long ago a moment was, for a work folder's row: "1 min ago" … "59 min ago", "1 h ago",
// "2 h ago", then "today 09:41", "yesterday" or "7 Mar". None without a readable moment.
std::optional<QString> ago(const std::optional<QString>& text);
std::optional<QString> ago(const std::optional<QString>& text, const QDateTime& now, const QTimeZone& zone);

} // namespace Said
