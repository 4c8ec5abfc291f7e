#pragma once

#include "StreamRun.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;
class StepLine;

// The step rows of a streamed run, one StepLine per step in the run's order, 10 points apart.
// Rows are kept by step id, so a step that changes its state changes its row in place.
class RunSteps : public QWidget {
    Q_OBJECT
public:
    explicit RunSteps(const std::vector<StreamRun::Step>& steps = {}, QWidget* parent = nullptr);

    void setSteps(const std::vector<StreamRun::Step>& steps);
    const std::vector<StreamRun::Step>& steps() const { return steps_; }
    // The rows as shown, in order.
    std::vector<StepLine*> rows() const;

private:
    std::vector<StreamRun::Step> steps_;
    std::vector<std::pair<QString, StepLine*>> rows_;
    QVBoxLayout* column_;
};
