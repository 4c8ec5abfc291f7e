/*
 * Lays out a grid symbol and a text in one row, with no margins of its own.
 */
#include "AllCompaniesLabel.h"

#include "Ink.h"
#include "InkLabel.h"
#include "LookFont.h"
#include "SymbolView.h"

#include <QHBoxLayout>

AllCompaniesLabel::AllCompaniesLabel(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("square.grid.2x2"), 11, Weight::medium, Ink::secondary, this), 0,
                   Qt::AlignVCenter);
    // The panel row's own font and colour.
    row->addWidget(new InkLabel(QStringLiteral("All companies"), lookFont(13), Ink::primary, this), 0, Qt::AlignVCenter);
    // Takes the spare width, so symbol and text stay together at the row's start.
    row->addStretch(1);
    setAccessibleName(QStringLiteral("All companies"));
}
