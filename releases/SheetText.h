#pragma once

#include "InkPair.h"

#include <QFont>
#include <QLabel>

// A sentence of a sheet: plain text (never markup) in a colour of the look that wraps onto as many
// lines as it needs and is never cut. It takes its colour anew when the appearance turns.
class SheetText : public QLabel {
    Q_OBJECT
public:
    SheetText(const QString& text, const QFont& font, InkPair ink, QWidget* parent = nullptr);

    void setInk(InkPair ink);
    InkPair ink() const { return ink_; }

private:
    void paint();

    InkPair ink_;
};

// One line of text in a colour of the look, shortened with "…" where it does not fit (in the
// middle for names and paths, at the end otherwise).
class SheetLine : public QWidget {
    Q_OBJECT
public:
    SheetLine(const QString& text, const QFont& font, InkPair ink, Qt::TextElideMode elide = Qt::ElideRight,
              QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // The text as drawn at the current width.
    QString shownText() const;
    void setInk(InkPair ink);
    InkPair ink() const { return ink_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    InkPair ink_;
    Qt::TextElideMode elide_;
};
