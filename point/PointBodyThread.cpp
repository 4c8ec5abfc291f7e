#include "PointBodyThread.h"

#include "PointBodyRenderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <memory>

PointBodyThread& PointBodyThread::shared()
{
    // Made once and never destroyed, like the main thread's renderer: its context must not
    // outlive the platform at exit. The surface is made here on the main thread; the context and
    // its renderer are made on the worker at its first frame and stay there.
    static PointBodyThread* instance = [] {
        auto* surface = new QOffscreenSurface;
        surface->create();
        auto renderer = std::make_shared<std::unique_ptr<PointBodyRenderer>>();
        const bool threaded = surface->isValid() && QOpenGLContext::supportsThreadedOpenGL();
        return new PointBodyThread([surface, renderer, threaded](const PointBodyFrame& frame) {
            if (!threaded)
                return QImage();
            if (!*renderer)
                *renderer = PointBodyRenderer::forThisThread(surface);
            return (*renderer)->movingImage(frame);
        });
    }();
    return *instance;
}

PointBodyThread::PointBodyThread(Render render, QObject* parent)
    : QObject(parent)
    , m_render(std::move(render))
    , m_thread(new QThread(this))
    , m_worker(new QObject)
{
    m_thread->setObjectName(QStringLiteral("point body"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

PointBodyThread::~PointBodyThread()
{
    // A frame under way finishes first; its answer is dropped with this object.
    m_thread->quit();
    m_thread->wait();
}

void PointBodyThread::request(const PointBodyFrame& frame)
{
    if (m_busy) {
        if (frame == m_rendering)
            m_pending.reset();
        else
            m_pending = frame;
        return;
    }
    if (!m_newest.isNull() && frame == m_newestFrame)
        return;
    start(frame);
}

void PointBodyThread::start(const PointBodyFrame& frame)
{
    m_busy = true;
    m_rendering = frame;
    // The worker thread ends before this object goes, and the answer posted to it is dropped
    // with it, so `this` is safe on both sides.
    QMetaObject::invokeMethod(
        m_worker,
        [this, render = m_render, frame]() {
            const QImage image = render(frame);
            QMetaObject::invokeMethod(
                this, [this, frame, image]() { done(frame, image); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void PointBodyThread::done(const PointBodyFrame& frame, const QImage& image)
{
    m_busy = false;
    if (!image.isNull()) {
        m_newest = image;
        m_newestFrame = frame;
    }
    if (m_pending) {
        const PointBodyFrame next = *m_pending;
        m_pending.reset();
        start(next);
    }
    emit finished();
}
