#pragma once

#include "PointBodyFrame.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <optional>

class QThread;

// Renders moving bodies beside the main thread, so a slow frame of a software renderer never holds
// presses, holds or painting. The main thread asks for a frame and shows the newest finished body;
// asked again while a frame is under way, only the newest wish is drawn next. Main thread API.
class PointBodyThread : public QObject {
    Q_OBJECT
public:
    using Render = std::function<QImage(const PointBodyFrame&)>;

    // The shared instance, rendering with its own GL context and surface. Its body is null when
    // that context cannot be made; the views then render on the main thread as before.
    static PointBodyThread& shared();

    // Runs `render` on the worker thread for each frame asked for.
    explicit PointBodyThread(Render render, QObject* parent = nullptr);
    ~PointBodyThread() override;

    // Never blocks.
    void request(const PointBodyFrame& frame);

    // The newest finished body and the frame it shows; null before the first.
    const QImage& newest() const { return m_newest; }
    const PointBodyFrame& newestFrame() const { return m_newestFrame; }
    bool busy() const { return m_busy; }

signals:
    // A body has finished; newest() holds it.
    void finished();

private:
    void start(const PointBodyFrame& frame);
    void done(const PointBodyFrame& frame, const QImage& image);

    Render m_render;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;
    bool m_busy = false;
    PointBodyFrame m_rendering;
    std::optional<PointBodyFrame> m_pending;
    QImage m_newest;
    PointBodyFrame m_newestFrame;
};
