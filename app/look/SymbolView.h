#pragma once

#include "InkPair.h"

#include <QFont>
#include <QWidget>

#include <optional>

// A symbol image alone, at a font size and weight in a colour of the look; the mark of a filled
// symbol in a second colour when one is given.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, qreal size, QFont::Weight weight, InkPair color, QWidget* parent = nullptr);

    void setName(const QString& name);
    QString name() const { return name_; }
    void setColor(InkPair color);
    void setMark(std::optional<InkPair> mark);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    qreal size_;
    QFont::Weight weight_;
    InkPair color_;
    std::optional<InkPair> mark_;
};
