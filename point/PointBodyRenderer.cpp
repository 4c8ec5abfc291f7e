#include "PointBodyRenderer.h"

#include "PointBodyShader.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QThreadPool>

namespace {

// More sides than this and the cache starts again, so at most 9 targets are held.
constexpr std::size_t maxTargetsBeforeReset = 8;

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
    static PointBodyRenderer* renderer = new PointBodyRenderer;
    return *renderer;
}

PointBodyRenderer::PointBodyRenderer()
{
    if (!QCoreApplication::instance())
        return;
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->create();
    m_context = std::make_unique<QOpenGLContext>();
    if (!m_surface->isValid() || !m_context->create() || !m_context->makeCurrent(m_surface.get())) {
        giveUp();
        return;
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
    if (!m_context->isValid() || !m_context->makeCurrent(m_surface.get())) {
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
    // A surface must be made on the main thread; the compile itself runs on a worker.
    auto* surface = new QOffscreenSurface;
    surface->create();
    QThreadPool::globalInstance()->start([surface, app, completion = std::move(completion)]() {
        if (surface->isValid() && QOpenGLContext::supportsThreadedOpenGL()) {
            QOpenGLContext context;
            if (context.create() && context.makeCurrent(surface)) {
                buildProgram(context); // only to have compiled once; the result is dropped
                context.doneCurrent();
            }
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
