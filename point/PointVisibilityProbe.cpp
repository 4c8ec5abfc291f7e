/*
 * Follows a view, its top-level window and that window's native handle through event filters, and
 * the application's state through a signal. Whatever may alter the answer leads to check(), which
 * renews the filters and queues a single evaluation. The callback runs from that queued step, and
 * only when the result differs from the last one.
 */
#include "PointVisibilityProbe.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

PointVisibilityProbe::PointVisibilityProbe(QWidget* view, std::function<void(bool)> report)
    : QObject(view), m_view(view), m_report(std::move(report))
{
    view->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { check(); });
    watchWindow();
    check();
}

void PointVisibilityProbe::watchWindow()
{
    if (!m_view)
        return;
    QWidget* window = m_view->window();
    if (window != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        if (m_window && m_window != m_view)
            m_window->installEventFilter(this);
    }
    // The handle is null until the native window exists; visibleNow() answers false until then.
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle != m_handle) {
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        if (m_handle)
            m_handle->installEventFilter(this);
    }
}

bool PointVisibilityProbe::visibleNow() const
{
    if (!m_view || !m_view->isVisible() || !m_window)
        return false;
    if (m_window->windowState() & Qt::WindowMinimized)
        return false;
    if (!m_handle || !m_handle->isExposed())
        return false;
    return QGuiApplication::applicationState() != Qt::ApplicationHidden;
}

void PointVisibilityProbe::check()
{
    // Done at once rather than in the queued step, so events of a new window or handle are caught
    // meanwhile.
    watchWindow();
    // A burst of events, such as Show followed by Expose, shares one evaluation, which reads the
    // state left at the end.
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the report, so a check() made from within the callback can queue
            // another turn.
            m_checkQueued = false;
            const bool now = visibleNow();
            // m_visible starts true, so a view that is visible from the start gets no first
            // report, while a hidden one gets false.
            if (now == m_visible)
                return;
            m_visible = now;
            if (m_report)
                m_report(now);
        },
        Qt::QueuedConnection);
}

bool PointVisibilityProbe::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::WindowStateChange:
    case QEvent::WinIdChange:
    case QEvent::Expose:
    case QEvent::PlatformSurface:
        check();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
