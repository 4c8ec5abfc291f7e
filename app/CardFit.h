#pragma once

#include <QWidget>

// A card over the bottom of the window that grows or shrinks while open keeps its bottom edge
// where the window put it.
inline void fitKeepingBottom(QWidget& card)
{
    const int height = card.sizeHint().height();
    if (height == card.height())
        return;
    if (!card.parentWidget()) {
        card.resize(card.width(), height);
        return;
    }
    QRect shape = card.geometry();
    shape.setTop(shape.bottom() + 1 - height);
    card.setGeometry(shape);
}
