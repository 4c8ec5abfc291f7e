/*
 * Draws a button as bare text with an optional dot before it, and describes it to assistive
 * technology. The size hint and the painting both count the dot and its gap, so the two must
 * change together. Setters return early when nothing changes, and otherwise ask for only the
 * layout, repaint or accessibility event that the change needs.
 */
#include "PlainButton.h"

#include "Ink.h"
#include "LookFont.h"
#include "PaintLayer.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <cmath>

namespace {

constexpr qreal dotSide = 6;
constexpr qreal dotGap = 6;
// The dot's colour is laid down at this opacity unless told otherwise.
constexpr qreal defaultDotOpacity = 0.8;

class PlainButtonAccessible : public QAccessibleWidget {
public:
    explicit PlainButtonAccessible(PlainButton* button) : QAccessibleWidget(button, QAccessible::Button), button_(button) {}

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the button wins; without one the visible text is read out.
        if (t == QAccessible::Name)
            return button_->accessibleName().isEmpty() ? button_->text() : button_->accessibleName();
        if (t == QAccessible::Value)
            return button_->accessibleValue();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && button_->isEnabled())
            button_->click();
    }

private:
    PlainButton* button_;
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // Null tells Qt that this factory does not handle the object, so it goes on looking elsewhere.
    if (className == QLatin1String("PlainButton") && object && object->isWidgetType())
        return new PlainButtonAccessible(static_cast<PlainButton*>(object));
    return nullptr;
}

} // namespace

PlainButton::PlainButton(const QString& text, qreal fontSize, InkPair ink, QWidget* parent)
    : QAbstractButton(parent), ink_(ink), dotOpacity_(defaultDotOpacity)
{
    // The static initialiser runs once, so the factory is installed with the first button and not
    // again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
    setText(text);
    setFont(lookFont(fontSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void PlainButton::setDot(std::optional<InkPair> dot)
{
    if (dot == dot_)
        return;
    // Only a dot appearing or vanishing changes the width; swapping one colour for another needs
    // just the repaint.
    const bool resized = dot.has_value() != dot_.has_value();
    dot_ = dot;
    if (resized)
        updateGeometry();
    update();
}

void PlainButton::setDotOpacity(qreal opacity)
{
    if (opacity == dotOpacity_)
        return;
    dotOpacity_ = opacity;
    update();
}

void PlainButton::setAccessibleValue(const QString& value)
{
    if (value == value_)
        return;
    value_ = value;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}

QSize PlainButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    qreal width = fm.horizontalAdvance(text());
    if (dot_)
        width += dotSide + dotGap;
    return {int(std::ceil(width)), int(std::ceil(fm.height()))};
}

void PlainButton::paintEvent(QPaintEvent*)
{
    // Disabled is tested first, so it decides the opacity even while the button is down.
    const qreal opacity = !isEnabled() ? 0.45 : isDown() ? 0.7 : 1.0;
    paintFaded(this, opacity, [this](QPainter& p) {
        const QFontMetricsF fm(font());
        const qreal textWidth = fm.horizontalAdvance(text());
        // Centres dot, gap and text as one group. In a button 60 wide with text 40 wide and a dot,
        // x is (60 - 40 - 12) / 2 = 4, and the text starts at 16.
        qreal x = (width() - textWidth - (dot_ ? dotSide + dotGap : 0)) / 2;
        if (dot_) {
            QColor color = dot_->color();
            // Multiplies the ink's own alpha instead of replacing it: 0.5 at a dot opacity of 0.8
            // gives 0.4.
            color.setAlphaF(float(color.alphaF() * dotOpacity_));
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QRectF(x, (height() - dotSide) / 2, dotSide, dotSide));
            x += dotSide + dotGap;
        }
        p.setFont(font());
        p.setPen(ink_.color());
        p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    });
}
