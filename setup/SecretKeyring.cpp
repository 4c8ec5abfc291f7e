#include "SecretKeyring.h"

#include "ServiceSeam.h"

#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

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

// Runs the job to its end. A job can finish inside start() (no backend at all), before anything
// waits for its signal: the flag sees that.
QCoro::Task<> finish(QKeychain::Job* job)
{
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    while (!finished)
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

QDBusMessage secretsCall(const QString& path, const QString& interface, const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path, interface, method);
}

// The Secret Service's items for the service and account, locked or not; none where it does not
// answer.
QCoro::Task<QList<QDBusObjectPath>> search(const QString& service, const QString& account)
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    Q_UNUSED(registered);
    QDBusMessage call = secretsCall(QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    const QMap<QString, QString> attributes{{QStringLiteral("server"), service}, {QStringLiteral("user"), account}};
    call << QVariant::fromValue(attributes);
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = watcher;
    if (!reply.isValid())
        co_return QList<QDBusObjectPath>();
    co_return reply.argumentAt<0>() + reply.argumentAt<1>();
}

// Names the item as the keyring manager shows it. A name that does not take leaves the secret kept.
QCoro::Task<> setLabel(const QString& service, const QString& account, const QString& label)
{
    const QList<QDBusObjectPath> items = co_await search(service, account);
    for (const QDBusObjectPath& item : items) {
        QDBusMessage call = secretsCall(item.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        call << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Label")
             << QVariant::fromValue(QDBusVariant(label));
        QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
        if (!watcher.isFinished())
            co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
}

ServiceSeam<Keyring, SecretKeyring> seam;

} // namespace

QCoro::Task<bool> Keyring::contains(QString service, QString account)
{
    const std::optional<QString> secret = co_await read(service, account);
    co_return secret.has_value();
}

Keyring& Keyring::current()
{
    return seam.current();
}

Keyring* Keyring::setCurrent(Keyring* keyring)
{
    return seam.choose(keyring);
}

QCoro::Task<bool> SecretKeyring::contains(QString service, QString account)
{
    // The Secret Service lists matching items without their secrets. Where it does not answer or
    // lists none (the secrets may live in another backend), the item is read instead.
    const QList<QDBusObjectPath> items = co_await search(service, account);
    if (!items.isEmpty())
        co_return true;
    co_return co_await Keyring::contains(service, account);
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

QCoro::Task<> SecretKeyring::write(QString service, QString account, QString secret, QString label)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, account);
    job->setTextData(secret);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError)
        throw Failure(describe(*job));
    co_await setLabel(service, account, label);
}

QCoro::Task<> SecretKeyring::remove(QString service, QString account)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, account);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw Failure(describe(*job));
}
