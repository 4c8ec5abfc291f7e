/*
 * Shows text in a colour pair of the look: the palette holds only the one colour resolved from the
 * pair, so `applyInk` resolves it again whenever the ink or the appearance changes.
 */
#include "SetupText.h"

#include "Ink.h"
#include "LookFont.h"

SetupText::SetupText(const QString& text, qreal size, QFont::Weight weight, InkPair ink, QWidget* parent)
    : QLabel(parent), ink_(ink)
{
    // Texts from the engine are shown as they are, never as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(lookFont(size, weight));
    applyInk();
    connect(Ink::signal(), &InkSignal::changed, this, [this] { applyInk(); });
}

void SetupText::setInk(InkPair ink)
{
    ink_ = ink;
    applyInk();
}

void SetupText::applyInk()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ink_.color());
    p.setColor(QPalette::Text, ink_.color());
    setPalette(p);
}
