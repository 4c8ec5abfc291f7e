#pragma once

#include "FloatingPanel.h"

#include <QString>
#include <QStringList>

#include <functional>

class CompanyRows;
class PanelRow;
class QScrollArea;
class Store;
struct Company;

// The company switcher under the main window's title: one row per company with its point, name
// and state word, a checkmark on the one shown, then "Add a company..." and, with two or more
// companies, "All companies". Every row closes the panel as it acts. Rows follow the store in
// place, built only for the companies in sight: past what the screen holds the rows scroll, and
// those that scroll away are given back.
class CompanyList : public FloatingPanel {
    Q_OBJECT
public:
    using OpenWindow = std::function<void(const QString& id)>;

    CompanyList(Store& store, OpenWindow openWindow, std::function<void()> close, QWidget* parent = nullptr);
    ~CompanyList() override;

    void refresh();

    // What a user sees: the names of the company rows from the top, the row of a company, whether
    // its checkmark shows, and the two rows below the divider (the last one absent with fewer
    // than two companies).
    QStringList rowNames() const;
    PanelRow* companyRow(const QString& companyId) const;
    bool checkmarkShown(const QString& companyId) const;
    PanelRow* addRow() const { return add_; }
    PanelRow* allRow() const;
    QScrollArea* rowArea() const;

private:
    class Row;

    void choose(const QString& companyId);
    Row* fill(Row* row, const Company& company, QWidget* canvas);

    Store& store_;
    OpenWindow openWindow_;
    std::function<void()> close_;
    CompanyRows* rows_;
    PanelRow* add_;
    PanelRow* all_;
};
