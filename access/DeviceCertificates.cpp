#include "DeviceCertificates.h"

#include "KeyStore.h"

#include <QCryptographicHash>

#include <mutex>

namespace {
// The key store's keys stand in for the identity certificates: each key is one certificate of
// its label, whose application label is the SHA-1 of its point, as the identity list names it.
class StoreCertificates final : public DeviceCertificates {
public:
    std::optional<std::vector<DeviceCertificate>> withLabel(const QString& label) const override
    {
        try {
            const KeyStore::Store store(KeyStore::defaultFolder());
            std::vector<DeviceCertificate> found;
            const std::string wanted = label.toStdString();
            for (const KeyStore::Key& key : store.list()) {
                if (key.label != wanted)
                    continue;
                const QByteArray point(reinterpret_cast<const char*>(key.point.data()), qsizetype(key.point.size()));
                found.push_back({point, QCryptographicHash::hash(point, QCryptographicHash::Sha1)});
            }
            if (found.empty())
                return std::nullopt;
            return found;
        } catch (const KeyStore::Error&) {
            return std::nullopt;
        }
    }
};

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const DeviceCertificates>& installed()
{
    static std::shared_ptr<const DeviceCertificates> c = std::make_shared<StoreCertificates>();
    return c;
}
}

std::shared_ptr<const DeviceCertificates> DeviceCertificates::current()
{
    std::lock_guard guard(lock());
    return installed();
}

void DeviceCertificates::use(std::shared_ptr<const DeviceCertificates> certificates)
{
    std::lock_guard guard(lock());
    installed() = certificates ? std::move(certificates) : std::make_shared<StoreCertificates>();
}
