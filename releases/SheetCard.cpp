/*
 * Stacks the title, the sentence, the content and the buttons in one column of fixed width and
 * takes its height from that layout. New titles and texts end in refit(), which a sheet also has
 * to call after changing its content. Escape arrives through a shortcut and is passed on as a
 * click on the registered button. The button row is a separate widget that a sheet fills and hands
 * to the card.
 */
#include "SheetCard.h"

#include "Ink.h"
#include "LookFont.h"
#include "SheetText.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr qreal titleSize = 22;
constexpr qreal textSize = 14.5;
constexpr int textGap = 10;
constexpr int buttonGap = 20;
constexpr int buttonSpacing = 10;
constexpr int side = 26;
constexpr int top = 24;
constexpr int bottom = 20;

} // namespace

SheetCard::SheetCard(const QString& title, const std::optional<QString>& text, QWidget* content, QWidget* buttons,
                     QWidget* parent)
    : QWidget(parent), content_(content), buttons_(buttons)
{
    setFixedWidth(sheetWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(side, top, side, bottom);
    column->setSpacing(0);

    title_ = new SheetText(title, lookFont(titleSize, Weight::bold), Ink::primary, this);
    column->addWidget(title_);

    // The sentence and the gap above it go together, so a sheet without one reserves no room.
    textBox_ = new QWidget(this);
    auto* textLayout = new QVBoxLayout(textBox_);
    textLayout->setContentsMargins(0, textGap, 0, 0);
    textLayout->setSpacing(0);
    text_ = new SheetText(text.value_or(QString()), lookFont(textSize), Ink::secondary, textBox_);
    textLayout->addWidget(text_);
    textBox_->setVisible(text.has_value());
    column->addWidget(textBox_);

    if (content_)
        column->addWidget(content_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, buttonGap, 0, 0);
    row->setSpacing(buttonSpacing);
    // The stretch takes the spare width and pushes the buttons to the trailing edge.
    row->addStretch(1);
    if (buttons_)
        row->addWidget(buttons_, 0, Qt::AlignVCenter);
    column->addLayout(row);

    auto* key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Works wherever the focus is in the window, not just when the card itself has it.
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, &SheetCard::pressEscape);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void SheetCard::setTitle(const QString& title)
{
    if (title_->text() == title)
        return;
    title_->setText(title);
    refit();
}

QString SheetCard::title() const
{
    return title_->text();
}

void SheetCard::setText(const std::optional<QString>& text)
{
    // None and an empty text are different here: none hides the box with its gap, an empty text
    // keeps it.
    if (this->text() == text)
        return;
    text_->setText(text.value_or(QString()));
    textBox_->setVisible(text.has_value());
    refit();
}

std::optional<QString> SheetCard::text() const
{
    // Asks for the box's own hidden flag, so the answer is right even before the sheet is on
    // screen, when isVisible() would be false.
    if (textBox_->isHidden())
        return std::nullopt;
    return text_->text();
}

void SheetCard::refit()
{
    // Layouts keep the sizes of their items; a text that changed inside a box shown later would
    // keep the height it had when empty.
    for (QWidget* w : findChildren<QWidget*>())
        w->updateGeometry();
    updateGeometry();
}

// The card doesn't own the button through this pointer, so the button must outlive it or be
// replaced by null first.
void SheetCard::setEscapeButton(QAbstractButton* button)
{
    escape_ = button;
}

void SheetCard::pressEscape()
{
    // Visibility is judged up to the card, so a button inside a hidden row counts as hidden too.
    if (escape_ && escape_->isVisibleTo(this) && escape_->isEnabled())
        escape_->click();
}

// The layout takes off the side margins before it wraps the texts: 384 leaves 384 - 2 * 26 = 332
// for them.
int SheetCard::heightForWidth(int w) const
{
    return layout()->heightForWidth(w);
}

QSize SheetCard::sizeHint() const
{
    return {sheetWidth, heightForWidth(sheetWidth)};
}

QSize SheetCard::minimumSizeHint() const
{
    return sizeHint();
}

void SheetCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Ink::block.color());
}

ButtonRow::ButtonRow(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(buttonSpacing);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ButtonRow::addWidget(QWidget* widget)
{
    layout_->addWidget(widget, 0, Qt::AlignVCenter);
}

// Goes by the hidden flag as well, so it can be asked before the window shows.
std::vector<QWidget*> ButtonRow::shown() const
{
    std::vector<QWidget*> out;
    for (int i = 0; i < layout_->count(); ++i)
        if (QWidget* w = layout_->itemAt(i)->widget(); w && !w->isHidden())
            out.push_back(w);
    return out;
}
