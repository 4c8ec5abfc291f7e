#pragma once

#include "UserError.h"

#include <QCoroTask>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The names of the key folder and the master key, the runner that key and ssh work share, and
// the failure that carries a finished sentence for the user. Never instantiated.
class MasterKey {
public:
    MasterKey() = delete;

    // A key, process or ssh failure. Every throw site writes its own sentence; catchers show
    // userText() unchanged.
    class Failure : public UserError {
    public:
        explicit Failure(std::optional<QString> errorDescription)
            : UserError(errorDescription.value_or(QString())), errorDescription_(std::move(errorDescription)) {}
        const std::optional<QString>& errorDescription() const noexcept { return errorDescription_; }

    private:
        std::optional<QString> errorDescription_;
    };

    // What a tool run gives: its exit status and its standard output and error, as one text.
    struct Result {
        qint32 code = 0;
        QString out;
    };

    using Environment = QMap<QString, QString>;

    static inline const QString label = QStringLiteral("Quorvane Master");
    // The ssh security-key library of the key store, an absolute path in this program's tree.
    static const QString provider;

    // Worked out from the home folder at each use, so a changed HOME is followed.
    static QString folder();
    static QString handle();
    static QString publicFile();
    static QString recoveryFile();

    // Runs one tool with an argument list (no shell), an optional working folder and extra
    // environment entries that win over inherited ones. Standard input is at end of file. Never
    // throws: a launch failure is (1, the system's reason). The child runs on a worker thread, so
    // the awaiting coroutine never holds up the event loop.
    static QCoro::Task<Result> run(QString path, QStringList arguments,
                                   std::optional<QString> workingFolder = std::nullopt,
                                   Environment env = {});

    // The same run, blocking the calling thread until the child has exited. Only for code that
    // already runs off the main thread (device key making).
    static Result runNow(const QString& path, const QStringList& arguments,
                         const std::optional<QString>& workingFolder = std::nullopt,
                         const Environment& env = {});

    // A key or ssh tool started by the launcher never reads a terminal the person cannot see:
    // it runs in a session of its own without a controlling terminal, and ssh's prompt program
    // is not used unless `environment` asks for it.
    static void detachFromTerminal(QProcess& process, QProcessEnvironment& environment);
    // The master key and the recovery key. Each blocks while its tools run, so callers run it
    // off the main thread.

    // A freshly made recovery key, held only in memory until the user has saved it.
    struct Made {
        QString privateKey; // the key file's text, trimmed, with one line feed
        QString publicKey;  // the public line, trimmed
        QString passphrase;
    };

    // Lower-case letters without i, l and o, and the digits 2 to 9: nothing to misread.
    static inline const QString recoveryAlphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");

    // The master identity's hash as the identity tool lists it; none when it is not there.
    static std::optional<QString> identityHash();
    // Makes the master identity when it is missing, exports its handle into the key folder and
    // gives its public line (empty when it cannot be read back).
    static QString create();
    static Made makeRecovery();
    static void keepRecovery(const QString& publicLine);
    static std::optional<QString> publicKey();
    static std::optional<QString> recoveryPublicKey();

    // 25 characters of the alphabet from `nextByte`, bytes of 248 or more thrown away, grouped
    // five by five with "-". `nextByte` gives none when the source fails, which ends the drawing
    // with a failure.
    static QString drawPassphrase(const std::function<std::optional<quint8>()>& nextByte);
};
