#include "StreamRun.h"

#include "Engine.h"
#include "EngineCommands.h"
#include "EngineRuns.h"
#include "ProcessEvent.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// One output line: a trailing carriage return belongs to the line end.
QByteArray trimmed(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

StreamRun::StreamRun(std::vector<Step> steps, std::optional<bool> done, std::optional<QString> reason,
    std::optional<StreamLine> last, QObject* parent)
    : QObject(parent), steps_(std::move(steps)), done_(done), reason_(std::move(reason)), last_(std::move(last))
{
}

void StreamRun::reset()
{
    running_ = true;
    done_.reset();
    reason_.reset();
    steps_.clear();
    last_.reset();
    unavailable_ = false;
    trialUpload_ = TrialUploadReceipt();
}

void StreamRun::take(const StreamLine& line)
{
    last_ = line;
    if (line.error) {
        if (isUnknownCommand(*line.error)) {
            unavailable_ = true;
            reason_ = unavailableReason;
        } else {
            reason_ = *line.error;
        }
        done_ = false;
    } else if (line.kind == u"result") {
        done_ = line.ok.value_or(false);
        if (!*done_)
            reason_ = line.reason.value_or(stoppedReason);
    } else if (line.kind == u"step" && line.step && line.state) {
        const QString sentence = line.line.value_or(QString());
        if (*line.step == u"trial")
            trialUpload_.take(*line.state, line.upload, sentence);
        Step step{*line.step, *line.state, sentence};
        auto it = std::find_if(steps_.begin(), steps_.end(), [&](const Step& s) { return s.id == step.id; });
        if (it != steps_.end())
            *it = std::move(step);
        else
            steps_.push_back(std::move(step));
    }
    emit changed();
}

void StreamRun::finish(std::optional<QString> failure)
{
    if (failure) {
        reason_ = std::move(failure);
        done_ = false;
    } else if (!done_) {
        done_ = false;
        if (!reason_)
            reason_ = noAnswerReason;
    }
    running_ = false;
    process_ = nullptr;
    emit changed();
}

namespace {

// Reads the engine's lines until its output ends. It holds the process itself and reaches the run
// only through a guard, so a run dropped part-way leaves the engine to end by itself.
QCoro::Task<std::optional<QString>> follow(QPointer<StreamRun> run, std::unique_ptr<QProcess> process,
    std::function<void(StreamRun*, const StreamLine&)> take)
{
    QByteArray pending;
    auto takeLine = [&](const QByteArray& raw) {
        const QByteArray line = trimmed(raw);
        if (line.isEmpty())
            return;
        const std::optional<StreamLine> read = StreamLine::parse(line);
        if (read && run)
            take(run.data(), *read);
    };
    for (;;) {
        const bool ended = process->state() == QProcess::NotRunning;
        pending += process->readAllStandardOutput();
        qsizetype begin = 0;
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', begin)) {
            takeLine(pending.mid(begin, end - begin));
            begin = end + 1;
        }
        pending.remove(0, begin);
        // A line without end would fill memory: the run stops there.
        if (pending.size() > EngineRuns::answerCap) {
            process->kill();
            while (process->state() != QProcess::NotRunning)
                co_await ProcessEvent(process.get());
            co_return EngineRuns::tooLongSentence;
        }
        if (ended)
            break;
        // Taking a line reaches observers, which may run the event loop (a modal dialog): output or
        // an end seen meanwhile would wake nobody, so look again before waiting.
        if (process->bytesAvailable() > 0 || process->state() == QProcess::NotRunning)
            continue;
        co_await ProcessEvent(process.get());
    }
    // The last line counts without a line end.
    takeLine(pending);
    if (process->error() == QProcess::ReadError)
        co_return process->errorString();
    co_return std::nullopt;
}

} // namespace

QCoro::Task<> StreamRun::run(QStringList words)
{
    if (running_)
        co_return;
    reset();
    emit changed();

    std::unique_ptr<QProcess> process;
    try {
        process = Engine::start(words);
    } catch (const EngineError& e) {
        finish(e.userText());
        co_return;
    }
    process_ = process.get();

    QPointer<StreamRun> self(this);
    const std::optional<QString> failure = co_await follow(self, std::move(process),
        [](StreamRun* run, const StreamLine& line) { run->take(line); });
    if (self)
        self->finish(failure);
}

void StreamRun::stop()
{
    if (process_)
        process_->terminate();
}
