#pragma once

#include <QWidget>

// A hairline of the panel line between groups of panel rows, 10 points in from each side with
// 5 points of space above and below.
class PanelDivider : public QWidget {
    Q_OBJECT
public:
    explicit PanelDivider(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
