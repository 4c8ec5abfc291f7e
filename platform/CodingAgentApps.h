#pragma once

#include <QString>

// The outside coding agents as this computer knows them, kept in the settings so a user whose
// agents are installed under other names can point at them: the URL scheme of the Claude app's
// own links and the desktop-file id of the Codex app. A missing or malformed setting gives the
// default.
class CodingAgentApps {
public:
    CodingAgentApps() = delete;

    static inline const QString claudeSchemeKey = QStringLiteral("claudeScheme");
    static inline const QString codexDesktopIdKey = QStringLiteral("codexDesktopId");
    static inline const QString defaultClaudeScheme = QStringLiteral("claude");
    static inline const QString defaultCodexDesktopId = QStringLiteral("com.openai.codex.desktop");

    // Lower case.
    static QString claudeScheme();
    // With its ".desktop" ending.
    static QString codexDesktopId();
};
