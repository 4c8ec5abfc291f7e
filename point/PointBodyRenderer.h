#pragma once

#include "PointBodyFrame.h"

#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class QOpenGLVertexArrayObject;

// Renders the point's glass body offscreen with OpenGL and hands it back as an image. One shared
// instance, made on first use on the main thread. When no context can be made or the shader does
// not build, it stays unavailable for the life of the program and every image is null, so the
// views draw the painted fallback body instead. Main thread only.
class PointBodyRenderer {
public:
    static PointBodyRenderer& shared();

    // A premultiplied sRGB image of side × side pixels; null when the renderer cannot draw.
    // Blocks until the graphics processor has finished the frame.
    QImage image(const PointBodyFrame& frame);

    bool available() const { return m_program != nullptr; }

    // The body of an animated orb: the same picture as image(), except that on a software
    // renderer a body whose only change is the slow drift of its fields keeps the newest picture
    // for a short while (longer for an orb at rest), so the shader does not run for every frame
    // of the marks. A change of size, colour, state or hold is always drawn at once.
    QImage movingImage(const PointBodyFrame& frame);

    // Pixels per point of the body picture for a screen of `devicePixelRatio`: the shown size in
    // device pixels, and below it on a software renderer for the big orb, whose picture is then
    // scaled up smoothly.
    double bodyScale(double devicePixelRatio, bool big) const;

    // Whether the context runs on the processor (Mesa's llvmpipe or softpipe).
    bool software() const { return m_software; }

    // Whether a moving body of `side` pixels is slow enough here to be shaded beside the main
    // thread: on a software renderer, past about half a frame's time (which a body at half the
    // shown size on a 1× screen stays under; on a 2× screen it takes a frame or more).
    bool slowAt(int side) const;

    // Caps the software renderer's threads unless LP_NUM_THREADS is set already. It has effect only
    // before the process makes its first GL context, so the program calls it first thing.
    static void limitSoftwareThreads();

    // The sides that have a cached render target, in increasing order.
    std::vector<int> targetSides() const;

    // Compiles the shader once off the main thread and then runs the completion exactly once on
    // the main thread, whether or not there is a graphics device or the shader builds.
    // Call it on the main thread.
    static void warm(std::function<void()> completion);

    // A renderer of its own for the calling thread, drawing on `surface`, which must be made on
    // the main thread and outlive the renderer. The renderer is used and destroyed on that thread.
    static std::unique_ptr<PointBodyRenderer> forThisThread(QOffscreenSurface* surface);

    PointBodyRenderer(const PointBodyRenderer&) = delete;
    PointBodyRenderer& operator=(const PointBodyRenderer&) = delete;
    ~PointBodyRenderer();

private:
    explicit PointBodyRenderer(QOffscreenSurface* surface);
    QOpenGLFramebufferObject* target(int side);
    void giveUp();

    std::unique_ptr<QOffscreenSurface> m_ownSurface;
    QOffscreenSurface* m_surface = nullptr;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    std::unique_ptr<QOpenGLVertexArrayObject> m_vao;
    int m_uniforms = -1;
    std::map<int, std::unique_ptr<QOpenGLFramebufferObject>> m_targets;
    QByteArray m_bytes;
    bool m_software = false;
    // The newest picture and what it shows, reused when the same frame is asked for again.
    PointBodyFrame m_lastFrame;
    QImage m_lastImage;
    qint64 m_lastAt = 0;
};
