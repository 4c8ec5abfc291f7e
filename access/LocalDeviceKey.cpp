/*
 * Makes or finds one Secure Enclave identity and leaves a key folder whose contents agree with it.
 * The identity's label leads to a hash from sc_auth, the hash leads to a public point from the
 * certificates, and that point is what both the stored files and a fresh export are held against.
 * Nothing is cached between calls, so each call asks sc_auth again and can pick up where an
 * earlier one stopped. Failures are thrown from the step that meets them, and the background
 * variant merely moves the same blocking work off the calling thread.
 */
#include "LocalDeviceKey.h"

#include "DeviceCertificates.h"
#include "KeyFiles.h"
#include "MasterKey.h"
#include "OffThread.h"
#include "ResidentHandleExport.h"
#include "SecurityKeyLine.h"
#include "ToolPaths.h"
#include "Utf8.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>

namespace {
using Failure = MasterKey::Failure;

const QString identityKind = QStringLiteral("p-256-ne");

// The one identity row for `label`, as sc_auth lists them: kind, hash, protection, label.
std::optional<QString> identityHash(const QString& label, const QString& protection)
{
    // A failed listing must throw: returning none would read as "no such key" and make create()
    // add a second identity under the label.
    const MasterKey::Result listed = MasterKey::runNow(ToolPaths::scAuth(), {QStringLiteral("list-ctk-identities")});
    if (listed.code != 0)
        throw Failure(QStringLiteral("macOS could not list the Secure Enclave device keys."));

    const QRegularExpression space(QStringLiteral("\\s+"));
    std::vector<QStringList> rows;
    for (const QString& line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(space, Qt::SkipEmptyParts);
        // The label is compared as a single field, which works because a valid company id and the
        // key text contain no spaces. Header lines and other kinds of key drop out here.
        if (fields.size() >= 4 && fields[0] == identityKind && fields[3] == label)
            rows.push_back(fields);
    }
    if (rows.empty())
        return std::nullopt;
    // With two rows there is no telling which key the folder belongs to, so neither is picked.
    if (rows.size() > 1)
        throw Failure(QStringLiteral("More than one Secure Enclave identity exists for this company."));
    const QStringList& row = rows.front();
    // Protection is compared after the label match, so a key made with "none" is refused when
    // "bio" is asked for, not treated as missing and made again.
    if (row[2] != protection)
        throw Failure(QStringLiteral("The Secure Enclave key belongs to a different device access profile."));
    const QRegularExpression hashForm(QRegularExpression::anchoredPattern(QStringLiteral("[A-Fa-f0-9]{40,64}")));
    if (!hashForm.match(row[1]).hasMatch())
        throw Failure(QStringLiteral("macOS returned an invalid device identity."));
    return row[1];
}

bool isPoint(const QByteArray& bytes)
{
    // An uncompressed P-256 point is the byte 0x04 and two 32-byte coordinates, 1 + 32 + 32 = 65.
    // The size test comes first so that an empty array is never indexed.
    return bytes.size() == 65 && static_cast<unsigned char>(bytes[0]) == 0x04;
}

// The public point of the identity's certificate. A 40-digit hash names the key by its
// application label, any other length is the SHA-256 of the point.
QByteArray certificatePoint(const QString& label, const QString& hash)
{
    const auto certificates = DeviceCertificates::current()->withLabel(label);
    if (!certificates)
        throw Failure(QStringLiteral("macOS could not find the device certificate."));
    // toHex() writes lower case while the listed hash may be upper case, so a lowered copy is
    // compared and the original stays as listed.
    const QString wanted = hash.toLower();
    // A set, so several certificates for the same key count as one point; no match or two
    // different keys fails below.
    std::set<QByteArray> points;
    for (const DeviceCertificate& certificate : *certificates) {
        if (!isPoint(certificate.publicKey))
            continue;
        QByteArray named;
        if (hash.size() == 40) {
            if (!certificate.applicationLabel)
                continue;
            named = *certificate.applicationLabel;
        } else {
            named = QCryptographicHash::hash(certificate.publicKey, QCryptographicHash::Sha256);
        }
        if (QString::fromLatin1(named.toHex()) == wanted)
            points.insert(certificate.publicKey);
    }
    if (points.size() != 1)
        throw Failure(QStringLiteral("The device certificate does not match its Secure Enclave identity."));
    return *points.begin();
}

std::optional<QString> readText(const QString& path)
{
    const std::optional<QByteArray> bytes = KeyFiles::read(path);
    return bytes ? strictUtf8(*bytes) : std::nullopt;
}

// The folder and each one above it up to `root` are private. A complete folder that someone
// opened since is not handed out again: it goes the way of a new one, which refuses it.
bool privateUpTo(const QString& folder, const QString& root)
{
    const QString top = QDir::cleanPath(root);
    // Walks upwards: for root /r and folder /r/devices/acme it checks acme, devices and then /r
    // itself, where it succeeds. A folder outside the root, even /r2, ends the loop without
    // reaching the root and gives false.
    for (QString dir = QDir::cleanPath(folder); dir.startsWith(top); dir = QFileInfo(dir).path()) {
        if (!KeyFiles::isPrivate(dir, true))
            return false;
        if (dir == top)
            return true;
    }
    return false;
}
}

