#include "FadingText.h"

#include "Ink.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int fadeMs = 300;

struct Lines {
    std::vector<QString> texts;
    qreal lineHeight = 0;
};

// The text broken at word boundaries to a width, at most `max` lines, the last one elided when
// more would follow.
Lines breakLines(const QString& text, const QFont& font, qreal width, int max)
{
    Lines out;
    const QFontMetricsF fm(font);
    out.lineHeight = fm.lineSpacing();
    if (text.isEmpty())
        return out;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (int(out.texts.size()) == max - 1) {
            // The last line that fits takes the rest, elided.
            out.texts.push_back(fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        out.texts.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

} // namespace

FadingText::FadingText(int maxLines, QWidget* parent)
    : QWidget(parent), maxLines_(std::max(1, maxLines)), ink_(Ink::primary), fade_(new QVariantAnimation(this))
{
    fade_->setDuration(fadeMs);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        update();
    });
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        progress_ = 1;
        before_ = {};
        update();
    });
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FadingText::setText(const QString& text, const QFont& font)
{
    if (text == now_.text && font == now_.font)
        return;
    before_ = now_;
    now_ = {text, font};
    setAccessibleName(text);
    fade_->stop();
    if (isVisible() && !before_.text.isEmpty()) {
        progress_ = 0;
        fade_->start();
    } else {
        progress_ = 1;
        before_ = {};
    }
    updateGeometry();
    update();
}

void FadingText::setInk(InkPair ink)
{
    if (ink == ink_)
        return;
    ink_ = ink;
    update();
}

bool FadingText::fading() const
{
    return fade_->state() == QAbstractAnimation::Running;
}

int FadingText::heightForWidth(int width) const
{
    const Lines lines = breakLines(now_.text, now_.font, width, maxLines_);
    const int count = std::max<int>(1, int(lines.texts.size()));
    return int(std::ceil(count * lines.lineHeight));
}

QSize FadingText::sizeHint() const
{
    const QFontMetricsF fm(now_.font);
    const int width = int(std::ceil(fm.horizontalAdvance(now_.text)));
    return {width, heightForWidth(width > 0 ? width : 1)};
}

void FadingText::paintShown(QPainter& painter, const Shown& shown, qreal opacity) const
{
    if (shown.text.isEmpty() || opacity <= 0)
        return;
    const Lines lines = breakLines(shown.text, shown.font, width(), maxLines_);
    painter.setOpacity(opacity);
    painter.setFont(shown.font);
    painter.setPen(ink_.color());
    qreal y = 0;
    for (const QString& line : lines.texts) {
        painter.drawText(QRectF(0, y, width(), lines.lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
        y += lines.lineHeight;
    }
}

void FadingText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintShown(painter, before_, 1 - progress_);
    paintShown(painter, now_, progress_);
}

void FadingText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void FadingText::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressed_ && event->button() == Qt::LeftButton) {
        pressed_ = false;
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
