/*
 * Paints a company's initial on a rounded square whose corners and lettering scale with its size.
 * setCompany() copies out the initial and the tint, so painting no longer needs the company. The
 * tint stays a light and dark pair until paintEvent() resolves it, which is why a change of
 * appearance only needs a repaint.
 */
#include "Monogram.h"

#include "CompanyColors.h"
#include "Ink.h"
#include "LookFont.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

Monogram::Monogram(const Company& company, qreal size, QWidget* parent) : QWidget(parent), size_(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    setCompany(company);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void Monogram::setCompany(const Company& company)
{
    initial_ = company.initial();
    tint_ = tint(company);
    update();
}

QSize Monogram::sizeHint() const
{
    const int s = int(std::ceil(size_));
    return QSize(s, s);
}

void Monogram::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF square(0, 0, size_, size_);
    // At a size of 40 the corner radius is 10.4 and the letter's size 18.4.
    const qreal radius = 0.26 * size_;
    QPainterPath path;
    path.addRoundedRect(square, radius, radius);
    p.fillPath(path, tint_.color());
    p.setFont(lookFont(0.46 * size_, Weight::semibold));
    p.setPen(Qt::white);
    p.drawText(square, Qt::AlignCenter | Qt::TextSingleLine, initial_);
}