LocalDeviceKey::Identity LocalDeviceKey::create(const QString& company, LocalDeviceProfile profile,
                                                const QUuid& keyID, LocalDeviceTarget target)
{
    // Checked before any tool runs, so a refused profile leaves no identity behind.
    if (target.isPreview() && profile != LocalDeviceProfile::userVerification)
        throw Failure(QStringLiteral("The Test copy requires Touch ID for connections."));
    // \A…\z: a trailing line feed must not pass as the end of the id. Patterns are made per call:
    // one pattern object is not to be shared between threads.
    const QRegularExpression companyForm(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]+(?:-[a-z0-9]+)*")));
    // The id becomes part of a path and of the label, so it is limited to lower-case letters,
    // digits and single inner hyphens: "acme-2" passes, while "", "Acme", "a--b" and "../a" fail.
    if (company.size() > 64 || !companyForm.match(company).hasMatch())
        throw Failure(QStringLiteral("Choose a valid company first."));

    const QString label = target.keyLabel(company, keyID);
    const QString root = MasterKey::folder();
    const QString folder = target.keyDirectory(root, company, keyID);
    const QString protectionWord = protection(profile);
    const QString keyFile = folder + QStringLiteral("/key");
    const QString publicFile = folder + QStringLiteral("/key.pub");
    const QString hashFile = folder + QStringLiteral("/keychain.hash");

    // If an earlier call made the identity but failed before its folder was complete, the same key
    // UUID finds it here and creation is skipped.
    std::optional<QString> hash = identityHash(label, protectionWord);
    if (!hash) {
        const MasterKey::Result made = MasterKey::runNow(
            ToolPaths::scAuth(), {QStringLiteral("create-ctk-identity"), QStringLiteral("-l"), label, QStringLiteral("-k"),
                                  identityKind, QStringLiteral("-t"), protectionWord});
        if (made.code != 0)
            throw Failure(QStringLiteral("macOS could not create the company’s device key."));
        // The hash is taken from a new listing, which also puts the new key through the same
        // checks as an existing one.
        hash = identityHash(label, protectionWord);
        if (!hash)
            throw Failure(QStringLiteral("The device key was not found in the Secure Enclave."));
    }

    const QByteArray point = certificatePoint(label, *hash);

    const std::optional<QString> storedHash = readText(hashFile);
    // The stored files are reused if the hash, the folder modes, the public point and the handle
    // all agree; any mismatch falls through to a new export, not to an error.
    if (storedHash && storedHash->trimmed() == *hash && privateUpTo(folder, root)) {
        const std::optional<QString> stored = readText(publicFile);
        if (stored) {
            const QString line = stored->trimmed();
            if (SecurityKeyLine::publicPoint(line) == point && ResidentHandleExport::handleMatches(keyFile, line))
                return {line, keyFile, *hash};
        }
    }

    // Exported before the folder is touched, so a failure thrown here leaves the earlier files as
    // they were.
    const ResidentHandleExport::Handle exported = ResidentHandleExport::exportResidentHandle(*hash, point);

    if (!KeyFiles::makePrivateFolder(folder, root))
        throw Failure(QStringLiteral("This company’s device folder must be private."));
    // Without the hash file the folder counts as unfinished until everything else is written.
    KeyFiles::removeIfExists(hashFile);
    KeyFiles::writeAtomically(keyFile, exported.bytes);
    // Owner read and write, set before the hash file marks the folder as finished.
    KeyFiles::setMode(keyFile, 0600);
    KeyFiles::writeAtomically(publicFile, (exported.publicKey + u'\n').toUtf8());
    // The added line feed is trimmed again when the file is compared on the next call.
    KeyFiles::writeAtomically(hashFile, (*hash + u'\n').toUtf8());
    return {exported.publicKey, keyFile, *hash};
}

QCoro::Task<LocalDeviceKey::Identity> LocalDeviceKey::createInBackground(QString company, LocalDeviceProfile profile,
                                                                         QUuid keyID, LocalDeviceTarget target)
{
    // The lambda holds its own copies, since the work may outlast the caller's arguments.
    return offThread([company = std::move(company), profile, keyID, target] {
        return create(company, profile, keyID, target);
    });
}
