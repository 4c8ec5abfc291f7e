#pragma once

#include "InkPair.h"

#include <QWidget>

// A one-line text in a colour of the look, repainted when the appearance turns. Given less
// room than its text needs, it is cut at its end with "…".
class InkLabel : public QWidget {
    Q_OBJECT
public:
    InkLabel(const QString& text, const QFont& font, InkPair ink, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // The text as drawn at the current width.
    QString shownText() const;
    void setInk(InkPair ink);
    InkPair ink() const { return ink_; }
    void setTextFont(const QFont& font);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    InkPair ink_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};
