/*
 * Paints one line of text, cut to the width at hand. The full text stays in text_ and is the
 * accessible name; shownText() works out the cut form at each paint. Setters that alter the size
 * call updateGeometry() so a layout asks for sizeHint() again, while colour and alignment only
 * repaint.
 */
#include "InkLabel.h"

#include "Ink.h"

#include <QPainter>

#include <cmath>

InkLabel::InkLabel(const QString& text, const QFont& font, InkPair ink, QWidget* parent)
    : QWidget(parent), text_(text), ink_(ink)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void InkLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString InkLabel::shownText() const
{
    return QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, contentsRect().width());
}

void InkLabel::setInk(InkPair ink)
{
    if (ink == ink_)
        return;
    ink_ = ink;
    update();
}

void InkLabel::setTextFont(const QFont& font)
{
    if (font == this->font())
        return;
    setFont(font);
    updateGeometry();
    update();
}

void InkLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QSize InkLabel::sizeHint() const
{
    const QFontMetricsF fm(font());
    const QMargins m = contentsMargins();
    // Rounded up plus one spare pixel, so the text is not elided at its own hint: an advance of
    // 41.2 gives 43.
    return QSize(int(std::ceil(fm.horizontalAdvance(text_))) + 1 + m.left() + m.right(),
                 int(std::ceil(fm.height())) + m.top() + m.bottom());
}

QSize InkLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout squeeze the label until its text is cut.
    return QSize(0, sizeHint().height());
}

void InkLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(ink_.color());
    p.drawText(contentsRect(), int(alignment_) | Qt::TextSingleLine, shownText());
}
