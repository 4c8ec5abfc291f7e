#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Which installed application opens addresses of a URL scheme. The one in use is current();
// tests put a fake there with setCurrent().
class SchemeHandlers {
public:
    virtual ~SchemeHandlers() = default;

    // The desktop-file id of the application that opens the scheme (compared without case);
    // nothing when none is installed or the scheme is not a well-formed one.
    virtual std::optional<QString> handlerFor(const QString& scheme) const = 0;

    bool hasHandler(const QString& scheme) const { return handlerFor(scheme).has_value(); }
    // Whether the URL is valid and an application opens its scheme.
    bool canOpen(const QUrl& url) const;

    // A scheme as RFC 3986 writes it: a letter, then letters, digits, "+", "-" or ".".
    static bool isWellFormed(const QString& scheme);

    static SchemeHandlers& current();
    // Makes `handlers` the one in use (nothing: the desktop's own) and gives back the one before.
    static SchemeHandlers* setCurrent(SchemeHandlers* handlers);
};
