#include "PointSwitch.h"

#include "PointSwitchTexts.h"
#include "PointView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWindow>

#include <cmath>

namespace {

// The hover glow and the focus ring, over the point; it takes no pointer hits.
class PointSwitchOverlay : public QWidget {
public:
    explicit PointSwitchOverlay(PointSwitch* owner) : QWidget(owner), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double size = m_owner->pointSize();
        const QPointF centre(size / 2, size / 2);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_owner->hovering() && m_owner->presence().clickStarts && !m_owner->compact()) {
            // Fading out by 0.34 of the size, inside a circle that fills 0.66 of it.
            QRadialGradient glow(centre, 0.34 * size);
            glow.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.07f));
            glow.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawEllipse(centre, 0.33 * size, 0.33 * size);
        }
        if (m_owner->hasFocus()) {
            // Stroked inside the circle inset by 0.17 of the size.
            constexpr double width = 2;
            const double radius = size / 2 - 0.17 * size - width / 2;
            QColor accent = m_owner->palette().color(QPalette::Highlight);
            accent.setAlphaF(0.7f);
            painter.setPen(QPen(accent, width));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, radius, radius);
        }
    }

private:
    PointSwitch* m_owner;
};

// One accessibility element: a button with the switch's label and hint, the default action and
// the named "Stop" or "Cancel" action; the point inside is not exposed.
class PointSwitchAccessible : public QAccessibleWidget {
public:
    explicit PointSwitchAccessible(PointSwitch* owner)
        : QAccessibleWidget(owner, QAccessible::Button), m_owner(owner)
    {
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return PointSwitchTexts::label(m_owner->presence(), m_owner->name());
        case QAccessible::Description:
        case QAccessible::Help:
            return PointSwitchTexts::hint(m_owner->presence(), m_owner->name(), m_owner->compact());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        return {pressAction(), PointSwitchTexts::holdActionName(m_owner->presence())};
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            m_owner->accessibilityPress();
        else if (action == PointSwitchTexts::holdActionName(m_owner->presence()))
            m_owner->accessibilityHoldAction();
    }

private:
    PointSwitch* m_owner;
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("PointSwitch") && object && object->isWidgetType())
        return new PointSwitchAccessible(static_cast<PointSwitch*>(object));
    return nullptr;
}

QCoro::Task<> awaitStop(PointSwitch::StopAction stop, std::function<void()> done)
{
    co_await stop();
    done();
}

} // namespace

PointSwitch::PointSwitch(const PointSwitchPresence& presence, const QColor& accent,
                         const QString& name, double size, bool compact, Action click,
                         StopAction stop, Action nudge, QWidget* parent)
    : PointSwitch(presence, accent, name, size, compact, std::move(click), std::move(stop),
                  std::move(nudge), std::make_shared<PointSwitchSystemClock>(), parent)
{
}

PointSwitch::PointSwitch(const PointSwitchPresence& presence, const QColor& accent,
                         const QString& name, double size, bool compact, Action click,
                         StopAction stop, Action nudge, std::shared_ptr<PointSwitchClock> clock,
                         QWidget* parent)
    : QWidget(parent), m_clock(std::move(clock)), m_accent(accent), m_name(name), m_size(size),
      m_compact(compact)
{
    build(presence, std::move(click), std::move(stop), std::move(nudge));
    m_logic->setPresence(presence);
    refresh();
}

PointSwitch::~PointSwitch() = default;

void PointSwitch::build(const PointSwitchPresence& presence, Action click, StopAction stop,
                        Action nudge)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)factoryInstalled;

    PointSwitchLogic::Owner owner;
    owner.click = std::move(click);
    owner.nudge = std::move(nudge);
    if (stop) {
        owner.stop = [stop = std::move(stop)](std::function<void()> done) {
            // Runs to its end on its own, even when the switch goes away meanwhile.
            awaitStop(stop, std::move(done));
        };
    }
    m_logic = std::make_unique<PointSwitchLogic>(*m_clock, std::move(owner), [this] {
        showHold();
        m_view->setNudge(m_logic->nudges());
    });

    setFixedSize(sizeHint());
    setMouseTracking(true);
    // Linux has no full-keyboard-access switch: the point takes focus from the keyboard only.
    setFocusPolicy(Qt::TabFocus);
    // Its ring is its own, inside the orb; the windows' shared ring stays away.
    setProperty("ownFocusRing", true);
    setAttribute(Qt::WA_Hover);
    // The first state is shown as long established, not as a change from some other state.
    m_view = new PointView(presence.point, m_accent, m_size, presence.change, 0, 0, this);
    m_view->move(0, 0);
    m_overlay = new PointSwitchOverlay(this);
    m_overlay->setFixedSize(sizeHint());
    m_overlay->move(0, 0);
    m_overlay->raise();

    m_focusWindow = QGuiApplication::focusWindow();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        // Any window of the application giving up the focus abandons a press, except to the
        // switch's own window: a click there brings it forward, and on X11 and Wayland the press
        // can arrive before the focus does.
        const QWidget* own = this->window();
        const bool toOwnWindow = window && own && window == own->windowHandle();
        if (m_focusWindow && !toOwnWindow)
            m_logic->windowResignedKey();
        m_focusWindow = window;
    });
}

