#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

// File work for key folders. Failures of the system throw SystemError with its reason.
namespace KeyFiles {

// Yes only for an item (a final symbolic link is not followed) of the expected type, owned by
// this user, without any group or other permission bit.
bool isPrivate(const QString& path, bool directory);

// Makes `path` and every missing folder on the way with mode 0700. Each folder from `checkedFrom`
// down to `path` must then be private before the next one is made in it; false when one is not.
bool makePrivateFolder(const QString& path, const QString& checkedFrom);

void removeIfExists(const QString& path);
// Written to a private temporary file beside the target, then renamed over it.
void writeAtomically(const QString& path, const QByteArray& bytes);
void setMode(const QString& path, mode_t mode);
// None when the file cannot be read.
std::optional<QByteArray> read(const QString& path);
QByteArray readOrThrow(const QString& path);
// The folder's entries in the order the system lists them.
QStringList list(const QString& folder);

// A new private scratch folder named `prefix` and a fresh upper-case UUID, in this user's
// runtime folder when there is one, else the temporary folder. Never an existing one.
QString makeScratchFolder(const QString& prefix);
void removeTree(const QString& path) noexcept;

} // namespace KeyFiles
