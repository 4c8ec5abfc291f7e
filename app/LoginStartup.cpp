#include "LoginStartup.h"

#include "DesktopEntry.h"
#include "LoginStartChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace {

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// A desktop entry's string value: backslashes doubled, so the Exec quoting survives the file's
// own escapes.
QString entryValue(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

} // namespace

QString LoginStartup::entryPath()
{
    return configHome() + QStringLiteral("/autostart/quorvane.desktop");
}

LoginStartup::Status LoginStartup::status()
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(entryPath());
    if (!entry || entry->boolean(QStringLiteral("Hidden")))
        return Status::notRegistered;
    return Status::enabled;
}

QString LoginStartup::execLine(const QString& program)
{
    // Inside double quotes the Exec key escapes " ` $ and \ with a backslash; a percent sign
    // would start a field code.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QStringLiteral("\" ") + loginItemArgument;
}

void LoginStartup::setEnabled(bool on, const QString& givenProgram)
{
    const QString path = entryPath();
    if (on) {
        const QString program =
            QFileInfo(givenProgram.isEmpty() ? QCoreApplication::applicationFilePath() : givenProgram).absoluteFilePath();
        // An entry's value cannot hold control characters, in any escape.
        for (const QChar c : program)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                throw Failure(QStringLiteral("Quorvane cannot open at login from a folder whose name holds a line "
                                             "break or another control character."));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw Failure(QStringLiteral("Quorvane could not make the folder ") + QFileInfo(path).absolutePath()
                + QStringLiteral(" for its login item."));
        QSaveFile file(path);
        const QByteArray text = QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quorvane\n"
            "Comment=Opens Quorvane when you sign in\n"
            // The icon the install puts in the hicolor theme, named by the application id.
            "Icon=quorvane\n"
            "Exec=%1\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n")
                                    .arg(entryValue(execLine(program)))
                                    .toUtf8();
        // Unbuffered: a buffered write that fails only at commit is taken by QSaveFile as done, and a
        // full disk would leave an empty entry in place of the old one.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(text) != text.size()
            || !file.commit())
            throw Failure(QStringLiteral("Quorvane could not write its login item: ") + file.errorString());
    } else {
        QFile file(path);
        if (file.exists() && !file.remove())
            throw Failure(QStringLiteral("Quorvane could not remove its login item: ") + file.errorString());
    }
    setAnswered(true);
}

bool LoginStartup::answered()
{
    return QSettings().value(answeredKey, false).toBool();
}

void LoginStartup::setAnswered(bool value)
{
    QSettings().setValue(answeredKey, value);
}

std::set<QString> LoginStartup::companyIDs()
{
    return LoginStartChoice::companyIDs();
}

void LoginStartup::setCompanyIDs(const std::set<QString>& ids)
{
    LoginStartChoice::setCompanyIDs(ids);
}