QSize PointSwitch::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void PointSwitch::setPresence(const PointSwitchPresence& presence)
{
    if (presence == m_logic->presence())
        return;
    m_logic->setPresence(presence);
    refresh();
}

void PointSwitch::setAccent(const QColor& accent)
{
    m_accent = accent;
    m_view->setAccent(accent);
}

void PointSwitch::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    refresh();
}

bool PointSwitch::clickable() const
{
    return PointSwitchTexts::clickable(m_logic->presence(), m_compact);
}

void PointSwitch::refresh()
{
    const PointSwitchPresence& p = m_logic->presence();
    m_view->setState(p.point);
    m_view->setChange(p.change);
    showHold();
    m_view->setNudge(m_logic->nudges());
    setToolTip(PointSwitchTexts::tooltip(p, m_name, m_compact));
    setAccessibleName(PointSwitchTexts::label(p, m_name));
    setAccessibleDescription(PointSwitchTexts::hint(p, m_name, m_compact));
    const bool nowClickable = clickable();
    if (m_wasClickable && !nowClickable)
        popCursor();
    m_wasClickable = nowClickable;
    m_overlay->update();
}

void PointSwitch::showHold()
{
    const double target = m_logic->hold();
    const double ease = m_logic->holdEase();
    // The big orb eases a released hold in its own motion; a small point is a still of its
    // inputs, so its ring and drain are eased here, on the rules' clock.
    if (!m_view->big() && ease > 0 && target < m_view->hold()) {
        if (m_easing && m_easeTarget == target)
            return;
        m_easing = true;
        m_easeFrom = m_view->hold();
        m_easeTarget = target;
        m_easeStart = m_clock->now();
        m_easeSeconds = ease;
        easeStep(++m_easeTick);
        return;
    }
    m_easing = false;
    ++m_easeTick;
    m_view->setHold(target);
}

void PointSwitch::easeStep(int tick)
{
    if (!m_easing || tick != m_easeTick)
        return;
    const double t = (m_clock->now() - m_easeStart) / m_easeSeconds;
    if (t >= 1) {
        m_easing = false;
        m_view->setHold(m_easeTarget);
        return;
    }
    // Ease-out: the cubic curve through (0, 0), (0, 0), (0.58, 1), (1, 1).
    static const QEasingCurve easeOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    const double e = easeOut.valueForProgress(std::max(0.0, t));
    m_view->setHold(m_easeTarget + (m_easeFrom - m_easeTarget) * (1 - e));
    QPointer<PointSwitch> self(this);
    m_clock->after(1.0 / 60, [self, tick] {
        if (self)
            self->easeStep(tick);
    });
}

bool PointSwitch::hits(const QPointF& point) const
{
    const double inset = (m_size > 140 ? 0.2 : 0.16) * m_size;
    const double radius = m_size / 2 - inset;
    const double dx = point.x() - m_size / 2;
    const double dy = point.y() - m_size / 2;
    return dx * dx + dy * dy <= radius * radius;
}

void PointSwitch::pushCursor()
{
    if (m_cursorPushed)
        return;
    setCursor(Qt::PointingHandCursor);
    m_cursorPushed = true;
}

void PointSwitch::popCursor()
{
    if (!m_cursorPushed)
        return;
    unsetCursor();
    m_cursorPushed = false;
}

void PointSwitch::hover(bool inside)
{
    const bool was = m_hovering;
    m_hovering = inside;
    if (inside && clickable())
        pushCursor();
    else
        popCursor();
    if (was != inside)
        m_overlay->update();
}

void PointSwitch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hits(event->position())) {
        event->ignore();
        return;
    }
    m_mouseDown = true;
    m_logic->pressChanged();
    event->accept();
}

void PointSwitch::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mouseDown && !(event->buttons() & Qt::LeftButton)) {
        // The button came up without its release reaching us: the press was taken away.
        m_mouseDown = false;
        m_logic->pressCancelled();
    }
    if (m_mouseDown) {
        m_logic->pressChanged();
        event->accept();
        return;
    }
    hover(hits(event->position()));
    event->ignore();
}

void PointSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_mouseDown || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_mouseDown = false;
    m_logic->pressReleased();
    hover(hits(event->position()));
    event->accept();
}

void PointSwitch::leaveEvent(QEvent* event)
{
    hover(false);
    QWidget::leaveEvent(event);
}

bool PointSwitch::event(QEvent* event)
{
    // A press the system takes away (a popup, a grab elsewhere) ends without a release.
    if (event->type() == QEvent::UngrabMouse && m_mouseDown) {
        m_mouseDown = false;
        m_logic->pressCancelled();
    }
    return QWidget::event(event);
}

void PointSwitch::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            m_logic->activate();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PointSwitch::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_overlay->update();
}

void PointSwitch::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_overlay->update();
}

void PointSwitch::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_mouseDown) {
        m_mouseDown = false;
        m_logic->pressCancelled();
    }
    // A minimized window hides its widgets too, but the switch has not gone away: a stop in
    // progress keeps its ring and keeps new presses out.
    if (event->spontaneous())
        return;
    m_logic->disappeared();
    popCursor();
    m_hovering = false;
}

void PointSwitch::accessibilityPress()
{
    m_logic->activate();
}

void PointSwitch::accessibilityHoldAction()
{
    m_logic->holdAction();
}
