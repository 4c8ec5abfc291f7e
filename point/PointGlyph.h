#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <optional>

class QPainter;

// The point as a line drawing for the tray: a ring, a dot inside while any company runs, and a
// short arc outside at the upper right while any company needs the person. No motion and no
// colour of its own: it draws in the colour it is given.
struct PointGlyph {
    bool running = false;
    bool needsYou = false;
    double size = 16;

    // The measures of the drawing on a canvas of the given size, centred, by its shorter side.
    struct Shape {
        QPointF centre;
        double ringRadius = 0;
        double line = 0;
        double dotRadius = 0;
        double arcRadius = 0;
        double arcLine = 0;
    };
    static Shape shape(const QSizeF& canvas);

    // Draws on a canvas of the given size; `widen` thickens every stroke and the dot by that
    // many units (for an outline drawn beneath).
    void paint(QPainter& painter, const QSizeF& canvas, const QColor& colour, double widen = 0) const;

    // A tray pixmap of side × side device-independent pixels at the given pixel ratio: the glyph
    // in `ink` where that is known, otherwise in a light ink over a thin dark outline, so it reads
    // on light and dark panels alike.
    QPixmap pixmap(int side, qreal pixelRatio, const std::optional<QColor>& ink = std::nullopt) const;

    // The tray icon, with pixmaps at the sizes trays ask for.
    QIcon icon(const std::optional<QColor>& ink = std::nullopt) const;

    friend bool operator==(const PointGlyph&, const PointGlyph&) = default;
};

// The tray's glyph as it follows the companies: the icon is made again only when what it shows
// changes.
class PointGlyphIcon : public QObject {
    Q_OBJECT
public:
    explicit PointGlyphIcon(QObject* parent = nullptr);

    void set(bool running, bool needsYou);
    // The panel's foreground, or none for the outlined glyph.
    void setInk(const std::optional<QColor>& ink);
    const PointGlyph& glyph() const { return m_glyph; }
    const std::optional<QColor>& ink() const { return m_ink; }
    QIcon icon() const { return m_icon; }

signals:
    void iconChanged(const QIcon& icon);

private:
    PointGlyph m_glyph;
    std::optional<QColor> m_ink;
    QIcon m_icon;
};
