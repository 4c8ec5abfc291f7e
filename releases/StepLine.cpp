/*
 * Shows one step of a run as a row: a small painted mark beside a wrapping sentence. The
 * constructor and later changes both go through setStep, which hands the state word to the mark,
 * restyles the sentence and then lets place line the two up. The state word alone decides symbol,
 * colour and font weight; an unknown word gets the empty circle and the primary ink. Placement
 * comes last because it measures the font just set.
 */
#include "StepLine.h"

#include "Ink.h"
#include "LookFont.h"
#include "SheetText.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal textSize = 14;
constexpr int markSide = 16;
// The symbols' own size: the system's body size, not scaled to the frame.
constexpr qreal symbolSize = 13;
constexpr qreal circleLine = 1.4;
// The mark's centre lies this far above the sentence's first baseline.
constexpr qreal markLift = 4;

} // namespace

// The 16-point frame with the mark of one state word centred in it.
class StepMark : public QWidget {
public:
    explicit StepMark(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(markSide, markSide);
        // No colour is stored here, since painting asks Ink each time; a repaint is enough when
        // the appearance turns.
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

    void setState(const QString& state)
    {
        state_ = state;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QString symbol = StepLine::markSymbol(state_);
        // place may make the widget taller than 16 and put the extra into the top margin, so the
        // mark is drawn in the lowest 16 points.
        const QRectF box(0, contentsMargins().top(), markSide, markSide);
        if (symbol.isEmpty()) {
            // Half the pen width, 0.7, goes inward on each side, so the 1.4 stroke is not cut at
            // the widget's edge.
            const qreal in = circleLine / 2;
            p.setPen(QPen(Ink::tertiary.color(), circleLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box.adjusted(in, in, -in, -in));
            return;
        }
        const qreal s = Symbols::side(symbolSize);
        const QRectF at(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
        // Words without a symbol have returned above, so the last branch gets only "done" and
        // "skipped".
        if (state_ == QLatin1String("running"))
            Symbols::paint(p, at, symbol, symbolSize, QFont::Normal, Ink::trial.color());
        else if (state_ == QLatin1String("red"))
            Symbols::paint(p, at, symbol, symbolSize, QFont::Normal, Ink::red.color(), QColor(Qt::white));
        else
            Symbols::paint(p, at, symbol, symbolSize, QFont::Normal, Ink::green.color(), QColor(Qt::white));
    }

private:
    QString state_;
};

StepLine::StepLine(const QString& state, const QString& line, QWidget* parent)
    : QWidget(parent), mark_(new StepMark(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    text_ = new SheetText(line, lookFont(textSize), Ink::primary, this);
    row->addWidget(mark_, 0, Qt::AlignTop);
    row->addWidget(text_, 1, Qt::AlignTop);
    setStep(state, line);
}

void StepLine::setStep(const QString& state, const QString& line)
{
    state_ = state;
    mark_->setState(state);
    text_->setText(line);
    text_->setFont(lookFont(textSize, state == QLatin1String("running") ? Weight::medium : Weight::regular));
    text_->setInk(lineInk(state));
    place();
}

QString StepLine::line() const
{
    return text_->text();
}

QWidget* StepLine::markView() const
{
    return mark_;
}

void StepLine::place()
{
    // Align the mark's centre to 4 points above the sentence's first baseline; whichever of the two
    // would stick out above the row moves down instead.
    const qreal ascent = QFontMetricsF(text_->font()).ascent();
    // With an ascent of 13 this is 13 - 4 - 8 = 1, so the mark moves down 1. With an ascent of 10
    // it is -2, so the mark stays and the sentence moves down 2.
    const int markTop = int(std::lround(ascent - markLift - markSide / 2.0));
    const int markDown = std::max(0, markTop);
    const int textDown = std::max(0, -markTop);
    // The height grows by the same amount as the margin, or the lowered mark would be cut off at
    // the bottom.
    mark_->setFixedSize(markSide, markSide + markDown);
    mark_->setContentsMargins(0, markDown, 0, 0);
    text_->setContentsMargins(0, textDown, 0, 0);
}

QString StepLine::markSymbol(const QString& state)
{
    if (state == QLatin1String("done") || state == QLatin1String("skipped"))
        return QStringLiteral("checkmark.circle.fill");
    if (state == QLatin1String("red"))
        return QStringLiteral("xmark.circle.fill");
    if (state == QLatin1String("running"))
        return QStringLiteral("circle.lefthalf.filled");
    return {};
}

InkPair StepLine::lineInk(const QString& state)
{
    if (state == QLatin1String("red"))
        return Ink::red;
    if (state == QLatin1String("running"))
        return Ink::trial;
    if (state == QLatin1String("waiting"))
        return Ink::secondary;
    return Ink::primary;
}
