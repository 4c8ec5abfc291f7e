/*
 * Holds the window's shared state and tells listeners when it changes. The setters stay silent
 * when given the value they already hold, so a listener may set the same state again without
 * looping. One single-shot timer serves the hint.
 */
#include "LauncherViewState.h"

#include <QTimer>

LauncherViewState::LauncherViewState(std::optional<WindowOverlay> overlay, QObject* parent)
    : QObject(parent), overlay_(overlay), hintTimer_(new QTimer(this))
{
    hintTimer_->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the hint lasts its full time after the last nudge.
    hintTimer_->setTimerType(Qt::PreciseTimer);
    connect(hintTimer_, &QTimer::timeout, this, [this] {
        hint_.reset();
        emit changed();
    });
}

void LauncherViewState::setOverlay(std::optional<WindowOverlay> overlay)
{
    if (overlay == overlay_)
        return;
    overlay_ = overlay;
    emit changed();
}

void LauncherViewState::setSheet(std::optional<PageSheet> sheet)
{
    if (sheet == sheet_)
        return;
    sheet_ = std::move(sheet);
    emit changed();
}

void LauncherViewState::showHint(const QString& hint, int milliseconds)
{
    hint_ = hint;
    // Starting a running timer begins it anew: a second hint 1 s into a 3 s one still gets its own
    // full time.
    hintTimer_->start(milliseconds);
    emit changed();
}

void LauncherViewState::clearHint()
{
    hintTimer_->stop();
    if (!hint_)
        return;
    hint_.reset();
    emit changed();
}

bool LauncherViewState::hintClearing() const
{
    return hintTimer_->isActive();
}

void LauncherViewState::setHandedToAgent(std::optional<QString> companyId)
{
    if (companyId == handedToAgent_)
        return;
    handedToAgent_ = std::move(companyId);
    emit changed();
}

void LauncherViewState::selectionChanged()
{
    // Left running, the timer would later emit changed() with no hint to remove.
    hintTimer_->stop();
    // Read before the resets; a hint and a hand-off note that go together make one changed().
    const bool had = hint_ || handedToAgent_;
    hint_.reset();
    handedToAgent_.reset();
    if (had)
        emit changed();
}
