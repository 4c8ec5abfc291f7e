#include "Clipboard.h"

#include "QtClipboard.h"

namespace {
Clipboard* chosen = nullptr;
}

Clipboard& Clipboard::current()
{
    static QtClipboard desktop;
    return chosen ? *chosen : desktop;
}

Clipboard* Clipboard::setCurrent(Clipboard* clipboard)
{
    Clipboard* before = chosen;
    chosen = clipboard;
    return before;
}
