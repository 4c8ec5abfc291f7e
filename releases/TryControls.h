#pragma once

#include "InkPair.h"
#include "StreamRun.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <vector>


// Small views of the "Try a change" page.

// Wrapping text in a font of the look and a colour that follows the appearance.
class TryText : public QLabel {
    Q_OBJECT
public:
    TryText(const QString& text, qreal size, QFont::Weight weight, InkPair ink, QWidget* parent = nullptr);
    void setInk(InkPair ink);

private:
    void applyInk();
    InkPair ink_;
};

// The round choice mark, 18 by 18: a ring, with a dot when on.
class Radio : public QWidget {
    Q_OBJECT
public:
    explicit Radio(bool on, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    void setFaded(bool faded);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_;
    bool faded_ = false;
};

// A rounded, clickable block: a work folder's row and a way's card. Draws its fill and border,
// reacts to clicks, Space and Return only while pressable, and shows a focus ring.
class ChoiceBlock : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceBlock(qreal radius, qreal selectedBorder, bool borderWhenIdle, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Drawn the same either way; only a pressable block takes clicks and focus.
    void setPressable(bool pressable);
    bool isPressable() const { return pressable_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pressable_ = true;
    qreal radius_;
    qreal selectedBorder_;
    bool borderWhenIdle_;
    bool selected_ = false;
};

// Steps of a run, one line each with a mark for its state.
class TrySteps : public QWidget {
    Q_OBJECT
public:
    explicit TrySteps(const std::vector<StreamRun::Step>& steps, QWidget* parent = nullptr);
};

// The close button of the page: an "xmark" in a raised circle.
class CloseCircle : public QAbstractButton {
    Q_OBJECT
public:
    explicit CloseCircle(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
