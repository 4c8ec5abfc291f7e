#pragma once

#include "CompanyRecords.h"
#include "Presence.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <map>
#include <optional>
#include <vector>

class PointSwitch;
class QScrollArea;
class QTimer;
class Store;

// All companies' points at once, in two columns of 190 points, each a compact switch of 132
// points with the company's name and state word under it. A click acts by the company's grid
// rule, a completed hold stops or cancels, and a short press on a starting point shows "Hold to
// cancel" under it for 1.6 seconds (one company at a time). The name selects the company and
// leaves the grid. Cells are kept by company id, so a press in progress outlives a new status;
// each is made when its row scrolls into view and given back once it is a screen away.
class PointGrid : public QWidget {
    Q_OBJECT
public:
    explicit PointGrid(Store& store, QWidget* parent = nullptr);
    ~PointGrid() override;

    // Seconds the hint stays.
    static constexpr int hintMilliseconds = 1600;

    void refresh();

    void click(const Company& company, const Presence& presence);
    QCoro::Task<> holdDone(Company company, Presence presence);
    void nudgeCancel(const Company& company);

    // What a user sees: the company ids of the cells in order, a cell's switch, its name button
    // and its caption under the state word (empty when none shows). A cell whose row has not
    // been in view yet is not made: it has no switch and no button.
    std::vector<QString> cellIds() const;
    PointSwitch* pointSwitch(const QString& companyId) const;
    QWidget* nameButton(const QString& companyId) const;
    QString caption(const QString& companyId) const;
    QString shownWord(const QString& companyId) const;
    const std::optional<QString>& cancelHint() const { return cancelHint_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Block;
    class Cell;

    Cell* cell(const QString& companyId) const;
    QString captionOf(const Company& company, const Presence& presence) const;
    // Places the cells kept, makes those of the rows in view and gives back those far from it.
    void placeCells();

    Store& store_;
    QScrollArea* scroll_;
    Block* block_;
    std::map<QString, Cell*> cells_;
    // Every company's id in order, its cell made or not.
    std::vector<QString> order_;
    std::optional<QString> cancelHint_;
    QTimer* hintTimer_;
};
