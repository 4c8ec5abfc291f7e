#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class CompanyRows;
class InkLabel;
class MenuCompanyRow;
class PanelRow;
class QScrollArea;
class Store;

// The tray's panel, 290 points wide: every company with its point, name and state word (with
// Stop or Start, or as a row that opens the main window on it), then "Open Quorvane" and "Quit"
// (Ctrl+Q). Each time it is shown it reads the device access of the companies that use it.
// Company rows are kept by id and built only for the companies in sight: past what the screen
// holds the list scrolls, and the rows that scroll away are given back.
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

    // What a user sees: the rows built now (those in sight) from the top, and the row of a
    // company when it is one of them.
    std::vector<MenuCompanyRow*> rows() const;
    MenuCompanyRow* row(const QString& companyId) const;
    // The company list's scrolling area; taller lists than the screen holds scroll in it.
    QScrollArea* rowArea() const;
    // The height of one company row and the room between two.
    static constexpr int rowHeight = 40;
    static constexpr int rowSpacing = 2;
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
    CompanyRows* rows_;
    InkLabel* empty_;
    PanelRow* open_;
    PanelRow* quit_;
};
