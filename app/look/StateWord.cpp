#include "StateWord.h"

#include "Ink.h"
#include "LitDot.h"
#include "LookFont.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal dotDiameter = 6.5;
constexpr qreal spacing = 5;
// The dot's centre sits this share of the font size above the word's baseline.
constexpr qreal dotLift = 0.27;

qreal glowRoom()
{
    return LitDot::glowReach();
}

} // namespace

StateWord::StateWord(qreal size, QWidget* parent) : QWidget(parent), size_(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void StateWord::setLook(const WordLook& look)
{
    if (look == look_)
        return;
    const bool resized = look.word != look_.word || look.runsPlainly != look_.runsPlainly;
    look_ = look;
    setAccessibleName(look.word);
    if (resized)
        updateGeometry();
    update();
}

InkPair StateWord::shownColor() const
{
    return look_.runsPlainly ? Ink::green : wordColor(look_);
}

QFont StateWord::wordFont() const
{
    return lookFont(size_, look_.runsPlainly ? Weight::medium : Weight::regular);
}

QSize StateWord::sizeHint() const
{
    const QFontMetricsF fm(wordFont());
    qreal w = fm.horizontalAdvance(look_.word);
    // The dot's glow reaches past its disc: room for it at the leading side, so it is not cut.
    if (look_.runsPlainly)
        w += glowRoom() + dotDiameter + spacing;
    return QSize(int(std::ceil(w)), int(std::ceil(fm.ascent() + fm.descent())));
}

void StateWord::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = wordFont();
    const QFontMetricsF fm(f);
    // Vertically centred in whatever height the layout gives.
    const qreal baseline = (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    qreal x = 0;
    if (look_.runsPlainly) {
        LitDot::paint(p, QPointF(glowRoom() + dotDiameter / 2, baseline - dotLift * size_), dotDiameter);
        x = glowRoom() + dotDiameter + spacing;
    }
    p.setFont(f);
    p.setPen(shownColor().color());
    p.drawText(QPointF(x, baseline), look_.word);
}
