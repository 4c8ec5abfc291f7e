/*
 * Draws text and on/off switches in colours that follow the look, plus the ring that marks
 * keyboard focus. A label keeps its whole text in full_ apart from what QLabel displays; once a
 * cut mode is set, new text and resizes both go through fit, which works out the cut again from
 * full_. Both widgets listen to InkSignal::changed: the label has to rebuild its palette because
 * that holds resolved colours, while the switch picks its colours as it paints and only needs a
 * repaint.
 */
#include "WorkbenchControls.h"

#include "Ink.h"
#include "LookFont.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

InkText::InkText(const QString& text, const QFont& font, InkPair ink, QWidget* parent)
    : QLabel(parent), ink_(ink), full_(text)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
    applyInk();
    connect(Ink::signal(), &InkSignal::changed, this, [this] { applyInk(); });
}

void InkText::setInk(InkPair ink)
{
    ink_ = ink;
    applyInk();
}

void InkText::applyInk()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ink_.color());
    p.setColor(QPalette::Text, ink_.color());
    setPalette(p);
}

void InkText::setElide(Qt::TextElideMode mode)
{
    elide_ = mode;
    setWordWrap(false);
    // Ignored makes the layout disregard the text's own width, so the cut text does not influence
    // the room it is cut to.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fit();
}

void InkText::setFullText(const QString& text)
{
    full_ = text;
    if (elide_)
        fit();
    else if (this->text() != text)
        setText(text);
}

QSize InkText::minimumSizeHint() const
{
    if (!elide_)
        return QLabel::minimumSizeHint();
    // A zero width lets the label shrink below the text it shows now, so the cut can follow a
    // narrowing window.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void InkText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (elide_)
        fit();
}

// Cuts from full_ rather than text(), so the words come back when the room grows. It reads
// *elide_, so a mode must be set before the call. The tooltip offers the whole text only while
// some of it is hidden.
void InkText::fit()
{
    const QString shown = QFontMetrics(font()).elidedText(full_, *elide_, contentsRect().width());
    if (shown != text())
        setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

namespace {

// The accent at half strength, as the desktop draws keyboard focus.
QColor focusColor()
{
    QColor c = SystemInk::accent.color();
    c.setAlphaF(0.55);
    return c;
}

} // namespace

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focusColor(), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the stroke
    // inside `rect`.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

namespace {

constexpr QSize switchSize(38, 22);

} // namespace

ToggleSwitch::ToggleSwitch(const QString& accessibleName, QWidget* parent) : QAbstractButton(parent)
{
    // Draws its own focus ring; the application-wide one stays off it.
    setProperty("ownFocusRing", true);
    setCheckable(true);
    setText(accessibleName);
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

QSize ToggleSwitch::sizeHint() const
{
    // Leaves 2 on each side of the track for the focus ring: 38 by 22 becomes 42 by 26.
    return switchSize + QSize(4, 4);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QPointF(2, 2), QSizeF(switchSize));
    const qreal r = track.height() / 2;
    QColor fill = isChecked() ? SystemInk::accent.color() : pair(0x000000, 0xFFFFFF, 0.14).color();
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);
    // The knob is 18 across. The track runs from x = 2 to 40, so the knob starts at 4 when off and
    // at 40 - 2 - 18 = 20 when on.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    QColor knobColor(Qt::white);
    if (!isEnabled())
        knobColor = Ink::isDark() ? QColor(0x9A, 0x9A, 0xA0) : QColor(0xF4, 0xF4, 0xF6);
    // The same circle half a unit lower, painted first, so only its lower edge shows as a shadow.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(x, track.top() + 2.5, knob, knob));
    p.setBrush(knobColor);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus())
        paintFocusRing(p, track.adjusted(-2, -2, 2, 2), r + 2);
}

