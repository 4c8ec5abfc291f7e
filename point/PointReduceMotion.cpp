/*
 * Reads one stored flag when the shared object is first asked for, then saves and announces a new
 * value only when it differs.
 */
#include "PointReduceMotion.h"

#include <QSettings>

namespace {
const char* const key = "reduceMotion";
}

PointReduceMotion& PointReduceMotion::instance()
{
    static PointReduceMotion* setting = new PointReduceMotion;
    return *setting;
}

PointReduceMotion::PointReduceMotion()
{
    m_on = QSettings().value(key, false).toBool();
}

void PointReduceMotion::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    QSettings().setValue(key, on);
    emit changed(on);
}
