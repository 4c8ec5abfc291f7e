/*
 * Shows one rich-text label over a rounded ground that paintEvent draws. The constructor and
 * setNote both end in compose, which builds the markup from the stored texts. The markup holds
 * fixed colours, so a change of ink has to run compose again, while the ground reads its colours
 * at each paint.
 */
#include "NoteBox.h"

#include "Ink.h"
#include "LookFont.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal textSize = 13.5;
constexpr qreal radius = 12;

// Text as markup that shows it as it is: escaped, its line breaks and blanks kept.
QString run(const QString& text, InkPair ink, bool strong)
{
    // One arg call with three texts fills all places in a single pass, so a "%1" inside the note's
    // own text is not taken for a place.
    return QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
        .arg(ink.color().name(QColor::HexRgb),
             strong ? QStringLiteral("font-weight:600;") : QString(),
             text.toHtmlEscaped());
}

} // namespace

NoteBox::NoteBox(const std::optional<QString>& strong, const QString& text, bool raised, QWidget* parent)
    : QWidget(parent), strong_(strong), text_(text), raised_(raised), label_(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(0);
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setOpenExternalLinks(false);
    label_->setFont(lookFont(textSize));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(label_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    compose();
    connect(Ink::signal(), &InkSignal::changed, this, &NoteBox::compose);
}

void NoteBox::setNote(const std::optional<QString>& strong, const QString& text)
{
    // An unchanged note returns early, so a caller may set it on each refresh at no cost.
    if (strong == strong_ && text == text_)
        return;
    strong_ = strong;
    text_ = text;
    compose();
}

QString NoteBox::shownText() const
{
    return (strong_ ? *strong_ + QLatin1Char(' ') : QString()) + text_;
}

void NoteBox::compose()
{
    const QString lead = strong_ ? run(*strong_ + QLatin1Char(' '), Ink::primary, true) : QString();
    // The pre-wrap style keeps line breaks and runs of blanks, which rich text would otherwise
    // collapse.
    label_->setText(QStringLiteral("<div style=\"white-space:pre-wrap\">") + lead
                    + run(text_, Ink::secondary, false) + QStringLiteral("</div>"));
    update();
}

void NoteBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (raised_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(shape, Ink::raised.color());
        return;
    }
    // The border lies inside the shape's edge.
    QPainterPath shape;
    // The pen is centred on its path, so half a unit of inset keeps the whole line inside the
    // widget; the radius goes from 12 to 11.5 to match.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    p.setPen(QPen(Ink::blockLine.color(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}
