#pragma once

#include "InkPair.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <optional>


// Small pieces the workbench pages draw with, each following the look's appearance.

// A text in a colour of the look. Wrapping unless told otherwise; `elide` cuts a one-line text
// to the room it gets, with "…" at that place.
class InkText : public QLabel {
    Q_OBJECT
public:
    InkText(const QString& text, const QFont& font, InkPair ink, QWidget* parent = nullptr);

    void setInk(InkPair ink);
    InkPair ink() const { return ink_; }
    // One line, cut where `mode` says when the text does not fit.
    void setElide(Qt::TextElideMode mode);
    // The whole text, also while it is cut for display.
    QString fullText() const { return full_; }
    void setFullText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyInk();
    void fit();

    InkPair ink_;
    QString full_;
    std::optional<Qt::TextElideMode> elide_;
};

// An on/off switch: a capsule track with a round knob. Its text is not drawn; it names the
// switch for assistive technology.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Paints the keyboard focus ring around `rect` in the accent colour.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius);
