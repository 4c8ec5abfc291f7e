/*
 * Checks URL schemes and gives access to the handler lookup in use, which the seam creates on
 * first need.
 */
#include "SchemeHandlers.h"

#include "ServiceSeam.h"
#include "XdgSchemeHandlers.h"

namespace {
ServiceSeam<SchemeHandlers, XdgSchemeHandlers> seam;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
}

bool SchemeHandlers::canOpen(const QUrl& url) const
{
    return url.isValid() && !url.scheme().isEmpty() && hasHandler(url.scheme());
}

bool SchemeHandlers::isWellFormed(const QString& scheme)
{
    if (scheme.isEmpty() || !isAsciiLetter(scheme[0]))
        return false;
    // Ranges are spelled out to keep non-ASCII letters and digits out. “a+b1” passes, “1a” fails
    // the first-letter test above and “a_b” fails here.
    for (const QChar c : scheme) {
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

SchemeHandlers& SchemeHandlers::current()
{
    return seam.current();
}

SchemeHandlers* SchemeHandlers::setCurrent(SchemeHandlers* handlers)
{
    return seam.choose(handlers);
}
