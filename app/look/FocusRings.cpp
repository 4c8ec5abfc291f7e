/*
 * Draws a ring around the control that took the focus by other means than the mouse, using one
 * overlay widget for the whole application. An application-wide filter watches focus and geometry
 * events: a focus change leads to ring or drop, and a move, resize or similar change leads to
 * place, which follows the control or hides the ring. The overlay is a child of the control's
 * window, so it is made again when the focus goes to another window.
 */
#include "FocusRings.h"

#include "Ink.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

// The ring's outer edge lies gap + width from the control and must stay within this, or the
// overlay's bounds cut it off.
constexpr int reach = 4; // points the ring widget stands out around its control

// Lies over the focused control in its window, takes no input.
class RingOverlay : public QWidget {
public:
    explicit RingOverlay(QWidget* window) : QWidget(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("focusRing"));
    }

    QPointer<QWidget> target;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!target)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor accent = target->palette().color(QPalette::Highlight);
        accent.setAlphaF(0.7f);
        p.setPen(QPen(accent, FocusRings::width));
        p.setBrush(Qt::NoBrush);
        // The middle of the stroke, since a pen paints half its width to either side.
        const qreal out = FocusRings::gap + FocusRings::width / 2;
        const QRectF shape = QRectF(rect()).adjusted(reach - out, reach - out, out - reach, out - reach);
        bool known = false;
        qreal radius = target->property("focusRingRadius").toReal(&known);
        // Without a "focusRingRadius" property, a control 20 points tall gets 6 and one 8 tall
        // gets 4. A negative value asks for an ellipse.
        if (!known)
            radius = std::min<qreal>(6, target->height() / 2.0);
        if (radius < 0) {
            p.drawEllipse(shape);
            return;
        }
        // Adding the distance keeps the ring's corners concentric with the control's; the limits
        // stop them from exceeding half a side.
        radius = std::min({radius + out, shape.height() / 2, shape.width() / 2});
        p.drawRoundedRect(shape, radius, radius);
    }
};

bool keyboardReason(Qt::FocusReason reason)
{
    // Focus set from code with the default reason counts as keyboard focus here.
    return reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason
        && reason != Qt::ActiveWindowFocusReason;
}

} // namespace

FocusRings::FocusRings() : QObject(qApp) {}

FocusRings& FocusRings::install()
{
    // The static runs this once, so later calls add no second filter. The application object must
    // exist before the first call.
    static FocusRings* rings = [] {
        auto* made = new FocusRings;
        qApp->installEventFilter(made);
        return made;
    }();
    return *rings;
}

QWidget* FocusRings::ringed()
{
    FocusRings& rings = install();
    return rings.overlay_ && rings.overlay_->isVisible() ? rings.target_.data() : nullptr;
}

bool FocusRings::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The control must accept Tab focus, not draw its own ring and not be a window itself.
        if (widget && (widget->focusPolicy() & Qt::TabFocus) && !widget->property("ownFocusRing").toBool()
            && !widget->isWindow() && keyboardReason(reason))
            ring(widget);
        else if (widget && reason != Qt::ActiveWindowFocusReason)
            drop();
        break;
    }
    case QEvent::FocusOut:
        // When the whole window loses activation the ring is left, since the focus comes back to
        // the same control with that same reason.
        if (watched == target_ && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            drop();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        // An ancestor's change can move or hide the control without any event of its own. The
        // placing is deferred because a filter sees the event before the widget handles it.
        if (target_ && watched->isWidgetType()
            && (watched == target_ || static_cast<QWidget*>(watched)->isAncestorOf(target_)))
            QTimer::singleShot(0, this, &FocusRings::place);
        break;
    case QEvent::Destroy:
        if (watched == target_)
            drop();
        break;
    default:
        break;
    }
    return false;
}

void FocusRings::ring(QWidget* target)
{
    QWidget* window = target->window();
    auto* overlay = static_cast<RingOverlay*>(overlay_.data());
    if (!overlay || overlay->parentWidget() != window) {
        // On first use this is null and deleting it does nothing.
        delete overlay_;
        overlay = new RingOverlay(window);
        overlay_ = overlay;
    }
    target_ = target;
    overlay->target = target;
    place();
}

void FocusRings::place()
{
    auto* overlay = static_cast<RingOverlay*>(overlay_.data());
    if (!overlay)
        return;
    // Each condition can have changed between the deferred call and now, so all are checked again
    // here.
    if (!target_ || !target_->isVisible() || !target_->hasFocus() || target_->window() != overlay->parentWidget()) {
        overlay->hide();
        return;
    }
    const QPoint at = target_->mapTo(overlay->parentWidget(), QPoint(0, 0));
    overlay->setGeometry(QRect(at, target_->size()).adjusted(-reach, -reach, reach, reach));
    // Puts the ring above siblings that were added or raised since.
    overlay->raise();
    overlay->show();
    overlay->update();
}

void FocusRings::drop()
{
    target_ = nullptr;
    if (overlay_)
        overlay_->hide();
}
