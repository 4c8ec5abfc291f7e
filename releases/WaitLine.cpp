/*
 * Lays out a fixed spinner and a changeable sentence in one row; the sentence itself is kept only
 * in the text widget.
 */
#include "WaitLine.h"

#include "Ink.h"
#include "LookFont.h"
#include "ProgressSpinner.h"
#include "SheetText.h"

#include <QHBoxLayout>

WaitLine::WaitLine(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new ProgressSpinner(16, this), 0, Qt::AlignVCenter);
    text_ = new SheetText(text, lookFont(13.5), Ink::secondary, this);
    // Stretch 1 against the spinner's 0 gives the sentence all the spare width.
    row->addWidget(text_, 1, Qt::AlignVCenter);
}

void WaitLine::setText(const QString& text)
{
    text_->setText(text);
}

QString WaitLine::text() const
{
    return text_->text();
}
