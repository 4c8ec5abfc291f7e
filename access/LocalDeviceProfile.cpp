/*
 * Translates a device key's profile into the engine's word, the user's label and the sc_auth
 * protection word, and reads the engine's word back.
 */
#include "LocalDeviceProfile.h"

QString word(LocalDeviceProfile profile)
{
    switch (profile) {
    case LocalDeviceProfile::userVerification:
        return QStringLiteral("user-verification");
    case LocalDeviceProfile::devicePossession:
        return QStringLiteral("device-possession");
    }
    // Reached just for a value outside the enumerators; the result is then a null string.
    return {};
}

std::optional<LocalDeviceProfile> enumFromWord(LocalDeviceProfile, const QString& text)
{
    // Compares against word() itself, so reading and writing cannot drift apart. The match is
    // exact: "User-Verification" gives none. A new profile must be added to this list too.
    for (LocalDeviceProfile p : {LocalDeviceProfile::userVerification, LocalDeviceProfile::devicePossession})
        if (word(p) == text)
            return p;
    return std::nullopt;
}

std::optional<LocalDeviceProfile> localDeviceProfile(const QString& text)
{
    return enumFromWord(LocalDeviceProfile{}, text);
}

QString label(LocalDeviceProfile profile)
{
    switch (profile) {
    case LocalDeviceProfile::userVerification:
        return QStringLiteral("Touch ID for connections");
    case LocalDeviceProfile::devicePossession:
        return QStringLiteral("No Touch ID after approval");
    }
    return {};
}

QString protection(LocalDeviceProfile profile)
{
    switch (profile) {
    case LocalDeviceProfile::userVerification:
        return QStringLiteral("bio");
    case LocalDeviceProfile::devicePossession:
        return QStringLiteral("none");
    }
    return {};
}
