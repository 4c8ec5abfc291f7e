/*
 * Sizes, hit-tests and paints the capsule buttons from one table of measures per kind. The size
 * hint is the capsule plus the room its shadow needs, and capsuleRect() centres the same capsule
 * in whatever space the widget gets, so painting and clicking agree on the shape. Painting picks
 * an opacity from the button's state and hands paintContent() to paintFaded(), which fades the
 * result as one piece.
 */
#include "LeanButton.h"

#include "Ink.h"
#include "LookFont.h"
#include "PaintLayer.h"
#include "Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

struct Metrics {
    qreal fontSize;
    QFont::Weight weight;
    qreal padding;  // each side
    qreal minWidth;
    qreal height;
};

Metrics metricsOf(LeanButton::Kind kind)
{
    switch (kind) {
    case LeanButton::Kind::primary:
        return {14, Weight::semibold, 18, 132, 36};
    case LeanButton::Kind::secondary:
        return {13, Weight::medium, 14, 0, 32};
    case LeanButton::Kind::round:
        return {14, Weight::medium, 0, 36, 36};
    case LeanButton::Kind::small:
        return {12, Weight::medium, 10, 0, 26};
    }
    return {13, Weight::medium, 14, 0, 32};
}

constexpr qreal shadowRadius = 1;
constexpr QPointF shadowOffset(0, 1);

} // namespace

LeanButton::LeanButton(Kind kind, const QString& text, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), shadow_(shadowRadius, shadowOffset)
{
    setText(text);
    const Metrics m = metricsOf(kind);
    setFont(lookFont(m.fontSize, m.weight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    // The focus ring follows the capsule, or the circle of a round button.
    setProperty("focusRingRadius", kind == Kind::round ? -1.0 : m.height / 2.0);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void LeanButton::setSymbol(const QString& name)
{
    symbol_ = name;
    updateGeometry();
    update();
}

QMargins LeanButton::shadowRoom() const
{
    // Only the primary kind paints a shadow, so the others take up no more than their capsule.
    if (kind_ != Kind::primary)
        return {};
    // Even on both sides, so the capsule stays centred with its neighbours in a row.
    const QMargins r = SoftShadow::reach(shadowRadius, shadowOffset);
    const int h = std::max(r.left(), r.right());
    const int v = std::max(r.top(), r.bottom());
    return QMargins(h, v, h, v);
}

QSizeF LeanButton::capsuleSize() const
{
    const Metrics m = metricsOf(kind_);
    if (kind_ == Kind::round)
        return QSizeF(m.height, m.height);
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    // The minimum holds for short labels: a primary text 90.3 wide needs 91 + 36 = 127 and gets
    // 132, while one 100 wide gets 136.
    return QSizeF(std::max(m.minWidth, std::ceil(textWidth) + 2 * m.padding), m.height);
}

QRectF LeanButton::capsuleRect() const
{
    const QSizeF s = capsuleSize();
    const QPointF c = QRectF(rect()).center();
    return QRectF(c - QPointF(s.width() / 2, s.height() / 2), s);
}

QSize LeanButton::sizeHint() const
{
    const QSizeF s = capsuleSize();
    const QMargins room = shadowRoom();
    return QSize(int(std::ceil(s.width())) + room.left() + room.right(),
                 int(std::ceil(s.height())) + room.top() + room.bottom());
}

// Clicks count only inside the rounded shape, so neither the shadow room nor the corners outside
// the round ends press the button.
bool LeanButton::hitButton(const QPoint& pos) const
{
    const QRectF r = capsuleRect();
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path.contains(QPointF(pos));
}

void LeanButton::paintEvent(QPaintEvent*)
{
    // Disabled is tested first and so outranks pressed.
    const qreal opacity = !isEnabled() ? 0.45 : isDown() ? 0.8 : 1.0;
    paintFaded(this, opacity, [this](QPainter& p) { paintContent(p); });
}

void LeanButton::paintContent(QPainter& p)
{
    const bool dark = Ink::isDark();
    const QRectF r = capsuleRect();
    if (isDown()) {
        // Moving the origin to the centre and back makes the scale shrink towards the middle; a
        // 132 wide capsule is drawn about 128 wide. Shadow and label follow, as they are drawn
        // later with the same painter, while hitButton() keeps the full size.
        p.translate(r.center());
        p.scale(0.97, 0.97);
        p.translate(-r.center());
    }

    QPainterPath shape;
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);

    QColor fill;
    QColor ink;
    switch (kind_) {
    case Kind::primary:
        fill = hexColor(dark ? 0xF2F3F5 : 0x15161A);
        ink = hexColor(dark ? 0x15161A : 0xF4F4F6);
        // Painted before the fill, which then covers the part of the shadow under the capsule.
        shadow_.paint(p, shape, QColor(0, 0, 0, dark ? 64 : 31));
        break;
    case Kind::secondary:
    case Kind::small:
        fill = dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15);
        ink = Ink::primary.color();
        break;
    case Kind::round:
        fill = dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15);
        ink = Ink::secondary.color();
        break;
    }
    p.fillPath(shape, fill);

    // A symbol replaces the text; it is centred on the capsule at the side Symbols gives for the
    // kind's font size.
    if (!symbol_.isEmpty()) {
        const Metrics m = metricsOf(kind_);
        const qreal s = Symbols::side(m.fontSize);
        const QRectF box(r.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
        Symbols::paint(p, box, symbol_, m.fontSize, m.weight, ink);
        return;
    }
    p.setFont(font());
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}
