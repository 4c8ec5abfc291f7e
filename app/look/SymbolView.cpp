/*
 * Shows one named symbol as a widget, leaving the drawing to Symbols::paint. Setters store a
 * changed value and ask for a repaint, and a change of the look's inks does the same, since
 * colours are resolved only while painting.
 */
#include "SymbolView.h"

#include "Ink.h"
#include "Symbols.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(const QString& name, qreal size, QFont::Weight weight, InkPair color, QWidget* parent)
    : QWidget(parent), name_(name), size_(size), weight_(weight), color_(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void SymbolView::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    update();
}

// Views set their symbols afresh on every store change: only a real change repaints.
void SymbolView::setColor(InkPair color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void SymbolView::setMark(std::optional<InkPair> mark)
{
    if (mark == mark_)
        return;
    mark_ = mark;
    update();
}

QSize SymbolView::sizeHint() const
{
    // Only size_ enters the hint, so a new name, colour or mark needs no new layout.
    const int s = int(std::ceil(Symbols::side(size_)));
    return QSize(s, s);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF s = sizeHint();
    // The box keeps the hinted size and is centred, so a larger widget does not stretch the
    // symbol.
    const QRectF box(QRectF(rect()).center() - QPointF(s.width() / 2, s.height() / 2), s);
    // Without a mark the invalid QColor tells Symbols to cut marks out of filled shapes.
    Symbols::paint(p, box, name_, size_, weight_, color_.color(), mark_ ? mark_->color() : QColor());
}
