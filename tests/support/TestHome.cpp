/*
 * Creates one temporary folder per process and points HOME, the XDG variables and QSettings into
 * it. Run install() before any code that reads those, since values already read do not change.
 */
#include "TestHome.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {
// Null until install() fills it. As a static it lives until the process exits normally, when
// QTemporaryDir removes the folder.
std::unique_ptr<QTemporaryDir>& home()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void setEnv(const char* name, const QString& value)
{
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}
}

QString TestHome::path()
{
    return home() ? home()->path() : QString();
}

void TestHome::install()
{
    if (home())
        return;
    home() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quorvane-test-XXXXXX");
    const QString root = home()->path();
    for (const char* sub : {"/.config", "/.local/share", "/.cache", "/runtime"})
        QDir().mkpath(root + sub);
    // The XDG rules ask for a runtime folder that only its owner can enter.
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setEnv("HOME", root);
    setEnv("XDG_CONFIG_HOME", root + "/.config");
    setEnv("XDG_DATA_HOME", root + "/.local/share");
    setEnv("XDG_CACHE_HOME", root + "/.cache");
    setEnv("XDG_RUNTIME_DIR", root + "/runtime");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + "/.config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/.config");
}
