/*
 * Derives from the target everything that differs between Live and the Test copy: engine commands,
 * identity labels and key folders. The engine calls share one prefix helper, and labels and
 * folders share one spelling of the key UUID, so the same inputs lead back to the same key.
 */
#include "LocalDeviceTarget.h"

std::optional<LocalDeviceTarget> LocalDeviceTarget::fromRawValue(const QString& word)
{
    if (word == u"ordinary")
        return ordinary;
    if (word == u"preview")
        return preview;
    return std::nullopt;
}

QString LocalDeviceTarget::rawValue() const
{
    return isPreview() ? QStringLiteral("preview") : QStringLiteral("ordinary");
}

QString LocalDeviceTarget::title() const
{
    return isPreview() ? QStringLiteral("Test copy") : QStringLiteral("Live");
}

namespace {
// For the preview target "status" becomes "local-preview-status", otherwise "local-status".
QString command(const LocalDeviceTarget& target, const char* rest)
{
    return (target.isPreview() ? QStringLiteral("local-preview-") : QStringLiteral("local-"))
        + QLatin1String(rest);
}
}

QStringList LocalDeviceTarget::discovery(const QString& company) const
{
    return {command(*this, "discover"), company};
}

QStringList LocalDeviceTarget::status(const QString& company) const
{
    return {command(*this, "status"), company};
}

QStringList LocalDeviceTarget::continueRequest(const QString& company) const
{
    return {command(*this, "request"), company};
}

QStringList LocalDeviceTarget::request(const QString& company, LocalDeviceProfile profile, const QUuid& key) const
{
    QStringList words = continueRequest(company);
    words << word(profile) << keyText(key);
    return words;
}

QString LocalDeviceTarget::keyLabel(const QString& company, const QUuid& key) const
{
    // Separate prefixes keep Live and Test identities apart. Existing keys are found by this exact
    // text, so changing it would orphan them.
    const QString start = isPreview() ? QStringLiteral("QVLocalTest2") : QStringLiteral("QVLocal2");
    return start + u'-' + company.left(25) + u'-' + keyText(key);
}

QString LocalDeviceTarget::keyDirectory(const QString& root, const QString& company, const QUuid& key) const
{
    // The company goes into the path unchecked; LocalDeviceKey::create tests its form beforehand.
    QString path = root + QStringLiteral("/devices/") + company;
    if (isPreview())
        path += QStringLiteral("/test-copy");
    return path + u'/' + keyText(key);
}

QString keyText(const QUuid& key)
{
    return key.toString(QUuid::WithoutBraces).toLower();
}
