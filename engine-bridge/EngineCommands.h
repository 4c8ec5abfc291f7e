#pragma once

#include <QString>

// The engine's phrase for a command word it does not know: "tavrel knows …".
inline const QString unknownCommandPhrase = QStringLiteral("tavrel knows");

inline bool isUnknownCommand(const QString& engineErrorText)
{
    return engineErrorText.startsWith(unknownCommandPhrase);
}
