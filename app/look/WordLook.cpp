/*
 * Maps a WordLook's flags to a colour and a font weight.
 */
#include "WordLook.h"

#include "Ink.h"
#include "LookFont.h"

InkPair wordColor(const WordLook& look)
{
    // Tested first, so amber wins over red when both apply.
    if (look.asksPerson || look.pointNeedsYou)
        return Ink::amber;
    if (look.pointFailed)
        return Ink::red;
    return Ink::secondary;
}

QFont::Weight nameWeight(const WordLook& look)
{
    return look.runsPlainly ? Weight::medium : Weight::regular;
}
