/*
 * Builds the widgets a settings tab is put together from and keeps no state of its own. A tab
 * starts with `tabForm`, whose layout takes the boxes made by `section`, whose layouts in turn
 * take the lines made by `row` and `caption`. Each builder returns its outermost widget without a
 * parent, so the caller has to put it in a layout or delete it. `paint` and `inkOf` use the same
 * palette role, so a colour set by one is read back by the other.
 */
#include "SettingsForm.h"

#include "Ink.h"
#include "LookFont.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QWidget* SettingsForm::tabForm(int height, QVBoxLayout*& sections)
{
    auto* scroll = new QScrollArea;
    scroll->setFixedHeight(height);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    sections = new QVBoxLayout(inner);
    sections->setContentsMargins(18, 14, 18, 14);
    sections->setSpacing(8);
    // The layout has to be on the inner widget before this call; QScrollArea does not show a
    // widget whose layout comes later.
    scroll->setWidget(inner);
    return scroll;
}

QGroupBox* SettingsForm::section(const QString& header, QVBoxLayout*& rows)
{
    auto* box = new QGroupBox(header);
    rows = new QVBoxLayout(box);
    rows->setSpacing(8);
    return box;
}

QWidget* SettingsForm::row(const QString& label, QWidget* value)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label);
    name->setObjectName(QStringLiteral("rowLabel"));
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(value, 0, Qt::AlignRight);
    name->setBuddy(value);
    return line;
}

QWidget* SettingsForm::row(const QString& label, const QString& value)
{
    auto* text = new QLabel(value);
    text->setObjectName(QStringLiteral("rowValue"));
    paint(text, Ink::secondary);
    return row(label, text);
}

QLabel* SettingsForm::caption(const QString& text, InkPair ink)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(lookFont(11));
    paint(label, ink);
    return label;
}

void SettingsForm::paint(QLabel* label, InkPair ink)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink.color());
    label->setPalette(palette);
}

void SettingsForm::destructive(QPushButton* button)
{
    QPalette palette = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, Ink::red.color());
    button->setPalette(palette);
}

QColor SettingsForm::inkOf(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

void SettingsForm::clear(QBoxLayout* layout)
{
    // Taking an item moves the rest up, so index 0 is right each time; null means the layout is
    // empty.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the tree at once, deleted once any signal it is sending has returned.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        else if (QLayout* inner = item->layout())
            clear(qobject_cast<QBoxLayout*>(inner));
        // For a widget this frees only the layout's wrapper around it; for a nested layout the
        // item is that layout itself, emptied just before.
        delete item;
    }
}
