#pragma once

#include <QBoxLayout>
#include <QString>

#include <map>

// Rows kept by company id across refreshes, so a row that stays keeps its widget. takeRow() hands
// over the row shown for an id, if any; settleRows() deletes the rows nobody took and lays the kept
// ones out again only when their order changed.
template <typename Row>
Row* takeRow(std::map<QString, Row*>& shown, const QString& id)
{
    const auto it = shown.find(id);
    if (it == shown.end())
        return nullptr;
    Row* row = it->second;
    shown.erase(it);
    return row;
}

template <typename Row, typename Order>
void settleRows(QBoxLayout* layout, std::map<QString, Row*>& shown, std::map<QString, Row*> kept, Order& shownOrder,
    const Order& order)
{
    for (auto& [id, row] : shown)
        delete row;
    shown = std::move(kept);
    if (order == shownOrder)
        return;
    shownOrder = order;
    for (const QString& id : shownOrder) {
        layout->removeWidget(shown[id]);
        layout->addWidget(shown[id]);
    }
}
