/*
 * Provides a label that wraps and grows in height, and a single line that is shortened to its
 * width while painting. Both follow changed inks, the label by rewriting its palette and the line
 * by painting again.
 */
#include "SheetText.h"

#include "Ink.h"

#include <QPainter>

#include <cmath>

SheetText::SheetText(const QString& text, const QFont& font, InkPair ink, QWidget* parent)
    : QLabel(parent), ink_(ink)
{
    // Markup characters in a text are shown as they are and not interpreted.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(font);
    setText(text);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its height follows its width, so a wrapped sentence gets all its lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    paint();
    connect(Ink::signal(), &InkSignal::changed, this, &SheetText::paint);
}

void SheetText::setInk(InkPair ink)
{
    if (ink == ink_)
        return;
    ink_ = ink;
    paint();
}

// The palette holds a finished colour, not the pair, so it has to be set again whenever the pair
// or the inks change.
void SheetText::paint()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ink_.color());
    p.setColor(QPalette::Text, ink_.color());
    setPalette(p);
}

SheetLine::SheetLine(const QString& text, const QFont& font, InkPair ink, Qt::TextElideMode elide, QWidget* parent)
    : QWidget(parent), text_(text), ink_(ink), elide_(elide)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void SheetLine::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // Another text means another preferred width, so the layout has to ask again; a new ink needs
    // only the repaint.
    updateGeometry();
    update();
}

void SheetLine::setInk(InkPair ink)
{
    ink_ = ink;
    update();
}

QString SheetLine::shownText() const
{
    return fontMetrics().elidedText(text_, elide_, width());
}

QSize SheetLine::sizeHint() const
{
    // Rounded up, with a pixel to spare, so a text that fits is never shortened.
    const QFontMetricsF m(font());
    // A width of 50.2 becomes 51 + 1 = 52.
    return {int(std::ceil(m.horizontalAdvance(text_))) + 1, int(std::ceil(m.height()))};
}

QSize SheetLine::minimumSizeHint() const
{
    // No minimum width, so a long name is shortened and doesn't force its sheet wider.
    return {0, fontMetrics().height()};
}

void SheetLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(ink_.color());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
