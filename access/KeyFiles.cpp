/*
 * Handles files and folders meant for this user alone, with POSIX calls where modes and symbolic
 * links matter and Qt for plain reading. native() turns a path into the bytes a system call takes,
 * and fail() turns an error number into a SystemError. isPrivate() is the common test: both
 * functions that make folders rely on it after mkdir(). Nothing is remembered between calls, so
 * each answer holds only for the moment it was taken.
 */
#include "KeyFiles.h"

#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
QString reason(int err)
{
    return QString::fromStdString(std::generic_category().message(err));
}

// The two-argument arg() fills %1 and %2 in one pass, so a path that itself contains “%2” stays as
// it is. Callers copy errno before they build the strings passed here, since that work may change
// it.
[[noreturn]] void fail(const QString& what, const QString& path, int err)
{
    throw SystemError(what.arg(path, reason(err)));
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}
}

namespace KeyFiles {

// A path that cannot be examined, a missing one included, counts as not private.
bool isPrivate(const QString& path, bool directory)
{
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        return false;
    const bool rightType = directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
    // The mask covers the group and other bits: 0700 & 077 is 0 and passes, 0750 & 077 is 050 and
    // fails.
    return rightType && (st.st_mode & 077) == 0 && st.st_uid == ::getuid();
}

// With `path` /a/b/c and `checkedFrom` /a/b, the loop makes /a, /a/b and /a/b/c in turn but checks
// only the last two. Folders already made stay behind when the answer is false.
bool makePrivateFolder(const QString& path, const QString& checkedFrom)
{
    const QString target = QDir::cleanPath(path);
    const QString root = QDir::cleanPath(checkedFrom);
    const QStringList parts = target.split(u'/', Qt::SkipEmptyParts);
    QString current = target.startsWith(u'/') ? QString() : QStringLiteral(".");
    for (const QString& part : parts) {
        current += u'/' + part;
        if (::mkdir(native(current).constData(), 0700) != 0) {
            const int err = errno;
            if (err != EEXIST)
                fail(QStringLiteral("The folder “%1” could not be made: %2."), current, err);
        }
        // The added slash keeps siblings out: with root /a/b, the folder /a/bc does not match.
        const bool checked = current == root || current.startsWith(root + u'/');
        if (checked && !isPrivate(current, true))
            return false;
    }
    return true;
}

void removeIfExists(const QString& path)
{
    if (::unlink(native(path).constData()) != 0) {
        const int err = errno;
        if (err != ENOENT)
            fail(QStringLiteral("The file “%1” could not be removed: %2."), path, err);
    }
}

void writeAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    // The temporary file lies in the target's own folder because rename() cannot cross file
    // systems. mkstemp() writes the real name over the X's, so `temp` is the name to rename or
    // remove later.
    QByteArray temp = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const int err = errno;
        fail(QStringLiteral("The file “%1” could not be written: %2."), path, err);
    }
    qsizetype done = 0;
    int err = 0;
    // write() may take fewer bytes than offered, so `done` advances by what was taken; an
    // interrupted call is tried again.
    while (done < bytes.size() && !err) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            err = errno;
        else if (n > 0)
            done += n;
    }
    // Flushed before the rename, so the target's name does not move to content that is still
    // unwritten. From here on the first error is the one reported.
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(temp.constData(), native(path).constData()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.constData());
        fail(QStringLiteral("The file “%1” could not be written: %2."), path, err);
    }
}

void setMode(const QString& path, mode_t mode)
{
    if (::chmod(native(path).constData(), mode) != 0) {
        const int err = errno;
        fail(QStringLiteral("The permissions of “%1” could not be set: %2."), path, err);
    }
}

std::optional<QByteArray> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got, so only error() tells a broken read from a short or empty
    // file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QByteArray readOrThrow(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SystemError(QStringLiteral("The file “%1” could not be read: %2.").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SystemError(QStringLiteral("The file “%1” could not be read: %2.").arg(path, file.errorString()));
    return bytes;
}

QStringList list(const QString& folder)
{
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir) {
        const int err = errno;
        fail(QStringLiteral("The folder “%1” could not be listed: %2."), folder, err);
    }
    QStringList names;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != u"." && name != u"..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

QString makeScratchFolder(const QString& prefix)
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::tempPath();
    const QString path = base + u'/' + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // mkdir() refuses a name that exists, which is what keeps an older folder from being reused.
    if (::mkdir(native(path).constData(), 0700) != 0) {
        const int err = errno;
        fail(QStringLiteral("The folder “%1” could not be made: %2."), path, err);
    }
    if (!isPrivate(path, true)) {
        removeTree(path);
        throw SystemError(QStringLiteral("The folder “%1” could not be made private.").arg(path));
    }
    return path;
}

void removeTree(const QString& path) noexcept
{
    QDir(path).removeRecursively();
}

} // namespace KeyFiles
