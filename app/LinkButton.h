#pragma once

#include <QAbstractButton>

// The stage's link: a plain button whose title (12.5 points, secondary ink) is underlined with a
// solid line in the tertiary ink. It fades when disabled.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
