#include "ResidentHandleExport.h"

#include "KeyFiles.h"
#include "MasterKey.h"
#include "SecurityKeyLine.h"
#include "SystemError.h"
#include "ToolPaths.h"
#include "Utf8.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>

namespace ResidentHandleExport {

namespace {
const QByteArray overwritePrompt = QByteArrayLiteral("Overwrite (y/n)? ");

// Writes to the tool's input. A tool that has ended or no longer reads its input is not an
// error here: its status and output tell what happened. A failed write is only a closed input,
// and the tool may still show as running until its end is noticed, so it is never judged by it.
void answer(QProcess& tool, const QByteArray& text, const QDeadlineTimer& deadline)
{
    if (tool.state() != QProcess::Running)
        return;
    tool.write(text);
    while (tool.bytesToWrite() > 0 && tool.state() == QProcess::Running && !deadline.hasExpired()) {
        if (!tool.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
            return;
    }
}
}

bool handleMatches(const QString& handlePath, const QString& publicKey)
{
    if (!KeyFiles::isPrivate(handlePath, false))
        return false;
    const MasterKey::Result r = MasterKey::runNow(ToolPaths::sshKeygen(),
                                                  {QStringLiteral("-y"), QStringLiteral("-P"), QString(),
                                                   QStringLiteral("-f"), handlePath});
    return r.code == 0 && SecurityKeyLine::publicFields(r.out) == SecurityKeyLine::publicFields(publicKey);
}

std::optional<Handle> exportedMatch(const QString& folder, const QByteArray& point)
{
    for (const QString& name : KeyFiles::list(folder)) {
        if (!name.endsWith(QStringLiteral(".pub")) || name.size() <= 4)
            continue;
        const QString path = folder + u'/' + name;
        const std::optional<QByteArray> bytes = KeyFiles::read(path);
        const std::optional<QString> text = bytes ? strictUtf8(*bytes) : std::nullopt;
        if (!text)
            continue;
        const QString line = text->trimmed();
        if (SecurityKeyLine::publicPoint(line) != point)
            continue;
        const QString twin = path.chopped(4);
        if (!handleMatches(twin, line))
            continue;
        return Handle{line, KeyFiles::readOrThrow(twin)};
    }
    return std::nullopt;
}

Handle exportResidentHandle(const QString& hash, const QByteArray& point, std::chrono::milliseconds deadlineAfter)
{
    const QDeadlineTimer deadline(deadlineAfter);
    const QString scratch = KeyFiles::makeScratchFolder(QStringLiteral("quorvane-device-"));
    QProcess tool;
    const auto cleanUp = qScopeGuard([&] {
        tool.closeWriteChannel();
        if (tool.state() != QProcess::NotRunning) {
            tool.terminate();
            if (!tool.waitForFinished(5000)) {
                tool.kill();
                tool.waitForFinished(-1);
            }
        }
        KeyFiles::removeTree(scratch);
    });

    tool.setProgram(ToolPaths::sshKeygen());
    tool.setArguments({QStringLiteral("-K"), QStringLiteral("-w"), MasterKey::provider, QStringLiteral("-N"), QString()});
    tool.setWorkingDirectory(scratch);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KEYCHAIN_CERTIFICATES"), hash);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // The PIN question comes first; without a terminal it reads the line feed written below.
    environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("never"));
    MasterKey::detachFromTerminal(tool, environment);
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start();
    if (!tool.waitForStarted(-1))
        throw SystemError(tool.errorString());

    answer(tool, QByteArrayLiteral("\n"), deadline);

    // A later key of the same file name overwrites the earlier one, so a match is taken at the
    // first prompt that follows it. The tail kept between reads finds a prompt split in two.
    std::optional<Handle> kept;
    QByteArray buffer;
    bool timedOut = false;
    for (;;) {
        if (deadline.hasExpired()) {
            timedOut = true;
            break;
        }
        if (tool.bytesAvailable() == 0 && !tool.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            if (tool.state() == QProcess::NotRunning || tool.error() != QProcess::Timedout)
                break;
            continue;
        }
        buffer += tool.readAll();
        for (qsizetype at = buffer.indexOf(overwritePrompt); at >= 0; at = buffer.indexOf(overwritePrompt)) {
            if (!kept)
                kept = exportedMatch(scratch, point);
            answer(tool, QByteArrayLiteral("y\n"), deadline);
            buffer.remove(0, at + overwritePrompt.size());
        }
        if (buffer.size() > overwritePrompt.size() - 1)
            buffer = buffer.right(overwritePrompt.size() - 1);
    }
    if (!timedOut && tool.state() != QProcess::NotRunning && !tool.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime()))))
        timedOut = tool.state() != QProcess::NotRunning;
    if (timedOut) {
        tool.terminate();
        if (!tool.waitForFinished(5000)) {
            tool.kill();
            tool.waitForFinished(-1);
        }
    }

    // An ended tool reads as the signal's number; one that ended itself with 0 after the
    // deadline still did not finish in time.
    int status = tool.exitCode();
    if (timedOut && status == 0)
        status = 1;
    if (status != 0)
        throw MasterKey::Failure(QStringLiteral("macOS could not export the device’s SSH handle (exit %1).").arg(status));
    if (kept)
        return *kept;
    if (std::optional<Handle> found = exportedMatch(scratch, point))
        return *found;
    throw MasterKey::Failure(QStringLiteral("The exported SSH handles did not match the device certificate."));
}

} // namespace ResidentHandleExport
