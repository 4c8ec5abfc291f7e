/*
 * Maps each activity of the try page to a fixed progress sentence.
 */
#include "TryActivity.h"

QString word(TryActivity activity)
{
    switch (activity) {
    case TryActivity::starting:
        return QStringLiteral("Checking the work folder and the company…");
    case TryActivity::asking:
        return QStringLiteral("Sending your request…");
    case TryActivity::withdrawing:
        return QStringLiteral("Withdrawing your request…");
    case TryActivity::answering:
        return QStringLiteral("Sending your answer…");
    case TryActivity::signingIn:
        return QStringLiteral("Preparing your test room sign-in…");
    case TryActivity::openingCompanyTest:
        return QStringLiteral("Checking the company’s Test room…");
    case TryActivity::returning:
        return QStringLiteral("Returning to the released version…");
    }
    // The switch has no default, so a compiler can warn when a new activity lacks its sentence; a
    // value outside the enum gives an empty string.
    return {};
}
