#pragma once

#include "RecordCompare.h"
#include "StreamLine.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <tuple>
#include <vector>

// One long engine command followed line by line. Every change of what it publishes emits
// changed(); views re-read what they show. The run belongs to its owner; dropping it does not stop
// the engine, stop() does.
class StreamRun : public QObject {
    Q_OBJECT

public:
    struct Step {
        QString id;
        QString state;
        QString line;

        auto tied() const { return std::tie(id, state, line); }
        const QString& identity() const { return id; }
    };

    static inline const QString unavailableReason = QStringLiteral("Not available yet.");
    static inline const QString stoppedReason = QStringLiteral("It stopped.");
    static inline const QString noAnswerReason =
        QStringLiteral("It ended without an answer. Look at the state of Live before trying again.");

    explicit StreamRun(std::vector<Step> steps = {}, std::optional<bool> done = std::nullopt,
        std::optional<QString> reason = std::nullopt, std::optional<StreamLine> last = std::nullopt,
        QObject* parent = nullptr);

    const std::vector<Step>& steps() const { return steps_; }
    bool running() const { return running_; }
    std::optional<bool> done() const { return done_; }
    const std::optional<QString>& reason() const { return reason_; }
    bool unavailable() const { return unavailable_; }
    const std::optional<StreamLine>& last() const { return last_; }
    const TrialUploadReceipt& trialUpload() const { return trialUpload_; }
    // The engine while the run reads its output; none otherwise.
    QProcess* process() const { return process_; }

    // Runs the command to its end; the outcome is only what the run publishes. A call while a run is
    // under way returns at once and changes nothing: one sheet must not send a command twice.
    QCoro::Task<> run(QStringList words);
    // Asks the engine to end (terminate signal); the run then ends through the end of its output.
    void stop();

signals:
    void changed();

private:
    void reset();
    void take(const StreamLine& line);
    void finish(std::optional<QString> failure);

    std::vector<Step> steps_;
    bool running_ = false;
    std::optional<bool> done_;
    std::optional<QString> reason_;
    bool unavailable_ = false;
    std::optional<StreamLine> last_;
    TrialUploadReceipt trialUpload_;
    QPointer<QProcess> process_;
};
