#pragma once

#include <QString>

// Where the key and ssh tools are. Each has a setting under "toolPaths/" so a machine, or a
// test, can point at another program that speaks the same arguments; an absent or empty setting
// means the default. Read at every use and safe from any thread.
class ToolPaths {
public:
    ToolPaths() = delete;

    // The key store's identity tool and ssh security-key library stand in for the system's own;
    // both lie in this program's tree (bin/ and lib/quorvane/), in a build and an installed tree
    // alike.
    static QString scAuthDefault();
    static QString securityKeyProviderDefault();
    static inline const QString sshKeygenDefault = QStringLiteral("/usr/bin/ssh-keygen");
    static inline const QString sshDefault = QStringLiteral("/usr/bin/ssh");

    static inline const QString scAuthKey = QStringLiteral("toolPaths/sc_auth");
    static inline const QString sshKeygenKey = QStringLiteral("toolPaths/ssh-keygen");
    static inline const QString sshKey = QStringLiteral("toolPaths/ssh");

    static QString scAuth();
    static QString sshKeygen();
    static QString ssh();
};
