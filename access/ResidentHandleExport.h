#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// Getting a device key's ssh handle out of the Secure Enclave with `ssh-keygen -K`, and checking
// handles against a public key. Blocking: only for worker threads.
namespace ResidentHandleExport {

struct Handle {
    QString publicKey;  // the trimmed public key line
    QByteArray bytes;   // the handle file, byte for byte
};

// Yes only when the handle file is private and `ssh-keygen -y` reads from it the same type and
// key as `publicKey`.
bool handleMatches(const QString& handlePath, const QString& publicKey);

// The first exported handle in `folder` whose public key is `point`; none when none is.
std::optional<Handle> exportedMatch(const QString& folder, const QByteArray& point);

// How long an export may take before the tool is ended and the export fails.
inline constexpr std::chrono::milliseconds exportDeadline {60000};

// Exports the resident handles of the identity `hash` into a fresh private scratch folder,
// answering every overwrite prompt, and gives the handle whose key is `point`. A tool still
// running at `deadline` is ended and fails the export like a tool that failed.
Handle exportResidentHandle(const QString& hash, const QByteArray& point,
                            std::chrono::milliseconds deadline = exportDeadline);

} // namespace ResidentHandleExport
