/*
 * Paints a link as bare text from the button's state: the base class tracks pressed, enabled and
 * focus, while the enter and leave handlers keep hovered_ and ask for a repaint. Colours are read
 * afresh at each paint, so a change of ink needs only update(). Sizing and painting share
 * ringRoom, which keeps the text clear of the focus ring.
 */
#include "TextLink.h"

#include "Ink.h"
#include "LookFont.h"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int ringRoom = 3;

}

TextLink::TextLink(const QString& text, qreal size, QWidget* parent) : QAbstractButton(parent)
{
    // Draws its own focus ring; the application-wide one stays off it.
    setProperty("ownFocusRing", true);
    setText(text);
    setFont(lookFont(size));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A mouse click gives no focus, so it brings up no ring.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

QSize TextLink::sizeHint() const
{
    const QFontMetricsF fm(font());
    // Rounded up so that fractional widths still fit: 40.2 wide gives 41 + 6 = 47.
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 2 * ringRoom, int(std::ceil(fm.height())) + 2 * ringRoom};
}

void TextLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = Ink::link.color();
    if (!isEnabled())
        ink.setAlphaF(0.45);
    else if (isDown())
        ink.setAlphaF(0.7);
    p.setFont(font());
    p.setPen(ink);
    const QRectF box = QRectF(rect()).adjusted(ringRoom, ringRoom, -ringRoom, -ringRoom);
    p.drawText(box, Qt::AlignCenter, text());
    if (hovered_ && isEnabled()) {
        const QFontMetricsF fm(font());
        // The centred text's baseline plus the font's underline offset, at least 1 below it.
        const qreal y = box.top() + (box.height() - fm.height()) / 2 + fm.ascent() + std::max<qreal>(1, fm.underlinePos());
        p.setPen(QPen(ink, std::max<qreal>(1, fm.lineWidth())));
        p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }
    if (hasFocus()) {
        p.setPen(QPen(SystemInk::accent.withOpacity(0.6).color(), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 1, the 2-wide pen covers the outer 2 of ringRoom's 3.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void TextLink::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TextLink::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TextLink::keyPressEvent(QKeyEvent* event)
{
    // Return on a focused link follows it, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
