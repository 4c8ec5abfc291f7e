/*
 * Paints and lays out the small controls of the try page: wrapping text, a radio mark, a
 * selectable block, a list of run steps and a round close button. The widgets hold only what they
 * display; their owner sets it, and a click by itself changes no selection here. Most colours are
 * read from Ink while painting, but TryText copies its colour into the palette and so has to
 * follow appearance changes itself. A block takes its height from the layout its owner installs on
 * it.
 */
#include "TryControls.h"

#include "Ink.h"
#include "LookFont.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

TryText::TryText(const QString& text, qreal size, QFont::Weight weight, InkPair ink, QWidget* parent)
    : QLabel(text, parent), ink_(ink)
{
    setFont(lookFont(size, weight));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    // Any height a layout gives beyond the text's own goes below it.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    applyInk();
    connect(Ink::signal(), &InkSignal::changed, this, [this] { applyInk(); });
}

void TryText::setInk(InkPair ink)
{
    ink_ = ink;
    applyInk();
}

void TryText::applyInk()
{
    QPalette p = palette();
    // The palette keeps a finished colour rather than the pair, so this must run again after each
    // change of ink or appearance.
    p.setColor(QPalette::WindowText, ink_.color());
    p.setColor(QPalette::Text, ink_.color());
    setPalette(p);
}

Radio::Radio(bool on, QWidget* parent) : QWidget(parent), on_(on)
{
    setFixedSize(18, 18);
    // The mouse passes through to the parent, so a press on the ring counts as a press on the
    // block around it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Radio::setOn(bool on)
{
    on_ = on;
    update();
}

void Radio::setFaded(bool faded)
{
    faded_ = faded;
    update();
}

void Radio::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (faded_)
        p.setOpacity(0.4);
    const QColor ring = on_ ? Ink::trial.color() : Ink::tertiary.color();
    // The 1.5 point border lies inside the 18 point circle.
    p.setPen(QPen(ring, 1.5));
    p.setBrush(Qt::NoBrush);
    // The path runs 0.75 inside the edge, half the pen width, so the ring measures 0.75 + 16.5 +
    // 0.75 = 18 across.
    p.drawEllipse(QRectF(0.75, 0.75, 16.5, 16.5));
    if (on_) {
        p.setPen(Qt::NoPen);
        p.setBrush(Ink::trial.color());
        p.drawEllipse(QRectF(4, 4, 10, 10));
    }
}

ChoiceBlock::ChoiceBlock(qreal radius, qreal selectedBorder, bool borderWhenIdle, QWidget* parent)
    : QAbstractButton(parent), radius_(radius), selectedBorder_(selectedBorder), borderWhenIdle_(borderWhenIdle)
{
    // Draws its own focus ring; the application-wide one stays off it.
    setProperty("ownFocusRing", true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    setPressable(true);
}

void ChoiceBlock::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

void ChoiceBlock::setPressable(bool pressable)
{
    // Not disabled: a block that does not react is still drawn in its own colours.
    pressable_ = pressable;
    setAttribute(Qt::WA_TransparentForMouseEvents, !pressable);
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    // A new focus policy does not take focus away from a widget that already has it, so it is
    // dropped by hand.
    if (!pressable && hasFocus())
        clearFocus();
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize ChoiceBlock::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(200, 40);
}

QSize ChoiceBlock::minimumSizeHint() const
{
    // The width floor is fixed instead of following the content, so long texts wrap in a narrow
    // page; only the height comes from the layout.
    return layout() ? QSize(120, layout()->minimumSize().height()) : QSize(120, 40);
}

bool ChoiceBlock::hasHeightForWidth() const
{
    return layout() && layout()->hasHeightForWidth();
}

int ChoiceBlock::heightForWidth(int width) const
{
    // Qt reads -1 as "the height does not depend on the width".
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

void ChoiceBlock::keyPressEvent(QKeyEvent* event)
{
    if (pressable_)
        QAbstractButton::keyPressEvent(event);
    else
        event->ignore();
}

void ChoiceBlock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    if (selected_)
        p.fillPath(shape, Ink::trial.withOpacity(0.1).color());
    if (selected_ || borderWhenIdle_) {
        const qreal width = selected_ ? selectedBorder_ : 1.0;
        QPainterPath inner;
        // The path is moved in by half the border, so the stroke ends at the widget's edge: a
        // border of 1.5 gives an inset of 0.75.
        inner.addRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), radius_, radius_);
        p.setPen(QPen(selected_ ? Ink::trial.color() : Ink::blockLine.color(), width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(inner);
    }
    if (hasFocus()) {
        QPainterPath ring;
        // The ring lies further in than the border, so its corner radius is 1 smaller to keep the
        // curves close to parallel.
        ring.addRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), radius_ - 1, radius_ - 1);
        p.setPen(QPen(Ink::link.color(), 2));
        p.drawPath(ring);
    }
    if (underMouse() && pressable_ && !selected_) {
        p.fillPath(shape, Ink::primary.withOpacity(0.04).color());
    }
}

