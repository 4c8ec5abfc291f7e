/*
 * Reads the version text from Qt's application-wide setting on each call.
 */
#include "AppUpdate.h"

#include <QCoreApplication>

QString AppUpdate::thisVersion()
{
    return QCoreApplication::applicationVersion();
}
