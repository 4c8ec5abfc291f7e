#pragma once

#include <QScrollArea>
#include <QString>

#include <functional>
#include <map>
#include <vector>

struct Company;
class Store;

// A column of company rows that scrolls once it passes the room it is given. Rows are kept by
// company id and built only for the companies in sight, placed directly (no layout per row);
// those that scroll away, or whose company is gone, are given back.
class CompanyRows : public QScrollArea {
public:
    // Brings a company's row up to date, making it on `canvas` when `row` is null; gives the row.
    using Fill = std::function<QWidget*(QWidget* row, const Company& company, QWidget* canvas)>;

    CompanyRows(const Store& store, int rowHeight, int rowSpacing, Fill fill, QWidget* parent = nullptr);

    // Follows the store's list at the given width, as tall as the screen allows less
    // `aroundOnScreen` for what stands above and below it, and at least four rows.
    void refresh(int width, int aroundOnScreen);

    // The rows built now (those in sight) from the top, and a company's row when it is built.
    std::vector<QWidget*> rows() const;
    QWidget* row(const QString& companyId) const;

private:
    // Places the rows in sight, making those not built yet; `fillKept` brings the kept ones up to
    // date too (a scroll changes nothing they show).
    void placeRows(bool fillKept);

    const Store& store_;
    int step_;
    int rowHeight_;
    Fill fill_;
    QWidget* canvas_;
    std::map<QString, QWidget*> byId_;
    // Every company's id from the top, built or not.
    std::vector<QString> order_;
};
