#pragma once

#include <QWidget>

class QTimer;

// A small indeterminate progress indicator: spokes that fade around a circle, turning only
// while it is shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(int side = 16, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side_;
    int step_ = 0;
    QTimer* timer_;
};
