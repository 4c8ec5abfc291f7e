/*
 * Replaces the toolkit's tooltip box by filtering the events of the whole application. A ToolTip
 * event makes eventFilter() look for a text and hand it to show(), which builds a TipPanel that
 * measures and paints itself; input on the owner or the timeout ends in hide(). One tip is current
 * at a time: show() and hide() change tip_ and owner_ together, and both are QPointers, so a
 * widget destroyed elsewhere reads as null.
 */
#include "PanelToolTips.h"

#include "Ink.h"
#include "LookFont.h"
#include "SoftShadow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

constexpr qreal radius = 6;
constexpr qreal shadowRadius = 8;
constexpr QPointF shadowOffset(0, 3);
constexpr int padX = 8;
constexpr int padY = 4;
constexpr int maxTextWidth = 320;
constexpr int showMs = 10000;

class TipPanel : public QWidget {
public:
    explicit TipPanel(const QString& text)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
          text_(text), shadow_(shadowRadius, shadowOffset)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Closing is what frees the panel, so hide() needs no delete and tip_ must not own it.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("panelToolTip"));
        setFont(lookFont(12));
        // The shadow is painted inside the widget, so the window grows by its reach: radius 8 with
        // offset (0, 3) gives 12 left, 9 top, 12 right and 15 bottom.
        const QMargins reach = SoftShadow::reach(shadowRadius, shadowOffset);
        setContentsMargins(reach);
        const QFontMetrics fm(font());
        // The width wraps the text at 320 pixels; the height of 10000 is just room to grow
        // downwards.
        textRect_ = fm.boundingRect(QRect(0, 0, maxTextWidth, 10000), Qt::TextWordWrap, text_);
        resize(textRect_.width() + 2 * padX + reach.left() + reach.right(),
               textRect_.height() + 2 * padY + reach.top() + reach.bottom());
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = rect().marginsRemoved(contentsMargins());
        QPainterPath path;
        path.addRoundedRect(shape, radius, radius);
        shadow_.paint(p, path, QColor(0, 0, 0, 64));
        p.fillPath(path, Panel::ground.color());
        p.setPen(QPen(Panel::line.color(), 0.5));
        // Half the pen's width is taken off each side, so the 0.5-wide hairline lies wholly inside
        // the filled shape.
        p.drawRoundedRect(shape.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
        p.setPen(Ink::primary.color());
        p.setFont(font());
        p.drawText(shape.adjusted(padX, padY, -padX, -padY), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    SoftShadow shadow_;
    QRect textRect_;
};

} // namespace

PanelToolTips::PanelToolTips() : QObject(qApp) {}

PanelToolTips& PanelToolTips::install()
{
    // The static's initialiser runs once, so repeated calls never install a second filter.
    static PanelToolTips* tips = [] {
        auto* made = new PanelToolTips;
        qApp->installEventFilter(made);
        return made;
    }();
    return *tips;
}

QWidget* PanelToolTips::shown()
{
    PanelToolTips& tips = install();
    return tips.tip_ && tips.tip_->isVisible() ? tips.tip_.data() : nullptr;
}

bool PanelToolTips::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || watched == tip_)
            return false;
        // The nearest widget up the chain with a tooltip speaks, as the toolkit's own would.
        QWidget* owner = widget;
        // The climb stops at a window, whose own tooltip still counts, and does not go on to the
        // window's parent.
        while (owner && owner->toolTip().isEmpty() && !owner->isWindow())
            owner = owner->parentWidget();
        if (!owner || owner->toolTip().isEmpty()) {
            hide();
            return false;
        }
        show(owner->toolTip(), static_cast<QHelpEvent*>(event)->globalPos(), owner);
        return true;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        // The filter sees these events for every object, so those of unrelated widgets must not
        // close the tip.
        if (tip_ && (watched == owner_ || (owner_ && watched == owner_->window())))
            hide();
        break;
    default:
        break;
    }
    return false;
}

void PanelToolTips::show(const QString& text, const QPoint& globalAt, QWidget* owner)
{
    auto* current = static_cast<TipPanel*>(tip_.data());
    // A repeated request for the same tip leaves it where it is and does not restart its timeout.
    if (current && owner == owner_ && current->text() == text && current->isVisible())
        return;
    hide();
    auto* tip = new TipPanel(text);
    tip_ = tip;
    owner_ = owner;
    // Below and right of the pointer, kept on its screen.
    const QMargins reach = tip->contentsMargins();
    // Taking off the margins places the visible panel, not its transparent border: a pointer at
    // (100, 100) puts the widget at (90, 109) and the panel's corner at (102, 118).
    QPoint at = globalAt + QPoint(2, 18) - QPoint(reach.left(), reach.top());
    if (QScreen* screen = QGuiApplication::screenAt(globalAt)) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the tip is
        // wider than the screen, as std::clamp requires.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - tip->width())));
        if (at.y() + tip->height() > area.bottom())
            at.setY(globalAt.y() - tip->height() - 4);
    }
    tip->move(at);
    tip->show();
    // With tip as context the timer dies with it, and the comparison keeps an old tip's timer from
    // hiding a newer one.
    QTimer::singleShot(showMs, tip, [this, tip] {
        if (tip_ == tip)
            hide();
    });
}

void PanelToolTips::hide()
{
    if (tip_)
        tip_->close();
    tip_ = nullptr;
    owner_ = nullptr;
}
