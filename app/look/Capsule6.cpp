/*
 * Paints a capsule-shaped button whose colours come from its kind and whose row of symbol and
 * title is measured and drawn by hand. labelWidth serves both the size hint and the placing of the
 * label, so the two agree. Painting fades the content as a whole for the disabled and pressed
 * states. Setters that affect the look ask for a repaint, and the symbol's also for a new layout.
 */
#include "Capsule6.h"

#include "Ink.h"
#include "LookFont.h"
#include "PaintLayer.h"
#include "Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal padding = 16;
constexpr qreal titleSize = 14;
constexpr qreal symbolSize = 12;
constexpr qreal symbolSpacing = 8;

} // namespace

Capsule6::Capsule6(const QString& title, Kind kind, qreal height, bool wide, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), height_(height), wide_(wide)
{
    setText(title);
    setFont(lookFont(titleSize, Weight::medium));
    // The height is fixed either way; only a wide capsule takes spare width from its layout.
    setSizePolicy(wide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void Capsule6::setKind(Kind kind)
{
    // The kind plays no part in the size hint, so a repaint is enough.
    kind_ = kind;
    update();
}

void Capsule6::setSymbol(const QString& name)
{
    symbol_ = name;
    updateGeometry();
    update();
}

void Capsule6::setLabelAlignment(Qt::Alignment alignment)
{
    // Drops any vertical flags, as the label is always centred vertically.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

qreal Capsule6::labelWidth() const
{
    qreal w = std::ceil(QFontMetricsF(font()).horizontalAdvance(text()));
    // The gap counts only when a title follows, so a capsule with a symbol alone is not widened by
    // it.
    if (!symbol_.isEmpty())
        w += Symbols::side(symbolSize) + (text().isEmpty() ? 0 : symbolSpacing);
    return w;
}

QSize Capsule6::sizeHint() const
{
    // A label 60 points wide gives 60 + 2 * 16 = 92. Rounding up keeps a fractional width from
    // eliding the title.
    return QSize(int(std::ceil(labelWidth() + 2 * padding)), int(std::ceil(height_)));
}

QSize Capsule6::minimumSizeHint() const
{
    // A wide capsule may be laid out wider, never narrower than its label.
    return sizeHint();
}

bool Capsule6::hitButton(const QPoint& pos) const
{
    // Leaves out the corners beyond the round ends, where the widget's rectangle is larger than
    // the capsule.
    const QRectF r = rect();
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path.contains(QPointF(pos));
}

void Capsule6::paintEvent(QPaintEvent*)
{
    // Disabled is tested first, so it wins over pressed.
    const qreal opacity = !isEnabled() ? 0.45 : isDown() ? 0.75 : 1.0;
    paintFaded(this, opacity, [this](QPainter& p) { paintContent(p); });
}

void Capsule6::paintContent(QPainter& p)
{

    QColor fill = Qt::transparent;
    QColor ink;
    QColor border = Qt::transparent;
    switch (kind_.tag) {
    case Kind::Tag::solid:
        fill = Ink::solid.color();
        ink = Ink::onSolid.color();
        break;
    case Kind::Tag::quiet:
        fill = Ink::raised.color();
        ink = Ink::primary.color();
        border = Ink::blockLine.color();
        break;
    case Kind::Tag::tinted:
        fill = kind_.fill.color();
        ink = kind_.text.color();
        break;
    case Kind::Tag::plain:
        ink = Ink::primary.color();
        break;
    }

    // Keeps the capsule at its own height in the middle of a taller widget: 34 in 40 leaves 3
    // points above and below.
    const QRectF r = QRectF(rect()).adjusted(0, (height() - height_) / 2, 0, -(height() - height_) / 2);
    const qreal radius = r.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, fill);
    if (border.alpha() > 0) {
        // A 1-point line inside the border.
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }

    // The label: symbol, then title, as one row placed by the alignment.
    const QRectF inner = r.adjusted(padding, 0, -padding, 0);
    // A label too wide for the space counts as exactly filling it, so x never falls left of the
    // padding.
    const qreal w = std::min(labelWidth(), inner.width());
    // Left alignment, or any other than centre and right, keeps this start.
    qreal x = inner.left();
    if (alignment_ & Qt::AlignHCenter)
        x = inner.center().x() - w / 2;
    else if (alignment_ & Qt::AlignRight)
        x = inner.right() - w;
    if (!symbol_.isEmpty()) {
        const qreal s = Symbols::side(symbolSize);
        Symbols::paint(p, QRectF(x, r.center().y() - s / 2, s, s), symbol_, symbolSize, Weight::semibold, ink);
        x += s + symbolSpacing;
    }
    p.setFont(font());
    p.setPen(ink);
    const QRectF textRect(x, r.top(), inner.right() - x, r.height());
    // The half point of slack keeps a title that just fits from being elided through rounding.
    const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRect.width() + 0.5);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
