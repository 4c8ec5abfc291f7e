#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The [Desktop Entry] group of one .desktop file. Values come back with the format's escapes
// (\s \n \t \r \\, and \; in lists) undone; localised keys such as Name[de] are kept apart and
// are not what string() finds.
class DesktopEntry {
public:
    // Nothing when the file cannot be read or has no [Desktop Entry] group.
    static std::optional<DesktopEntry> read(const QString& path);
    static std::optional<DesktopEntry> parse(const QByteArray& text, const QString& path = QString());

    const QString& path() const { return path_; }
    std::optional<QString> string(const QString& key) const;
    QStringList list(const QString& key) const;
    bool boolean(const QString& key) const;

    // An application that may be started: Type=Application, not Hidden, an Exec line, and a
    // TryExec (when given) that names a program found here.
    bool isLaunchableApplication() const;

private:
    QString path_;
    QHash<QString, QString> raw_;
};
