#pragma once

#include "CompanyRecords.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class InkLabel;
class LeanButton;
class PanelRow;
class PointView;
class ProgressSpinner;
class StateWord;
class Store;

// One company in the tray's panel: its point, name and state word. A company that goes plainly
// gets one control at the trailing edge (a spinner while an operation of it runs, "Stop" while
// it runs, "Start" while it can start); one that needs the user, or failed, is a row as a whole
// that opens the main window on it.
class MenuCompanyRow : public QWidget {
    Q_OBJECT
public:
    using Show = std::function<void(const std::optional<QString>& companyId)>;

    MenuCompanyRow(Store& store, const Company& company, Show show, QWidget* parent = nullptr);

    void setCompany(const Company& company);
    void refresh();

    const QString& companyId() const { return company_.id; }

    // What a user sees: whether the whole row is a button, and the trailing control shown now
    // (null when there is none).
    PanelRow* rowButton() const;
    LeanButton* stopButton() const;
    LeanButton* startButton() const;
    ProgressSpinner* spinner() const;
    QString shownName() const;
    QString shownWord() const;

private:
    class Label;

    Store& store_;
    Company company_;
    Show show_;
    QWidget* plain_;
    Label* plainLabel_;
    ProgressSpinner* spinner_;
    LeanButton* stop_;
    LeanButton* start_;
    PanelRow* button_;
    Label* buttonLabel_;
};
