#pragma once

#include "InkPair.h"

#include <QAbstractButton>

class QPainter;

// The capsule buttons of the sheets: a filled capsule of a fixed height with its label (an
// optional symbol, then the title) on one line, 16 points in from each side. `quiet` is the raised
// fill with a hairline border, `solid` the strong fill, `tinted` a fill and text colour of the
// caller's, `plain` text alone. A wide capsule fills the width it is given.
class Capsule6 : public QAbstractButton {
    Q_OBJECT
public:
    struct Kind {
        enum class Tag { tinted, solid, quiet, plain };
        Tag tag = Tag::quiet;
        InkPair fill{};
        InkPair text{};

        static Kind tinted(InkPair fill, InkPair text) { return {Tag::tinted, fill, text}; }
        static Kind solid() { return {Tag::solid, {}, {}}; }
        static Kind quiet() { return {Tag::quiet, {}, {}}; }
        static Kind plain() { return {Tag::plain, {}, {}}; }
    };

    explicit Capsule6(const QString& title, Kind kind = Kind::quiet(), qreal height = 34, bool wide = false,
                      QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    qreal capsuleHeight() const { return height_; }
    bool isWide() const { return wide_; }

    // A symbol before the title (12 points semibold, 8 points before it).
    void setSymbol(const QString& name);
    QString symbol() const { return symbol_; }
    // Where the label sits in a wide capsule: centred unless told otherwise.
    void setLabelAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void paintContent(QPainter& painter);
    qreal labelWidth() const;

    Kind kind_;
    qreal height_;
    bool wide_;
    QString symbol_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
};
