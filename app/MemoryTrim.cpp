/*
 * Funnels window events and direct requests into one single-shot timer, whose timeout hands free
 * heap memory back to the system; an event filter on the application sees the events, so windows
 * need not ask themselves.
 */
#include "MemoryTrim.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <malloc.h>

namespace {
MemoryTrim* programTrim = nullptr;
}

void MemoryTrim::limitHeaps()
{
    mallopt(M_ARENA_MAX, 1);
}

MemoryTrim::MemoryTrim(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &MemoryTrim::now);
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // The first instance becomes the one ask() reaches; a later one leaves it in place.
    if (!programTrim)
        programTrim = this;
}

MemoryTrim::~MemoryTrim()
{
    if (programTrim == this)
        programTrim = nullptr;
}

void MemoryTrim::ask(int delayMs)
{
    if (programTrim)
        programTrim->soon(delayMs);
}

// With 3000 ms left, a request for 1500 restarts the timer at 1500; with 1000 left it changes
// nothing.
void MemoryTrim::soon(int delayMs)
{
    // The first request sets the moment; later ones join it rather than put it off.
    if (!timer_.isActive() || timer_.remainingTime() > delayMs)
        timer_.start(delayMs);
}

void MemoryTrim::now()
{
    malloc_trim(0);
}

bool MemoryTrim::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    const bool window = watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    if ((type == QEvent::Hide || type == QEvent::Close) && window)
        soon();
    else if (type == QEvent::Show && window)
        soon(afterShowMs);
    else if (type == QEvent::Expose && watched->isWindowType() && !static_cast<QWindow*>(watched)->isExposed())
        soon();
    // Events are only observed: the base returns false, so they still reach their target.
    return QObject::eventFilter(watched, event);
}
