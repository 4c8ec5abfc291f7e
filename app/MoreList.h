#pragma once

#include "FloatingPanel.h"
#include "WorkbenchPage.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class LauncherViewState;
struct Company;
class QVBoxLayout;
class Store;

// One line of the More menu, in the menu's order.
struct MoreRow {
    enum class Kind {
        wayBack, divider, openLive, openApp, stop, connect, connectTestCopy, getLive, publish, update,
        getHelp, supportFile, showLog, appearance, tryChange, sources, servers, settings,
    };

    Kind kind;
    QString title;
    // The way back's second line ("Possible until …"); none for every other row.
    std::optional<QString> detail;

    friend bool operator==(const MoreRow&, const MoreRow&) = default;
};

// The main window's More menu: every action on the shown company that its page has no button
// for, each row present only while it can act, and "Settings..." always last. Every row closes
// the menu before it acts; rows that open a sheet set the window's sheet, rows of the workbench
// hand their page to `show`. Each time the menu is shown it checks the company's way back.
class MoreList : public FloatingPanel {
    Q_OBJECT
public:
    using Show = std::function<void(const WorkbenchPage& page)>;

    MoreList(Store& store, LauncherViewState& view, std::function<void()> close, Show show,
             std::function<void()> openSettings, QWidget* parent = nullptr);
    ~MoreList() override;

    // The rows the store's state calls for now, in order.
    static std::vector<MoreRow> rows(const Store& store);

    void refresh();

    // What a user sees: the rows' titles from the top, dividers as "—".
    QStringList titles() const;
    // The row button with this title; null when there is none.
    QWidget* row(const QString& title) const;
    // The key shown beside "Settings...".
    static QString settingsKey();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild(const std::vector<MoreRow>& before);
    QWidget* make(const MoreRow& row);
    void act(MoreRow::Kind kind);
    static void actOn(Store& store, QPointer<LauncherViewState> view, const Show& show, MoreRow::Kind kind,
                      const Company& company);

    Store& store_;
    LauncherViewState& view_;
    std::function<void()> close_;
    Show show_;
    std::function<void()> openSettings_;
    QVBoxLayout* column_;
    std::vector<MoreRow> shown_;
    std::vector<QWidget*> widgets_;
};
