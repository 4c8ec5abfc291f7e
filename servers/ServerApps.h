#pragma once

#include "AppsWords.h"
#include "ServerLine.h"

#include <QPointer>
#include <QWidget>

#include <optional>

#include "CommitPicker.h"
class GroupedForm;
#include <QMessageBox>
class Store;

// The Apps page of a server with a deploy gate: the notice of what this computer may do, one
// section per stack, the recent deploys and a fixed footer. Requests are confirmed in an alert
// or the commit picker and then sent step by step over ssh; the gate is read again after each.
class ServerApps : public QWidget {
    Q_OBJECT
public:
    ServerApps(Store& store, const ServerLine& server, const GateLine& gate, QWidget* parent = nullptr);

    void setServer(const ServerLine& server, const GateLine& gate);
    // Sends the request's steps and reads the gate again.
    QCoro::Task<> run(ServerAppsAsk ask);
    void ask(const ServerAppsAsk& ask);
    void pick(const AppStack& stack, bool back);

    bool working() const { return working_; }
    std::optional<QString> mine() const { return mine_; }
    QMessageBox* alert() const { return alert_; }
    CommitPicker* picker() const { return picker_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend struct ServerAppsTasks;
    void update();

    Store& store_;
    ServerLine server_;
    GateLine gate_;
    std::optional<QString> mine_;
    bool working_ = false;
    QPointer<QMessageBox> alert_;
    QPointer<CommitPicker> picker_;
    GroupedForm* form_ = nullptr;

    bool built_ = false;
    std::optional<AppsView> shownView_;
    std::optional<QString> shownProblem_;
    std::optional<QString> shownMine_;
};
