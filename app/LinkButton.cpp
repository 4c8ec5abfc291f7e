/*
 * Draws a text button by hand: the constructor sets the font, whose metrics give both the fixed
 * size and the underline's place, and each paint reads the inks anew, so a change of ink needs
 * only a repaint.
 */
#include "LinkButton.h"

#include "Ink.h"
#include "LookFont.h"
#include "PaintLayer.h"

#include <cmath>

LinkButton::LinkButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setFont(lookFont(12.5));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text()))), int(std::ceil(fm.height()))};
}

void LinkButton::paintEvent(QPaintEvent*)
{
    const qreal opacity = !isEnabled() ? 0.45 : isDown() ? 0.7 : 1.0;
    paintFaded(this, opacity, [this](QPainter& p) {
        const QFontMetricsF fm(font());
        p.setFont(font());
        p.setPen(Ink::secondary.color());
        p.drawText(rect(), Qt::AlignCenter, text());
        const qreal textWidth = fm.horizontalAdvance(text());
        const qreal left = (width() - textWidth) / 2;
        const qreal baseline = (height() - fm.height()) / 2 + fm.ascent();
        // The underline sits at least 1 below the baseline: a font's position of 0.6 becomes 1,
        // while 1.8 stays 1.8.
        const qreal y = baseline + std::max<qreal>(1, fm.underlinePos());
        p.setPen(QPen(Ink::tertiary.color(), std::max<qreal>(1, fm.lineWidth())));
        p.drawLine(QPointF(left, y), QPointF(left + textWidth, y));
    });
}
