#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

// The one-time sign-in link of the shared test room: the engine names the room's recovery target,
// which must be the test room's, and the owner password recovery turns it into a link.
namespace TestRoomSignIn {

inline const QString company = QStringLiteral("compose-probe");
inline const QString room = QStringLiteral("qv-compose-test");
inline const QString badTarget = QStringLiteral("Couldn’t verify the test room’s sign-in settings.");

// Throws a user error with its sentence; the link is never logged.
QCoro::Task<QUrl> link();

} // namespace TestRoomSignIn
