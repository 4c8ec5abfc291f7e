#pragma once

#include <QFont>

// The system font at a size in points of the look, where one point is one device-independent
// pixel at the desktop's standard 96 dpi (larger where the user scaled fonts up).
QFont lookFont(qreal size, QFont::Weight weight = QFont::Normal);
// The same in the fixed-width design (addresses, versions).
QFont lookMonoFont(qreal size, QFont::Weight weight = QFont::Normal);

// Font weights by the names the views use.
namespace Weight {
constexpr QFont::Weight regular = QFont::Normal;
constexpr QFont::Weight medium = QFont::Medium;
constexpr QFont::Weight semibold = QFont::DemiBold;
constexpr QFont::Weight bold = QFont::Bold;
} // namespace Weight
