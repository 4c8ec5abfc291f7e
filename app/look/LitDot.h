#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

class QPainter;

// The small green light of a company that runs: a green disc with a soft green glow.
class LitDot : public QWidget {
    Q_OBJECT
public:
    explicit LitDot(qreal diameter = 6.5, QWidget* parent = nullptr);

    qreal diameter() const { return diameter_; }
    QSize sizeHint() const override;

    // Draws the dot centred at `center`; the glow reaches glowReach() beyond it.
    static void paint(QPainter& painter, QPointF center, qreal diameter);
    static qreal glowReach();
    // How many dots have been blurred so far: one per size, colour and pixel ratio.
    static int blurred();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal diameter_;
};
