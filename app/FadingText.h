#pragma once

#include "InkPair.h"

#include <QFont>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// A centred text that cross-fades when it changes: the old text fades out while the new one fades
// in, over 0.3 seconds. It wraps onto at most maxLines() lines (the last one elided) and is as
// tall as the lines it shows. A click on it emits clicked().
class FadingText : public QWidget {
    Q_OBJECT
public:
    explicit FadingText(int maxLines = 1, QWidget* parent = nullptr);

    // Shows a text in a font; a change of either fades. The colour follows the appearance.
    void setText(const QString& text, const QFont& font);
    void setInk(InkPair ink);

    QString text() const { return now_.text; }
    QFont textFont() const { return now_.font; }
    InkPair ink() const { return ink_; }
    int maxLines() const { return maxLines_; }
    // Whether a fade is under way.
    bool fading() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Shown {
        QString text;
        QFont font;
    };
    void paintShown(QPainter& painter, const Shown& shown, qreal opacity) const;

    int maxLines_;
    InkPair ink_;
    Shown now_;
    Shown before_;
    qreal progress_ = 1;
    bool pressed_ = false;
    QVariantAnimation* fade_;
};
