/*
 * Draws the two window buttons and moves the window when the row around them is pressed. A left
 * press first offers the move to the window system; only if that is refused does it store the
 * pointer's offset within the window, which the following mouse moves use and a release clears.
 * The buttons are child widgets that take their own clicks, so pressing them starts no move.
 */
#include "WindowDragArea.h"

#include "Ink.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

constexpr int buttonSide = 15; // odd, so the marks fall on whole pixels
constexpr int buttonGap = 8;
constexpr int leading = 16;

// A small round window button: a disc with a hairline edge and its mark, a cross or a dash, shown
// at rest in the secondary ink (the primary one under the pointer), readable in both appearances.
class WindowButton : public QAbstractButton {
public:
    enum class Mark { close, minimise };

    WindowButton(Mark mark, const QString& name, QWidget* parent) : QAbstractButton(parent), mark_(mark)
    {
        setFixedSize(buttonSide, buttonSide);
        setToolTip(name);
        setAccessibleName(name);
        setCursor(Qt::ArrowCursor);
        // Repaints the button as the pointer enters and leaves, which the lit mark in paintEvent
        // depends on.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, the 15-point square gives a disc 14 across centred on
        // (7.5, 7.5), and the edge line is not cut off by the widget.
        const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Ink::tertiary.withOpacity(0.55).color(), 0.75));
        painter.setBrush(Panel::fill.color());
        painter.drawEllipse(disc);
        const bool lit = underMouse() || isDown();
        QPen pen((lit ? Ink::primary : Ink::secondary).color(), 1.4);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QPointF c = disc.center();
        // 15 * 0.21 is 3.15, so each mark reaches 3.15 points from the centre both ways.
        const qreal r = buttonSide * 0.21;
        if (mark_ == Mark::close) {
            painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
            painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        } else {
            painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
        }
    }

private:
    Mark mark_;
};

} // namespace

WindowDragArea::WindowDragArea(QWidget* parent) : QWidget(parent)
{
    close_ = new WindowButton(WindowButton::Mark::close, QStringLiteral("Close"), this);
    minimise_ = new WindowButton(WindowButton::Mark::minimise, QStringLiteral("Minimise"), this);
    // window() is looked up at the click, so the button acts on whichever window holds the area by
    // then.
    connect(close_, &QAbstractButton::clicked, this, [this] { window()->close(); });
    connect(minimise_, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
}

void WindowDragArea::resizeEvent(QResizeEvent*)
{
    // In a row 52 points tall this is (52 - 15) / 2 = 18, rounded down. The second button then
    // starts at 16 + 15 + 8 = 39.
    const int y = (height() - buttonSide) / 2;
    close_->move(leading, y);
    minimise_->move(leading + buttonSide + buttonGap, y);
}

void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves the window where it can; elsewhere it follows the pointer.
    QWindow* handle = window()->windowHandle();
    // Once the system has taken the move, an old offset must not remain, or mouseMoveEvent would
    // move the window as well.
    if (handle && handle->startSystemMove()) {
        pressedAt_.reset();
    } else {
        // With the pointer at (500, 300) and the window's corner at (400, 280) this keeps (100,
        // 20). When the pointer reaches (510, 310), the window goes to (410, 290), so the same
        // spot stays under the pointer.
        pressedAt_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    }
    event->accept();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedAt_ && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - *pressedAt_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    pressedAt_.reset();
    QWidget::mouseReleaseEvent(event);
}
