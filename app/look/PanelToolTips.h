#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// The tooltips of every window of the program, drawn as a small floating panel of the look
// (its ground, hairline and soft shadow, 12-point primary ink) in place of the toolkit's box.
// It watches the whole application; install() once after the QApplication exists.
class PanelToolTips : public QObject {
    Q_OBJECT
public:
    static PanelToolTips& install();
    // The tip shown now, if any (its text is the widget's tooltip).
    static QWidget* shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PanelToolTips();
    void show(const QString& text, const QPoint& globalAt, QWidget* owner);
    void hide();

    QPointer<QWidget> tip_;
    QPointer<QWidget> owner_;
};
