#pragma once

#include <QString>

#include <optional>
#include <vector>

// Version texts as numbers, for choosing an update. Lenient by design: anything that is not a
// number reads as 0, so a label like "rc2" never fails a comparison.
namespace Semver {

// The numeric parts of a version: split at ".", empty pieces dropped, each piece read by its
// leading digits (none, or too large for 64 bits: 0). "1.2.3-beta" gives 1, 2, 3.
std::vector<qint64> parts(const QString& version);

// Whether `a` is a later version than `than`; missing parts count as 0, so 1.2 equals 1.2.0.
bool newer(const QString& a, const QString& than);

// The first "major.minor.patch" in a text (as in Live's "Version" row), in ASCII digits only: the
// one form both shown on the Live card and sent to the engine as Live's version.
std::optional<QString> findIn(const QString& text);

} // namespace Semver
