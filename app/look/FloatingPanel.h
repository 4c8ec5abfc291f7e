#pragma once

#include "SoftShadow.h"

#include <QWidget>

// The floating-panel look around its content: the panel ground in a rounded rectangle, a hairline
// border of the panel line inside it and a soft dark shadow below. The shadow needs room, so the
// widget's contents margins are the shadow's reach and the panel's shape is the rectangle inside
// them; give a layout to this widget for the content.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    explicit FloatingPanel(qreal radius = 12, QWidget* parent = nullptr);

    qreal radius() const { return radius_; }
    void setRadius(qreal radius);

    // The panel's own rectangle, in this widget's coordinates.
    QRect shapeRect() const;
    // Places the widget so that the panel's shape lands on `shape` (parent coordinates).
    void setShapeGeometry(const QRect& shape);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
    SoftShadow shadow_;
};
