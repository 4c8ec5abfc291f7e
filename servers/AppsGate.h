#pragma once

#include "GateRecords.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The deploy gate's four actions, sent by this application over ssh as the gate's user with the
// master key, and the rule of which actions this computer may take. Never instantiated.
class AppsGate {
public:
    AppsGate() = delete;

    // One action on a stack.
    struct Step {
        enum class Kind { deploy, back, hold, resume };
        Kind kind = Kind::hold;
        QString part;
        QString sha;

        static Step deploy(QString part, QString sha) { return {Kind::deploy, std::move(part), std::move(sha)}; }
        static Step back(QString part, QString sha) { return {Kind::back, std::move(part), std::move(sha)}; }
        static Step hold() { return {Kind::hold, {}, {}}; }
        static Step resume() { return {Kind::resume, {}, {}}; }

        friend bool operator==(const Step&, const Step&) = default;
    };

    // The command words of a step on a stack, as the gate receives them joined by spaces.
    static QStringList request(const Step& step, const QString& stack);

    // Sends the step over ssh. Every word, the gate's user and the host are checked first, so
    // nothing the engine hands over can become an ssh option or a second command. Gives the
    // combined output when the gate took it; throws MasterKey::Failure with a finished sentence
    // otherwise. The ssh process runs off the main thread.
    static QCoro::Task<QString> run(Step step, QString stack, QString host, QString user);

    // The SHA-256 fingerprint of this computer's master public key; none without one. Blocks
    // while ssh-keygen runs: call it off the main thread.
    static std::optional<QString> fingerprint();

    // Whether this computer may send `verb` to the gate read as `view`.
    static bool may(const QString& verb, const AppsView& view, const std::optional<QString>& mine);

    // The sentence of a step the gate did not take: the output's last non-empty line.
    static QString failureSentence(const QString& out);

    // The whole-text checks of what goes on the ssh command line.
    static bool isWord(const QString& word);
    static bool isUser(const QString& user);
    static bool isHost(const QString& host);
};

inline size_t qHash(const AppsGate::Step& step, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(step.kind), step.part, step.sha);
}
