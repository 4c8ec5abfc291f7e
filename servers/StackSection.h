#pragma once

#include "AppsWords.h"
#include "FormControls.h"

#include <functional>

// One app stack behind the gate: what its parts run, its auto-deploy rule, its containers, the
// last action when it did not end well, a newer commit, and the buttons of the gate's actions.
class StackSection : public FormSection {
    Q_OBJECT
public:
    StackSection(const AppStack& stack, std::function<bool(const QString&)> may, std::function<void(const ServerAppsAsk&)> ask,
                 std::function<void(bool)> pick, QWidget* parent = nullptr);
};

// What one part of a stack runs.
QWidget* partText(const std::optional<AppPart>& part);

// The gate's recent deploys, at most 12.
class HistorySection : public FormSection {
    Q_OBJECT
public:
    explicit HistorySection(const std::vector<AppDeploy>& history, QWidget* parent = nullptr);
};

// The one notice of what this computer may do at the gate.
class NoticeSection : public FormSection {
    Q_OBJECT
public:
    NoticeSection(const AppsWords::Label& notice, QWidget* parent = nullptr);
};
