#pragma once

#include <QImage>
#include <QWidget>

// The main window's background: a flat ground with a soft light in its upper middle, in the
// application's appearance.
class WindowGround : public QWidget {
    Q_OBJECT
public:
    explicit WindowGround(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The whole ground, painted once per size and appearance: the point above it redraws many
    // times a second and each time only the part under it is copied back.
    QImage m_picture;
    bool m_pictureDark = false;
};
