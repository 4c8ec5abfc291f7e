#pragma once

#include "PointSwitchLogic.h"
#include "PointSwitchPresence.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class PointView;
class QWindow;

// The press-and-hold control around one company's point. It reports three things to its owner
// and never acts itself: a click, a completed hold (the owner's stop, awaited once) and a nudge
// (a short press on a point only a hold can act on). It also gives the point its tooltip, one
// accessibility element with a "Stop" or "Cancel" action, a focus ring, the pointing-hand cursor
// over points that answer a click, and a faint glow under the pointer.
class PointSwitch : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    using StopAction = std::function<QCoro::Task<>()>;

    PointSwitch(const PointSwitchPresence& presence, const QColor& accent, const QString& name,
                double size = 360, bool compact = false, Action click = {}, StopAction stop = {},
                Action nudge = {}, QWidget* parent = nullptr);
    // The same with the clock the press rules run on (tests move it by hand).
    PointSwitch(const PointSwitchPresence& presence, const QColor& accent, const QString& name,
                double size, bool compact, Action click, StopAction stop, Action nudge,
                std::shared_ptr<PointSwitchClock> clock, QWidget* parent = nullptr);
    ~PointSwitch() override;

    void setPresence(const PointSwitchPresence& presence);
    void setAccent(const QColor& accent);
    void setName(const QString& name);

    const PointSwitchPresence& presence() const { return m_logic->presence(); }
    const QString& name() const { return m_name; }
    double pointSize() const { return m_size; }
    bool compact() const { return m_compact; }
    PointView* view() const { return m_view; }
    const PointSwitchLogic& logic() const { return *m_logic; }

    // A click would do something.
    bool clickable() const;
    bool hovering() const { return m_hovering; }
    bool cursorPushed() const { return m_cursorPushed; }
    // A press on the point has not been let go yet.
    bool mouseDown() const { return m_mouseDown; }
    // Whether a point in the widget's coordinates lies in the round area that answers presses.
    bool hits(const QPointF& point) const;

    // The accessibility actions, also reachable from the accessibility interface.
    void accessibilityPress();
    void accessibilityHoldAction();

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build(const PointSwitchPresence& presence, Action click, StopAction stop, Action nudge);
    void refresh();
    // Hands the hold fill to the point, easing a small point's ring back where the rules say.
    void showHold();
    void easeStep(int tick);
    void hover(bool inside);
    void pushCursor();
    void popCursor();

    std::shared_ptr<PointSwitchClock> m_clock;
    std::unique_ptr<PointSwitchLogic> m_logic;
    QColor m_accent;
    QString m_name;
    double m_size = 360;
    bool m_compact = false;
    PointView* m_view = nullptr;
    QWidget* m_overlay = nullptr;
    bool m_mouseDown = false;
    bool m_hovering = false;
    bool m_cursorPushed = false;
    bool m_wasClickable = false;
    bool m_easing = false;
    int m_easeTick = 0;
    double m_easeFrom = 0;
    double m_easeTarget = 0;
    double m_easeStart = 0;
    double m_easeSeconds = 0;
    QPointer<QWindow> m_focusWindow;
};
