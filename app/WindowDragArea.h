#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

class QAbstractButton;

// The top row of the frameless main window: a press anywhere on it that no child takes moves
// the window, and at its leading edge sit the window's close and minimise buttons, since the
// desktop draws no title bar for it.
class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget* parent = nullptr);

    QAbstractButton* closeButton() const { return close_; }
    QAbstractButton* minimiseButton() const { return minimise_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAbstractButton* close_;
    QAbstractButton* minimise_;
    // Where a press began, while the window moves by hand (no system move on this platform).
    std::optional<QPoint> pressedAt_;
};
