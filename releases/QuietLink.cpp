/*
 * Measures and paints a one-line text button by hand, with the size hint and the painting sharing
 * one font and one padding, so a change to either has to be made in both.
 */
#include "QuietLink.h"

#include "Ink.h"
#include "LookFont.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal textSize = 12.5;
constexpr qreal pressedOpacity = 0.7;
// Room under the baseline for the underline and around the label for the focus ring.
constexpr int pad = 2;

} // namespace

QuietLink::QuietLink(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    // Draws its own focus ring; the application-wide one stays off it.
    setProperty("ownFocusRing", true);
    setText(text);
    setFont(lookFont(textSize));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The colours are read while painting, so a repaint is enough to take over changed inks.
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

QSize QuietLink::sizeHint() const
{
    // Rounded up before the padding is added: a label 40.2 wide gives 41 + 4 = 45.
    const QFontMetricsF m(font());
    return QSize(int(std::ceil(m.horizontalAdvance(text()))) + 2 * pad, int(std::ceil(m.height())) + 2 * pad);
}

void QuietLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(pressedOpacity);
    const QFontMetricsF m(font());
    const qreal baseline = pad + m.ascent();
    p.setFont(font());
    p.setPen(Ink::secondary.color());
    p.drawText(QPointF(pad, baseline), text());
    const qreal y = baseline + std::max<qreal>(1, m.underlinePos()) + 0.5;
    p.setPen(QPen(Ink::tertiary.color(), 1));
    p.drawLine(QPointF(pad, y), QPointF(width() - pad, y));
    if (hasFocus()) {
        // Undoes the pressed dimming, so the ring keeps its full strength.
        p.setOpacity(1);
        p.setPen(QPen(Ink::link.color(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}
