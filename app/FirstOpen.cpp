/*
 * Lays out the page for an empty store by hand: a point, a welcome line and a button, centred
 * across the width and stacked from the top. The constructor builds the three children and
 * resizeEvent() places them from their size hints. A click on the button and the Return key end in
 * the same handler, which asks for the "setup" window.
 */
#include "FirstOpen.h"

#include "Ink.h"
#include "LeanButton.h"
#include "LookFont.h"
#include "PointView.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

constexpr int top = 72;
constexpr int pointSide = 360;
// The welcome sits this far up into the point's square.
constexpr int welcomeRise = 14;
constexpr int buttonGap = 26;

} // namespace

FirstOpen::FirstOpen(OpenWindow openWindow, QWidget* parent) : QWidget(parent), openWindow_(std::move(openWindow))
{
    point_ = new PointView(PointState::empty(), hexColor(0x2A40D6), pointSide, false, 0, 0, this);

    welcome_ = new QLabel(QStringLiteral("Welcome to Quorvane"), this);
    welcome_->setFont(lookFont(24, Weight::bold));
    const auto paintWelcome = [this] {
        QPalette palette = welcome_->palette();
        palette.setColor(QPalette::WindowText, Ink::primary.color());
        welcome_->setPalette(palette);
    };
    paintWelcome();
    // The label's palette holds a resolved colour, so it is set again whenever the appearance
    // turns.
    connect(Ink::signal(), &InkSignal::changed, welcome_, paintWelcome);

    add_ = new LeanButton(LeanButton::Kind::primary, QStringLiteral("Add a company..."), this);
    connect(add_, &QAbstractButton::clicked, this, [this] {
        if (openWindow_)
            openWindow_(QStringLiteral("setup"));
    });
    setFocusPolicy(Qt::StrongFocus);
}

void FirstOpen::resizeEvent(QResizeEvent*)
{
    const int centre = width() / 2;
    point_->setGeometry(centre - pointSide / 2, top, pointSide, pointSide);
    const QSize words = welcome_->sizeHint();
    // 72 + 360 - 14 puts the welcome at y = 418, inside the point's square; the button follows 26
    // below the text.
    const int wordsTop = top + pointSide - welcomeRise;
    welcome_->setGeometry(centre - words.width() / 2, wordsTop, words.width(), words.height());
    const QSize button = add_->sizeHint();
    add_->setGeometry(centre - button.width() / 2, wordsTop + words.height() + buttonGap, button.width(),
        button.height());
}

void FirstOpen::keyPressEvent(QKeyEvent* event)
{
    // "Add a company..." is the window's default action.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        add_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
