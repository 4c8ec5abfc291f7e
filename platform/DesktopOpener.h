#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Opens an address or a file with the desktop's default handler. Every open goes through the
// scheme gate: the caller names the schemes it allows, and anything else is refused before a
// handler is asked. The one in use is current(); tests put a fake there with setCurrent().
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    // The schemes for an address that comes from the engine and is meant for a browser.
    static QStringList webSchemes() { return {QStringLiteral("https"), QStringLiteral("http")}; }

    // A text that parses strictly as an absolute URL; nothing otherwise.
    static std::optional<QUrl> parseAddress(const QString& text);

    // Whether the gate lets the URL through: valid and absolute, its scheme (compared without
    // case) among allowedSchemes, a host for "http" and "https", and no host but this computer
    // for "file".
    static bool allows(const QUrl& url, const QStringList& allowedSchemes);

    // Opens the URL when the gate allows it. True when a handler was started.
    bool open(const QUrl& url, const QStringList& allowedSchemes);

    // Opens a file or folder of this computer by its absolute path; false for a relative or
    // missing path.
    bool openLocalPath(const QString& path);

    static DesktopOpener& current();
    // Makes `opener` the one in use (nothing: the desktop's own) and gives back the one before.
    static DesktopOpener* setCurrent(DesktopOpener* opener);

protected:
    // Hands a URL that passed the gate to the handler.
    virtual bool openUrl(const QUrl& url) = 0;
};
