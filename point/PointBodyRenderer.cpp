#include "PointBodyRenderer.h"

#include "PointBodyShader.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QThreadPool>

#include <cmath>
#include <utility>

namespace {

// More sides than this and the cache starts again, so at most 9 targets are held.
constexpr std::size_t maxTargetsBeforeReset = 8;

// The software renderer's share of the machine: a few threads keep a frame short without taking
// every core, and a body at this fraction of the shown size costs a quarter of the shading.
constexpr const char* softwareThreads = "2";
constexpr double softwareBodyFraction = 0.5;
// How long a software-rendered body may stand while only its fields drift: a lively orb, and an orb
// at rest, whose embers move a pixel or two a second.
constexpr qint64 lively_ms = 66;
constexpr qint64 resting_ms = 400;
// Past this side a software body takes over about 8 ms on two threads (120 pixels: 4–6 ms,
// 238 pixels: 16–19 ms), and a second context's memory is worth paying to keep frames on time.
constexpr int slowSide = 160;

qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

bool near(float a, float b, float tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// Whether b shows what a shows but for the drift of its fields over time (flow and work) and the
// last crawl of eased channels, each too small to see.
bool onlyDrifted(const PointBodyFrame& a, const PointBodyFrame& b)
{
    constexpr float pixel = 0.02f;
    constexpr float level = 0.002f;
    constexpr float colour = 1.0f / 1024;
    if (a.side != b.side || a.light != b.light || (a.bloom < 0) != (b.bloom < 0)
        || (a.hold > 0) != (b.hold > 0))
        return false;
    for (std::size_t i = 0; i < 2; ++i)
        if (!near(a.centre[i], b.centre[i], pixel))
            return false;
    if (!near(a.radius, b.radius, pixel))
        return false;
    for (auto [x, y] : {std::pair{a.energy, b.energy}, {a.alive, b.alive}, {a.shell, b.shell},
                        {a.cool, b.cool}, {a.hold, b.hold}, {a.bloom, b.bloom},
                        {a.working, b.working}, {a.flash, b.flash}, {a.cueAngle, b.cueAngle}})
        if (!near(x, y, level))
            return false;
    for (auto [x, y] : {std::pair{&a.a1, &b.a1}, {&a.a2, &b.a2}, {&a.a3, &b.a3}})
        for (std::size_t i = 0; i < 3; ++i)
            if (!near((*x)[i], (*y)[i], colour))
                return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (!near(a.cue[i], b.cue[i], colour))
            return false;
    return true;
}

// An orb whose glass moves only by its slowly drifting embers: no flowing light, no gathering
// streams (a gathered energy without streams only brightens the core, which stands still).
bool resting(const PointBodyFrame& f)
{
    constexpr float none = 0.002f;
    return f.alive < none && f.working < none && f.flash < none && f.hold <= 0 && f.bloom < 0;
}

QByteArray versionHeader(const QOpenGLContext& context)
{
    if (context.isOpenGLES())
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    if (context.format().profile() == QSurfaceFormat::CoreProfile)
        return "#version 330 core\n";
    return "#version 130\n";
}

QByteArray vertexText(const QOpenGLContext& context)
{
    return versionHeader(context) + pointBodyVertexSource;
}

QByteArray fragmentText(const QOpenGLContext& context)
{
    return versionHeader(context) + "out vec4 fragColor;\n" + pointBodyFragmentSource;
}

// Builds the program in the current context; null when a stage does not compile or link.
std::unique_ptr<QOpenGLShaderProgram> buildProgram(const QOpenGLContext& context)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertexText(context)))
        return nullptr;
    if (!program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentText(context)))
        return nullptr;
    if (!program->link())
        return nullptr;
    return program;
}

} // namespace

PointBodyRenderer& PointBodyRenderer::shared()
{
    // Made once and never destroyed: its GL objects must not outlive the platform at exit.
    static PointBodyRenderer* renderer = new PointBodyRenderer(nullptr);
    return *renderer;
}

std::unique_ptr<PointBodyRenderer> PointBodyRenderer::forThisThread(QOffscreenSurface* surface)
{
    return std::unique_ptr<PointBodyRenderer>(new PointBodyRenderer(surface));
}

void PointBodyRenderer::limitSoftwareThreads()
{
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", softwareThreads);
}

PointBodyRenderer::PointBodyRenderer(QOffscreenSurface* surface)
{
    if (!QCoreApplication::instance())
        return;
    limitSoftwareThreads();
    if (surface) {
        m_surface = surface;
    } else {
        m_ownSurface = std::make_unique<QOffscreenSurface>();
        m_ownSurface->create();
        m_surface = m_ownSurface.get();
    }
    m_context = std::make_unique<QOpenGLContext>();
    if (!m_surface->isValid() || !m_context->create() || !m_context->makeCurrent(m_surface)) {
        giveUp();
        return;
    }
    if (const auto* name = m_context->functions()->glGetString(GL_RENDERER)) {
        const QByteArray renderer(reinterpret_cast<const char*>(name));
        m_software = renderer.contains("llvmpipe") || renderer.contains("softpipe");
    }
    m_program = buildProgram(*m_context);
    if (m_program) {
        m_uniforms = m_program->uniformLocation("u");
        // Core profiles draw nothing without a vertex array, even one with no attributes.
        m_vao = std::make_unique<QOpenGLVertexArrayObject>();
        if (!m_vao->create())
            m_vao.reset();
    }
    m_context->doneCurrent();
    if (!m_program || m_uniforms < 0)
        giveUp();
}

