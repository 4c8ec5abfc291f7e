#pragma once

#include <QAbstractButton>

// A row of a floating panel: its label at the full width from the leading edge, 10 points in from
// each side and at least `height` tall; while pressed, the accent colour shows faintly behind it.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp();

    qreal height_;
    QWidget* label_ = nullptr;
};
