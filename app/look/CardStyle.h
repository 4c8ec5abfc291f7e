#pragma once

#include "SoftShadow.h"

#include <QWidget>

// The card look around its content: the control background in a rounded rectangle of radius 14
// with a faint hairline and a soft shadow. Like FloatingPanel, the widget's contents margins are
// the shadow's reach; give it a layout for the content.
class CardStyle : public QWidget {
    Q_OBJECT
public:
    explicit CardStyle(QWidget* parent = nullptr);

    QRect shapeRect() const;
    void setShapeGeometry(const QRect& shape);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SoftShadow shadow_;
};
