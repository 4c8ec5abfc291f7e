#pragma once

#include <QWidget>

// The main window's background: a flat ground with a soft light in its upper middle, in the
// application's appearance.
class WindowGround : public QWidget {
    Q_OBJECT
public:
    explicit WindowGround(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
