#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class InkLabel;
class MenuCompanyRow;
class PanelRow;
class QVBoxLayout;
class Store;

// The tray's panel, 290 points wide: every company with its point, name and state word (with
// Stop or Start, or as a row that opens the main window on it), then "Open Quorvane" and "Quit"
// (Ctrl+Q). Each time it is shown it reads the device access of the companies that use it.
class MenuBarView : public QWidget {
    Q_OBJECT
public:
    // Brings the main window forward and the application to the front.
    using OpenMain = std::function<void()>;

    MenuBarView(Store& store, OpenMain openMain, std::function<void()> quit, QWidget* parent = nullptr);

    static constexpr int panelWidth = 290;

    void refresh();

    // The rows' action: selects the company when given one (and leaves the grid), then opens the
    // main window.
    void showMain(const std::optional<QString>& companyId);

    // What a user sees.
    std::vector<MenuCompanyRow*> rows() const;
    MenuCompanyRow* row(const QString& companyId) const;
    bool emptyNoteShown() const;
    PanelRow* openButton() const { return open_; }
    PanelRow* quitButton() const { return quit_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The panel's window goes before the main window comes.
    void closePanel();

    Store& store_;
    OpenMain openMain_;
    std::function<void()> quitAction_;
    QVBoxLayout* rows_;
    std::map<QString, MenuCompanyRow*> byId_;
    std::vector<QString> order_;
    InkLabel* empty_;
    PanelRow* open_;
    PanelRow* quit_;
};
