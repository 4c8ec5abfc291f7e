// The least a program holds that draws the point's body: makes the body renderer, draws one body
// of a running orb as the company window shows it (360 points at a device pixel ratio of 1), says
// how long that took and then waits until it is ended, so bench/memory-map.sh can read its memory
// beside the launcher's. It hands its freed heap back first, as the launcher does, so what stays
// is what the renderer and Qt hold. With --no-gl it makes no renderer: what Qt itself holds; with
// --library PATH it only loads that library as well (the renderer's compiler, say); with --warm it
// runs the launcher's warm-up before the first body.
#include "PointBodyFrame.h"
#include "PointBodyRenderer.h"
#include "PointFrameDrawing.h"
#include "PointMotion.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <dlfcn.h>
#include <malloc.h>

int main(int argc, char** argv)
{
    mallopt(M_ARENA_MAX, 1);
    PointBodyRenderer::limitSoftwareThreads();
    QApplication app(argc, argv);
    const QStringList words = QCoreApplication::arguments();
    if (const qsizetype at = words.indexOf(QStringLiteral("--library")); at > 0 && at + 1 < words.size()) {
        if (!dlopen(words[at + 1].toLocal8Bit().constData(), RTLD_NOW))
            std::printf("cannot load %s\n", dlerror());
    } else if (!words.contains(QStringLiteral("--no-gl"))) {
        // --warm: the launcher's warm-up first, as it runs before the first window.
        if (words.contains(QStringLiteral("--warm"))) {
            QElapsedTimer warming;
            warming.start();
            bool warm = false;
            PointBodyRenderer::warm([&warm] { warm = true; });
            while (!warm)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            std::printf("warmed in %lld ms\n", warming.elapsed());
        }
        QElapsedTimer clock;
        clock.start();
        PointBodyRenderer& renderer = PointBodyRenderer::shared();
        const qint64 made = clock.elapsed();
        PointMotion motion;
        motion.setPalette(QColor(0x8B, 0x5C, 0xF6));
        motion.sync(PointState::running(), false, 0, 0, false, 0);
        const PointFrameValues v = motion.settled(0);
        const PointFrameColors colours(motion.palette(), v.cool);
        const PointGeometry g = pointOrbGeometry(360, v);
        const PointBodyLayout body
            = pointBodyFrame(v, colours, g, false, pointBodyFittedScale(v, g, renderer.bodyScale(1, true)));
        const bool drawn = !renderer.image(body.frame).isNull();
        std::printf("renderer made in %lld ms, first body (%d pixels) %s in %lld ms\n", made,
                    body.frame.side, drawn ? "drawn" : "NOT drawn", clock.elapsed() - made);
    }
    malloc_trim(0);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
