#pragma once

#include "InkPair.h"

#include <QFont>
#include <QString>

// What the look needs of a company's presence to show its state word: the short word, whether the
// company runs plainly, whether it asks the user, and whether its point needs the user or failed.
struct WordLook {
    QString word;
    bool runsPlainly = false;
    bool asksPerson = false;
    bool pointNeedsYou = false;
    bool pointFailed = false;

    friend bool operator==(const WordLook&, const WordLook&) = default;
};

// Amber when the company waits for the user, red when its start failed, secondary otherwise.
InkPair wordColor(const WordLook& look);
// The weight of the company's name beside its word: medium while it runs plainly.
QFont::Weight nameWeight(const WordLook& look);