namespace {

// An empty symbol tells the painter to draw the open arc of a running step. The unnamed namespace
// keeps this type apart from the StepMark widget of the step rows.
struct StepMark {
    QString symbol;
    InkPair ink;
};

StepMark markOf(const QString& state)
{
    if (state == QLatin1String("done"))
        return {QStringLiteral("checkmark.circle.fill"), Ink::green};
    if (state == QLatin1String("failed"))
        return {QStringLiteral("xmark.circle.fill"), Ink::red};
    if (state == QLatin1String("running"))
        return {QString(), Ink::trial};
    return {QStringLiteral("circle"), Ink::tertiary};
}

class StepMarkView : public QWidget {
public:
    StepMarkView(const QString& state, QWidget* parent) : QWidget(parent), state_(state) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const StepMark mark = markOf(state_);
        if (mark.symbol.isEmpty()) {
            p.setPen(QPen(mark.ink.color(), 2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts these angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. The arc starts at the top and covers 270 degrees, which leaves the upper
            // right quarter open.
            p.drawArc(QRectF(2, 2, 12, 12), 90 * 16, 270 * 16);
            return;
        }
        // These two states get a thin ring drawn by hand; the "circle" symbol itself is left for
        // words that markOf does not know.
        if (state_ == QLatin1String("skipped") || state_ == QLatin1String("waiting")) {
            p.setPen(QPen(mark.ink.color(), 1.5));
            p.drawEllipse(QRectF(2.75, 2.75, 10.5, 10.5));
            return;
        }
        Symbols::paint(p, QRectF(rect()), mark.symbol, 13, QFont::DemiBold, mark.ink.color());
    }

private:
    QString state_;
};

} // namespace

// Shows the steps as they are at this moment. There is no setter, so the owner builds a new widget
// when a step changes.
TrySteps::TrySteps(const std::vector<StreamRun::Step>& steps, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const StreamRun::Step& step : steps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new StepMarkView(step.state, this), 0, Qt::AlignTop);
        const bool quiet = step.state == QLatin1String("waiting") || step.state == QLatin1String("skipped");
        auto* text = new TryText(step.line, 13, Weight::regular, quiet ? Ink::tertiary : Ink::primary, this);
        text->setObjectName(QStringLiteral("step:") + step.id);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    // Extra height goes below the last row instead of spreading the rows apart.
    column->addStretch(1);
}

CloseCircle::CloseCircle(QWidget* parent) : QAbstractButton(parent)
{
    // Draws its own focus ring; the application-wide one stays off it.
    setProperty("ownFocusRing", true);
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void CloseCircle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Ink::raised.color());
    p.drawEllipse(QRectF(rect()));
    if (hasFocus()) {
        p.setPen(QPen(Ink::link.color(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    Symbols::paint(p, QRectF(rect()), QStringLiteral("xmark"), 12, QFont::DemiBold, Ink::secondary.color());
}
