#pragma once

#include "WordLook.h"

#include <QWidget>

// A company's state word on one line: for a company that runs plainly a lit dot and the word in
// green, otherwise the word alone in its colour (wordColor).
class StateWord : public QWidget {
    Q_OBJECT
public:
    explicit StateWord(qreal size, QWidget* parent = nullptr);

    void setLook(const WordLook& look);
    const WordLook& look() const { return look_; }
    qreal fontSize() const { return size_; }

    // What a user sees: the word, its colour and whether the dot is lit.
    QString shownWord() const { return look_.word; }
    InkPair shownColor() const;
    bool dotShown() const { return look_.runsPlainly; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont wordFont() const;

    qreal size_;
    WordLook look_;
};
