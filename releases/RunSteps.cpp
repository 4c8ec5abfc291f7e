/*
 * Matches the existing rows to a new list of steps by id, reusing, creating and deleting rows as
 * needed, then puts them into the layout in the new order.
 */
#include "RunSteps.h"

#include "StepLine.h"

#include <QVBoxLayout>

RunSteps::RunSteps(const std::vector<StreamRun::Step>& steps, QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setSteps(steps);
}

void RunSteps::setSteps(const std::vector<StreamRun::Step>& steps)
{
    steps_ = steps;
    std::vector<std::pair<QString, StepLine*>> next;
    next.reserve(steps.size());
    for (const StreamRun::Step& step : steps) {
        StepLine* row = nullptr;
        for (auto& [id, kept] : rows_)
            if (kept && id == step.id) {
                row = kept;
                // A claimed row is cleared, so a repeated id can't take it twice and the rows
                // still set after the loop are the ones to delete.
                kept = nullptr;
                break;
            }
        if (row)
            row->setStep(step.state, step.line);
        else
            row = new StepLine(step.state, step.line, this);
        next.emplace_back(step.id, row);
    }
    for (auto& [id, gone] : rows_)
        if (gone)
            delete gone;
    rows_ = std::move(next);
    for (auto& [id, row] : rows_) {
        // Moving each row to the end in turn yields the new order; for a row just created the
        // removal does nothing.
        column_->removeWidget(row);
        column_->addWidget(row);
    }
    updateGeometry();
}

std::vector<StepLine*> RunSteps::rows() const
{
    std::vector<StepLine*> out;
    for (const auto& [id, row] : rows_)
        out.push_back(row);
    return out;
}
