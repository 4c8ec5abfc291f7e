#pragma once

#include "SoftShadow.h"

#include <QAbstractButton>

class QPainter;

// The buttons of the main window: a capsule (or, for `round`, a circle) with its label on one line
// at its ideal size. `primary` is the dark-on-light (light-on-dark) call to action with a small
// shadow; the others sit on a faint fill. Pressed it dims and shrinks a little, disabled it fades.
class LeanButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { primary, secondary, round, small };

    LeanButton(Kind kind, const QString& text, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // A symbol image as the label, in place of the text (the round buttons).
    void setSymbol(const QString& name);
    QString symbol() const { return symbol_; }

    // The capsule or circle in this widget's coordinates; the primary kind keeps room around it
    // for its shadow.
    QRectF capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void paintContent(QPainter& painter);
    QSizeF capsuleSize() const;
    QMargins shadowRoom() const;

    Kind kind_;
    QString symbol_;
    SoftShadow shadow_;
};
