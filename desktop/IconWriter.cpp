// Writes the program's icon for the desktop's icon theme: hicolor PNGs at the usual sizes, drawn
// by the same code as the window's icon, and a scalable SVG of the same drawing.
//   quorvane-icon-writer <folder>   → <folder>/<N>x<N>/apps/quorvane.png, <folder>/scalable/apps/quorvane.svg

#include "AppIcon.h"
#include "PointGlyph.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int sides[] = {16, 24, 32, 48, 64, 128, 256, 512};

QString number(double value)
{
    return QString::number(value, 'f', 3);
}

// The SVG form of AppIcon::image on a 256-unit canvas: the rounded dark square with its glow,
// and the running glyph (a ring with its dot) in the light ink.
QByteArray svg()
{
    const double side = 256;
    const double at = side * 0.06;
    const double square = side * 0.88;
    const double corner = side * 0.2;
    const double glyphSide = side * 0.62;
    const double offset = side / 2 - glyphSide / 2;
    const PointGlyph::Shape s = PointGlyph::shape(QSizeF(glyphSide, glyphSide));
    const double cx = offset + s.centre.x();
    const double cy = offset + s.centre.y();

    QString out;
    QTextStream text(&out);
    text << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
         << "  <defs>\n"
         << "    <linearGradient id=\"ground\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
         << "      <stop offset=\"0\" stop-color=\"#1b1d24\"/><stop offset=\"1\" stop-color=\"#0d0e12\"/>\n"
         << "    </linearGradient>\n"
         << "    <radialGradient id=\"glow\" gradientUnits=\"userSpaceOnUse\" cx=\"128\" cy=\"128\" r=\""
         << number(side * 0.36) << "\">\n"
         << "      <stop offset=\"0\" stop-color=\"#2a40d6\" stop-opacity=\"0.55\"/>"
         << "<stop offset=\"1\" stop-color=\"#2a40d6\" stop-opacity=\"0\"/>\n"
         << "    </radialGradient>\n"
         << "  </defs>\n";
    for (const char* fill : {"url(#ground)", "url(#glow)"})
        text << "  <rect x=\"" << number(at) << "\" y=\"" << number(at) << "\" width=\"" << number(square)
             << "\" height=\"" << number(square) << "\" rx=\"" << number(corner) << "\" fill=\"" << fill << "\"/>\n";
    text << "  <circle cx=\"" << number(cx) << "\" cy=\"" << number(cy) << "\" r=\"" << number(s.ringRadius)
         << "\" fill=\"none\" stroke=\"#f4f4f6\" stroke-width=\"" << number(s.line) << "\"/>\n"
         << "  <circle cx=\"" << number(cx) << "\" cy=\"" << number(cy) << "\" r=\"" << number(s.dotRadius)
         << "\" fill=\"#f4f4f6\"/>\n"
         << "</svg>\n";
    return out.toUtf8();
}

bool write(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    // No display at build time: the drawing needs only the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane-icon-writer <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const int side : sides) {
        const QString path = folder.filePath(QStringLiteral("%1x%1/apps/quorvane.png").arg(side));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !AppIcon::image(side).save(path, "PNG")) {
            std::fprintf(stderr, "quorvane-icon-writer: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString scalable = folder.filePath(QStringLiteral("scalable/apps/quorvane.svg"));
    if (!write(scalable, svg())) {
        std::fprintf(stderr, "quorvane-icon-writer: cannot write %s\n", qPrintable(scalable));
        return 1;
    }
    return 0;
}
