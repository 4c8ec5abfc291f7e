/*
 * Runs a command through a coroutine that shares ownership of the run, so dropping the holder does
 * not end it, and wraps a widget in a box that carries the gap above it.
 */
#include "HeldRun.h"

#include <QVBoxLayout>
#include <QWidget>

namespace {

QCoro::Task<> follow(std::shared_ptr<StreamRun> run, QStringList words)
{
    co_await run->run(std::move(words));
}

} // namespace

HeldRun::HeldRun() : run_(std::make_shared<StreamRun>()) {}

void HeldRun::start(const QStringList& words)
{
    if (started_)
        return;
    started_ = true;
    // The task is dropped, not awaited; QCoro lets the coroutine go on by itself, with its own
    // copies of the pointer and the words.
    follow(run_, words);
}

QWidget* gapAbove(QWidget* child, int top, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(0);
    child->setParent(box);
    layout->addWidget(child);
    return box;
}
