/*
 * Shows two centred labels, a company's name above the word of its presence, both read afresh from
 * the store by refresh. The constructor runs it once and connects it to the ink's changes; after a
 * change in the store, refresh has to be called from outside.
 */
#include "StagePlaceholder.h"

#include "Ink.h"
#include "LookFont.h"
#include "Store.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

void paint(QLabel* label, const InkPair& ink)
{
    // The ink is resolved to a plain colour here, so a changed ink needs another call.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink.color());
    label->setPalette(palette);
}

} // namespace

StagePlaceholder::StagePlaceholder(Store& store, QWidget* parent) : QWidget(parent), store_(store)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(36, 0, 36, 0);
    column->setSpacing(8);
    column->addStretch(1);
    name_ = new QLabel(this);
    name_->setFont(lookFont(15, Weight::semibold));
    word_ = new QLabel(this);
    word_->setFont(lookFont(26, Weight::bold));
    for (QLabel* label : {name_, word_}) {
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    column->addStretch(1);
    connect(Ink::signal(), &InkSignal::changed, this, &StagePlaceholder::refresh);
    refresh();
}

void StagePlaceholder::refresh()
{
    // With no current company both texts are emptied rather than left at the last company's.
    const Company* company = store_.current();
    name_->setText(company ? company->name : QString());
    word_->setText(company ? store_.presence(*company).word : QString());
    paint(name_, Ink::secondary);
    paint(word_, Ink::primary);
}

QString StagePlaceholder::shownName() const
{
    return name_->text();
}

QString StagePlaceholder::shownWord() const
{
    return word_->text();
}
