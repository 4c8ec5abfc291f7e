#pragma once

#include "Ink.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

// Paints a widget at its size hint (or its current size) over a known background, as a user
// would see it, without showing a window.
inline QImage shot(QWidget& widget, const QColor& background, QSize size = {})
{
    widget.ensurePolished();
    widget.resize(size.isValid() ? size : widget.sizeHint());
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QString rgb(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

// `over` blended onto `under` at `alpha` (0 … 1).
inline QColor blend(const QColor& over, const QColor& under, qreal alpha)
{
    const auto mix = [alpha](int o, int u) { return int(std::lround(u + (o - u) * alpha)); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// Counts the pixels near a colour.
inline int countNear(const QImage& image, const QColor& c, int tolerance = 8)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), c, tolerance))
                ++n;
    return n;
}

// Every look test starts in the default dark appearance and leaves it so.
class LookTest : public ::testing::Test {
protected:
    void SetUp() override { Ink::setDark(true); }
    void TearDown() override { Ink::setDark(true); }
};

#define EXPECT_COLOR_NEAR(actual, expected, tol)                                                     \
    EXPECT_TRUE(near((actual), (expected), (tol)))                                                   \
        << "got " << rgb(actual).toStdString() << ", expected " << rgb(expected).toStdString()
