#pragma once

#include <QAbstractButton>

// A row of a floating panel: its label at the full width from the leading edge, 10 points in from
// each side and at least `height` tall; while pressed, the accent colour shows faintly behind it,
// and more faintly while it is the current row (under the pointer, which makes it current, or
// reached by the keyboard). Up and Down move between the rows of its panel, Home and End go to
// the first and last, Return, Enter and Space act.
// The label is either a text (13 points, primary ink) or a widget of the caller's, which then
// takes no clicks of its own so the whole row does.
class PanelRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit PanelRow(const QString& text, qreal height = 26, QWidget* parent = nullptr);
    explicit PanelRow(QWidget* label, qreal height = 26, QWidget* parent = nullptr);

    qreal rowHeight() const { return height_; }
    QWidget* label() const { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The tint behind a pressed row, and behind the current one.
    static constexpr qreal pressedTint = 0.25;
    static constexpr qreal currentTint = 0.12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setUp();
    // The rows of the same panel that can take the keyboard, from the top.
    QList<PanelRow*> panelRows() const;

    qreal height_;
    QWidget* label_ = nullptr;
};
