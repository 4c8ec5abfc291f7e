/*
 * Works out the paths of the key files under the home folder and runs outside tools, giving back
 * an exit code and one merged text. run moves its arguments into a closure for offThread, which
 * calls runNow. runNow prepares the process, cuts it off from the terminal, starts it and collects
 * its output until it exits. No state is kept between calls.
 */
#include "MasterKey.h"

#include "OffThread.h"
#include "ToolPaths.h"
#include "Utf8.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

const QString MasterKey::provider = ToolPaths::securityKeyProviderDefault();

QString MasterKey::folder()
{
    return QDir::homePath() + QStringLiteral("/.ssh/quorvane");
}

QString MasterKey::handle()
{
    return folder() + QStringLiteral("/master");
}

QString MasterKey::publicFile()
{
    return folder() + QStringLiteral("/master.pub");
}

QString MasterKey::recoveryFile()
{
    return folder() + QStringLiteral("/recovery.pub");
}

void MasterKey::detachFromTerminal(QProcess& process, QProcessEnvironment& environment)
{
    // An entry that is inherited or passed in by the caller stays as it is; "never" is just the
    // fallback.
    if (!environment.contains(QStringLiteral("SSH_ASKPASS_REQUIRE")))
        environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("never"));
    // The modifier runs in the child between fork and exec, where only async-signal-safe calls
    // such as setsid are allowed.
    process.setChildProcessModifier([] { ::setsid(); });
}

MasterKey::Result MasterKey::runNow(const QString& path, const QStringList& arguments,
                                    const std::optional<QString>& workingFolder, const Environment& env)
{
    QProcess process;
    // A path, never a name looked up in PATH: a relative one is taken from the current folder.
    process.setProgram(QFileInfo(path).absoluteFilePath());
    process.setArguments(arguments);
    if (workingFolder)
        process.setWorkingDirectory(*workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // Must follow the merge of env, because it looks for an entry already set, and must precede
    // setProcessEnvironment, which takes a copy.
    detachFromTerminal(process, environment);
    process.setProcessEnvironment(environment);

    process.start();
    if (!process.waitForStarted(-1))
        return {1, process.errorString()};

    QByteArray out;
    // Reading while the child runs keeps a full pipe from blocking it. A child that closes its
    // output early is still waited for below.
    while (process.waitForReadyRead(-1))
        out += process.readAll();
    out += process.readAll();
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    // Picks up what arrived during the last wait. Output that strictUtf8 refuses becomes an empty
    // text, while the exit code is kept.
    out += process.readAll();
    // A child killed by a signal reads as the signal's number, as the exit status there.
    return {static_cast<qint32>(process.exitCode()), strictUtf8(out).value_or(QString())};
}

QCoro::Task<MasterKey::Result> MasterKey::run(QString path, QStringList arguments,
                                              std::optional<QString> workingFolder, Environment env)
{
    return offThread([path = std::move(path), arguments = std::move(arguments),
                      workingFolder = std::move(workingFolder), env = std::move(env)] {
        return runNow(path, arguments, workingFolder, env);
    });
}