PointBodyRenderer::~PointBodyRenderer() = default;

void PointBodyRenderer::giveUp()
{
    m_program.reset();
    m_vao.reset();
    m_targets.clear();
    m_lastImage = QImage();
}

double PointBodyRenderer::bodyScale(double devicePixelRatio, bool big) const
{
    const double device = devicePixelRatio > 0 ? devicePixelRatio : 1;
    return big && m_software ? device * softwareBodyFraction : device;
}

bool PointBodyRenderer::slowAt(int side) const
{
    return m_software && side > slowSide;
}

QImage PointBodyRenderer::movingImage(const PointBodyFrame& frame)
{
    if (m_software && !m_lastImage.isNull() && onlyDrifted(m_lastFrame, frame)) {
        const qint64 age = monotonicMs() - m_lastAt;
        if (age >= 0 && age < (resting(frame) ? resting_ms : lively_ms))
            return m_lastImage;
    }
    return image(frame);
}

std::vector<int> PointBodyRenderer::targetSides() const
{
    std::vector<int> sides;
    for (const auto& [side, fbo] : m_targets)
        sides.push_back(side);
    return sides;
}

QOpenGLFramebufferObject* PointBodyRenderer::target(int side)
{
    if (auto found = m_targets.find(side); found != m_targets.end())
        return found->second.get();
    auto fbo = std::make_unique<QOpenGLFramebufferObject>(
        side, side, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    if (!fbo->isValid())
        return nullptr;
    if (m_targets.size() > maxTargetsBeforeReset)
        m_targets.clear();
    auto* raw = fbo.get();
    m_targets.emplace(side, std::move(fbo));
    return raw;
}

QImage PointBodyRenderer::image(const PointBodyFrame& frame)
{
    if (!m_program || frame.side <= 0)
        return {};
    if (!m_lastImage.isNull() && frame == m_lastFrame)
        return m_lastImage;
    if (!m_context->isValid() || !m_context->makeCurrent(m_surface)) {
        // A lost context does not come back; from now on the fallback body is drawn.
        giveUp();
        return {};
    }
    QOpenGLFramebufferObject* fbo = target(frame.side);
    if (!fbo || !fbo->bind()) {
        m_context->doneCurrent();
        return {};
    }
    QOpenGLFunctions* gl = m_context->functions();
    const int side = frame.side;
    gl->glViewport(0, 0, side, side);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    m_program->bind();
    const std::array<float, 32> uniforms = frame.uniforms();
    gl->glUniform1fv(m_uniforms, GLsizei(uniforms.size()), uniforms.data());
    if (m_vao)
        m_vao->bind();
    gl->glDrawArrays(GL_TRIANGLES, 0, 3);
    if (m_vao)
        m_vao->release();
    m_program->release();

    const qsizetype length = qsizetype(side) * side * 4;
    if (m_bytes.size() != length)
        m_bytes = QByteArray(length, '\0');
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Reading waits for the frame. Row 0 of the read-back is the picture's top row (the shader
    // takes window y as y downward), so the bytes are already in image order.
    gl->glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, m_bytes.data());
    fbo->release();
    m_context->doneCurrent();

    QImage picture(reinterpret_cast<const uchar*>(m_bytes.constData()), side, side, side * 4,
                   QImage::Format_RGBA8888_Premultiplied);
    QImage owned = picture.copy();
    owned.setColorSpace(QColorSpace::SRgb);
    m_lastFrame = frame;
    m_lastImage = owned;
    m_lastAt = monotonicMs();
    return owned;
}

void PointBodyRenderer::warm(std::function<void()> completion)
{
    auto* app = QCoreApplication::instance();
    if (!app) {
        if (completion)
            completion();
        return;
    }
    limitSoftwareThreads();
    // A surface must be made on the main thread; the compile itself runs on a worker.
    auto* surface = new QOffscreenSurface;
    surface->create();
    QThreadPool::globalInstance()->start([surface, app, completion = std::move(completion)]() {
        if (surface->isValid() && QOpenGLContext::supportsThreadedOpenGL()) {
            // One small body drawn, not only compiled: a software renderer builds the code of a
            // draw at its first draw and keeps it in the shader cache, where the view's first
            // body then finds it instead of building it on the main thread.
            PointBodyFrame frame;
            frame.side = 16;
            frame.centre = {8, 8};
            frame.radius = 6;
            forThisThread(surface)->image(frame);
        }
        QMetaObject::invokeMethod(
            app,
            [surface, completion]() {
                delete surface;
                if (completion)
                    completion();
            },
            Qt::QueuedConnection);
    });
}
