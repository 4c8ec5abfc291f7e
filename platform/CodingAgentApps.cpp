/*
 * Reads the settings afresh on each call and checks the value before using it.
 */
#include "CodingAgentApps.h"

#include "DesktopFiles.h"
#include "SchemeHandlers.h"

#include <QSettings>

QString CodingAgentApps::claudeScheme()
{
    const QString scheme = QSettings().value(claudeSchemeKey).toString().trimmed();
    return SchemeHandlers::isWellFormed(scheme) ? scheme.toLower() : defaultClaudeScheme;
}

QString CodingAgentApps::codexDesktopId()
{
    // An id that cannot name a file normalises to empty, which selects the default.
    const QString id = DesktopFiles::normalisedId(QSettings().value(codexDesktopIdKey).toString());
    return id.isEmpty() ? defaultCodexDesktopId : id;
}
