#pragma once

#include "TerminalRunner.h"

#include <QList>

// Test double: keeps each run that passed the checks instead of opening a terminal.
class FakeTerminal : public TerminalRunner {
public:
    struct Run {
        QString folder;
        QStringList command;
    };
    QList<Run> runs;
    bool answer = true;

protected:
    bool start(const QString& folder, const QStringList& command) override
    {
        runs.push_back({folder, command});
        return answer;
    }
};
