#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Draws the keyboard focus ring of every window of the program: a 2-point ring in the accent at
// 0.7 (the point's own focus ring), just outside the focused control, in both appearances. It
// watches the whole application, so a window needs nothing to get it; install() once after the
// QApplication exists. A control shapes its ring with the property "focusRingRadius" (a corner
// radius in points; a negative one draws an ellipse); one that draws its own ring sets
// "ownFocusRing" to true. The ring shows for focus moved by the keyboard, not by a click.
class FocusRings : public QObject {
    Q_OBJECT
public:
    static FocusRings& install();
    // The control the ring is around now, if any.
    static QWidget* ringed();

    static constexpr qreal width = 2;
    static constexpr qreal gap = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRings();
    void ring(QWidget* target);
    void place();
    void drop();

    QPointer<QWidget> target_;
    QPointer<QWidget> overlay_;
};
