#pragma once

#include "InkPair.h"

#include <QAbstractButton>

#include <optional>

// A button that is its label alone: a text in one ink, optionally after a small coloured dot
// (6 by 6, 6 points before the text, at 80 % opacity unless told otherwise). It dims while
// pressed and fades when disabled. Besides its
// accessible name it carries an accessibility value (the footer's "online" and "not known").
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    PlainButton(const QString& text, qreal fontSize, InkPair ink, QWidget* parent = nullptr);

    void setDot(std::optional<InkPair> dot);
    const std::optional<InkPair>& dot() const { return dot_; }
    void setDotOpacity(qreal opacity);
    InkPair ink() const { return ink_; }

    void setAccessibleValue(const QString& value);
    QString accessibleValue() const { return value_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InkPair ink_;
    std::optional<InkPair> dot_;
    qreal dotOpacity_;
    QString value_;
};
