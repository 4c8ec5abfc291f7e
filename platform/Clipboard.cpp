/*
 * Both functions share one seam, so setCurrent() decides what later current() calls return.
 */
#include "Clipboard.h"

#include "QtClipboard.h"
#include "ServiceSeam.h"

namespace {
ServiceSeam<Clipboard, QtClipboard> seam;
}

Clipboard& Clipboard::current()
{
    return seam.current();
}

Clipboard* Clipboard::setCurrent(Clipboard* clipboard)
{
    return seam.choose(clipboard);
}
