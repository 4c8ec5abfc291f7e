#pragma once

#include "StreamRun.h"

#include <QStringList>

#include <memory>

class QWidget;

// The one streamed run a sheet owns for its life. Once started, the run is also held by the task
// that awaits it, so the command goes on to its end when the sheet goes away; the sheet hears of
// it only while it exists. It starts at most once.
class HeldRun {
public:
    HeldRun();

    StreamRun& operator*() const { return *run_; }
    StreamRun* operator->() const { return run_.get(); }
    StreamRun* get() const { return run_.get(); }
    bool started() const { return started_; }
    // Runs the words unless this run has already started.
    void start(const QStringList& words);

private:
    std::shared_ptr<StreamRun> run_;
    bool started_ = false;
};

// `child` under a gap of `top` points; hiding the returned box hides the gap with it.
QWidget* gapAbove(QWidget* child, int top, QWidget* parent);
