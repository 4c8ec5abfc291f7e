#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// OpenSSH public key lines of security-key ECDSA P-256 keys, the kind a device key exports.
namespace SecurityKeyLine {

inline const QString keyType = QStringLiteral("sk-ecdsa-sha2-nistp256@openssh.com");

// The first two white-space separated fields (type and Base64 blob); a comment does not count.
QStringList publicFields(const QString& line);

// The 65-byte uncompressed point of a line of that key type whose blob is exactly the type,
// "nistp256", the point and the application "ssh:"; none for anything else.
std::optional<QByteArray> publicPoint(const QString& line);

} // namespace SecurityKeyLine
