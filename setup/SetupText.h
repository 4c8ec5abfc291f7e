#pragma once

#include "InkPair.h"

#include <QFont>
#include <QLabel>

// Plain text of the setup window in one of the look's colours, following the appearance.
class SetupText : public QLabel {
    Q_OBJECT
public:
    SetupText(const QString& text, qreal size, QFont::Weight weight, InkPair ink, QWidget* parent = nullptr);

    void setInk(InkPair ink);
    InkPair ink() const { return ink_; }

private:
    void applyInk();

    InkPair ink_;
};
