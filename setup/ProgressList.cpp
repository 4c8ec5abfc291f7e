/*
 * Draws a column of labelled steps, each with a mark for its state, and rebuilds the whole column
 * when the rows it is given differ from the last ones.
 */
#include "ProgressList.h"

#include "Ink.h"
#include "LookFont.h"
#include "ProgressSpinner.h"
#include "SetupText.h"
#include "SymbolView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QWidget* rowWidget(const ProgressRow& row)
{
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    QWidget* mark = nullptr;
    // No state yet means the step is still open and gets a spinner; true gets the green check
    // mark, false the red cross.
    if (!row.state)
        mark = new ProgressSpinner(14);
    else if (*row.state)
        mark = new SymbolView(QStringLiteral("checkmark.circle.fill"), 13, Weight::regular, SystemInk::green);
    else
        mark = new SymbolView(QStringLiteral("xmark.circle.fill"), 13, Weight::regular, Ink::red);
    line->addWidget(mark, 0, Qt::AlignVCenter);
    line->addWidget(new SetupText(row.label, 13, Weight::regular, Ink::primary), 0, Qt::AlignVCenter);
    line->addStretch(1);
    return widget;
}

}

ProgressList::ProgressList(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
}

void ProgressList::setRows(const std::vector<ProgressRow>& rows)
{
    // Setting the same rows again keeps the widgets, so a running spinner is not replaced by a new
    // one.
    if (rows == rows_)
        return;
    rows_ = rows;
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ProgressRow& row : rows_) {
        QWidget* widget = rowWidget(row);
        layout_->addWidget(widget);
        // Comes after addWidget(), which gives the row its parent; shown without one, it would
        // open as a window of its own.
        widget->show();
    }
}
