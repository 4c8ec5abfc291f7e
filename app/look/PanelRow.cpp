#include "PanelRow.h"

#include "Ink.h"
#include "LookFont.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int padding = 10;
constexpr qreal pressRadius = 6;
constexpr qreal fontSize = 13;

} // namespace

PanelRow::PanelRow(const QString& text, qreal height, QWidget* parent)
    : QAbstractButton(parent), height_(height)
{
    setText(text);
    setUp();
}

PanelRow::PanelRow(QWidget* label, qreal height, QWidget* parent)
    : QAbstractButton(parent), height_(height), label_(label)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, 0, padding, 0);
    layout->setSpacing(0);
    layout->addWidget(label, 1);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setUp();
}

void PanelRow::setUp()
{
    setFont(lookFont(fontSize));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

QSize PanelRow::sizeHint() const
{
    const int h = int(std::ceil(height_));
    if (label_) {
        const QSize inner = label_->sizeHint();
        return QSize(inner.width() + 2 * padding, std::max(h, inner.height()));
    }
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 2 * padding,
                 std::max(h, int(std::ceil(fm.height()))));
}

QSize PanelRow::minimumSizeHint() const
{
    return QSize(2 * padding, sizeHint().height());
}

void PanelRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), pressRadius, pressRadius);
        p.fillPath(path, SystemInk::accent.withOpacity(0.25).color());
    }
    if (!label_) {
        p.setFont(font());
        p.setPen(Ink::primary.color());
        const QRectF textRect = QRectF(rect()).adjusted(padding, 0, -padding, 0);
        const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRect.width());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}
