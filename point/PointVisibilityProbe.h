#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

// Tells a point whether its window can be seen at all (shown, exposed, not minimized, the
// application not hidden), so that a hidden point stops animating. Reports come on a later turn
// of the event loop, and only when the answer changed.
class PointVisibilityProbe : public QObject {
    Q_OBJECT
public:
    PointVisibilityProbe(QWidget* view, std::function<void(bool)> report);

    // Whether the view can be seen right now.
    bool visibleNow() const;
    bool visible() const { return m_visible; }

    // Looks again and reports when the answer changed.
    void check();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    std::function<void(bool)> m_report;
    bool m_visible = true;
    bool m_checkQueued = false;
};
