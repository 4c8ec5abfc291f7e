#pragma once

#include <QString>

#include <optional>

// The credential profile of a device key: whether the key asks for the owner's presence at each
// connection (userVerification) or only the one approval stands (devicePossession).
enum class LocalDeviceProfile { userVerification, devicePossession };

// The engine's word: "user-verification", "device-possession".
QString word(LocalDeviceProfile profile);
// Found by the JSON reader; any other word gives none.
std::optional<LocalDeviceProfile> enumFromWord(LocalDeviceProfile, const QString& word);
std::optional<LocalDeviceProfile> localDeviceProfile(const QString& word);
// Shown to the user.
QString label(LocalDeviceProfile profile);
// The sc_auth protection word: "bio", "none".
QString protection(LocalDeviceProfile profile);
