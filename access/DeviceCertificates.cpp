#include "DeviceCertificates.h"

#include <mutex>

namespace {
class NoCertificates final : public DeviceCertificates {
public:
    std::optional<std::vector<DeviceCertificate>> withLabel(const QString&) const override { return std::nullopt; }
};

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const DeviceCertificates>& installed()
{
    static std::shared_ptr<const DeviceCertificates> c = std::make_shared<NoCertificates>();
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
    installed() = certificates ? std::move(certificates) : std::make_shared<NoCertificates>();
}
