#pragma once

#include <QWidget>

class QTimer;

// The setup window's small progress indicator: spokes fading around a circle, turning only while
// it is shown.
class SetupSpinner : public QWidget {
    Q_OBJECT
public:
    explicit SetupSpinner(int side = 16, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side_;
    int step_ = 0;
    QTimer* timer_;
};
