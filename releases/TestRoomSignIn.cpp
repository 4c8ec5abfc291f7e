#include "TestRoomSignIn.h"

#include "Engine.h"
#include "EngineError.h"

#include <QRegularExpression>

namespace {

// The engine's answer to "test-room-recovery-target"; the six fields of a recovery target.
struct RecoveryTarget {
    QString company;
    QString room;
    QString origin;
    QString host;
    QString user;
    QString key;

    static RecoveryTarget fromJson(const Json::Fields& f)
    {
        return {f.req<QString>("company"), f.req<QString>("room"), f.req<QString>("origin"),
            f.req<QString>("host"), f.req<QString>("user"), f.req<QString>("key")};
    }

    // The shapes a recovery target must have before anything is sent to its host.
    bool matches(const QString& companyId) const
    {
        static const QRegularExpression roomShape(QStringLiteral("^qv-[a-z0-9]+(?:-[a-z0-9]+)*$"));
        static const QRegularExpression hostShape(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]{0,252}$"));
        static const QRegularExpression userShape(QStringLiteral("^[a-z_][a-z0-9_-]{0,31}$"));
        static const QRegularExpression originShape(QStringLiteral("^https://[a-z0-9-]+(?:\\.[a-z0-9-]+)+$"));
        return company == companyId && roomShape.match(room).hasMatch() && room.size() <= 32
            && hostShape.match(host).hasMatch() && userShape.match(user).hasMatch()
            && originShape.match(origin).hasMatch() && origin.size() <= 261 && key.startsWith(QLatin1Char('/'));
    }
};

// Turns a checked target into an openable link: the Live page check, the device owner's approval
// and the ssh step of the owner password recovery. Until that recovery is part of this program,
// this computer cannot verify the administrator who would sign in.
QCoro::Task<QUrl> openableLink(RecoveryTarget target, QString companyName, QString reason)
{
    Q_UNUSED(target);
    Q_UNUSED(companyName);
    Q_UNUSED(reason);
    throw EngineError(QStringLiteral("This Mac can’t verify a server administrator."));
    co_return QUrl();
}

} // namespace

namespace TestRoomSignIn {

QCoro::Task<QUrl> link()
{
    const QStringList words{QStringLiteral("test-room-recovery-target")};
    const RecoveryTarget target = co_await Engine::call<RecoveryTarget>(words);
    if (!target.matches(company) || target.room != room)
        throw EngineError(badTarget);
    const QUrl url = co_await openableLink(target, QStringLiteral("the test room"),
        QStringLiteral("Prepare a one-time sign-in link for the shared test room."));
    co_return url;
}

} // namespace TestRoomSignIn
