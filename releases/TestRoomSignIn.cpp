/*
 * Asks the engine for the recovery target, checks it against the fixed company and room, and only
 * then requests a link for it.
 */
#include "TestRoomSignIn.h"

#include "Engine.h"
#include "EngineError.h"
#include "OwnerPasswordRecovery.h"

namespace TestRoomSignIn {

QCoro::Task<QUrl> link()
{
    const QStringList words{QStringLiteral("test-room-recovery-target")};
    const OwnerPasswordRecoveryTarget target = co_await Engine::call<OwnerPasswordRecoveryTarget>(words);
    // A mismatch in either throws before any link is requested.
    if (!target.matches(company) || target.room != room)
        throw EngineError(badTarget);
    const QString reason = QStringLiteral("Prepare a one-time sign-in link for the shared test room.");
    const QUrl url = co_await OwnerPasswordRecovery::openableLink(target, QStringLiteral("the test room"), reason);
    co_return url;
}

} // namespace TestRoomSignIn
