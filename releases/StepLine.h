#pragma once

#include "InkPair.h"

#include <QWidget>

class SheetText;
class StepMark;

// One step row of a streamed run: the mark of the step's state word, then its sentence, the mark's
// centre 4 points above the sentence's first baseline. "done" and "skipped" show the green check,
// "red" the red cross, "running" the half-filled circle; any other word an empty circle.
class StepLine : public QWidget {
    Q_OBJECT
public:
    StepLine(const QString& state, const QString& line, QWidget* parent = nullptr);

    void setStep(const QString& state, const QString& line);
    const QString& state() const { return state_; }
    QString line() const;
    QWidget* markView() const;

    // The symbol that marks a state word; empty for the empty circle.
    static QString markSymbol(const QString& state);
    // The colour of the sentence for a state word.
    static InkPair lineInk(const QString& state);

private:
    void place();

    QString state_;
    StepMark* mark_;
    SheetText* text_;
};
