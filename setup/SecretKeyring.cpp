#include "SecretKeyring.h"

#include "ServiceSeam.h"

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Owns a job that has not finished yet: it is deleted later, never inside its own signal.
struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <typename J>
std::unique_ptr<J, JobDeleter> makeJob(const QString& service, const QString& account)
{
    std::unique_ptr<J, JobDeleter> job(new J(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

QCoro::Task<> finish(QKeychain::Job* job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

// The keyring's answer in words a user can act on; the bus's own message only where nothing better
// is known.
QString describe(const QKeychain::Job& job)
{
    const QString detail = job.errorString();
    if (job.error() == QKeychain::NoBackendAvailable || detail.contains(QStringLiteral("org.freedesktop.secrets"))
        || detail.contains(QStringLiteral("ServiceUnknown")))
        return QStringLiteral("no keyring answers on this desktop");
    if (job.error() == QKeychain::AccessDeniedByUser || job.error() == QKeychain::AccessDenied)
        return QStringLiteral("the keyring stayed locked or refused access");
    if (!detail.isEmpty())
        return detail;
    return QStringLiteral("the keyring did not answer");
}

ServiceSeam<Keyring, SecretKeyring> seam;

} // namespace

Keyring& Keyring::current()
{
    return seam.current();
}

Keyring* Keyring::setCurrent(Keyring* keyring)
{
    return seam.choose(keyring);
}

QCoro::Task<std::optional<QString>> SecretKeyring::read(QString service, QString account)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, account);
    co_await finish(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw Failure(describe(*job));
    co_return job->textData();
}

QCoro::Task<> SecretKeyring::write(QString service, QString account, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, account);
    job->setTextData(secret);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError)
        throw Failure(describe(*job));
}

QCoro::Task<> SecretKeyring::remove(QString service, QString account)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, account);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw Failure(describe(*job));
}
