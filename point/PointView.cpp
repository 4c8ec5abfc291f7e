#include "PointView.h"

#include "PointBodyFrame.h"
#include "PointBodyRenderer.h"
#include "PointBodyThread.h"
#include "PointFrameDrawing.h"
#include "PointMiniImages.h"
#include "PointReduceMotion.h"
#include "PointTime.h"
#include "PointVisibilityProbe.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int fadeMilliseconds = 350;
constexpr int bandMilliseconds = 50;

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// The two stills mixed pixel by pixel, (1 - t) of `from` and t of `to`: copying `to` at opacity t
// over `from` interpolates colour and coverage alike. Drawing them one over the other at those
// opacities instead would let the ground show through both halfway.
QImage crossFade(const QImage& from, const QImage& to, double t)
{
    QImage mix(to.size(), QImage::Format_ARGB32_Premultiplied);
    mix.setDevicePixelRatio(to.devicePixelRatio());
    mix.fill(Qt::transparent);
    const QRectF whole(QPointF(0, 0), to.deviceIndependentSize());
    QPainter painter(&mix);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(whole, from);
    painter.setOpacity(t);
    painter.drawImage(whole, to);
    return mix;
}

} // namespace

PointView::PointView(const PointState& state, const QColor& accent, double size, bool change,
                     double hold, int nudge, QWidget* parent)
    : QWidget(parent), m_state(state), m_accent(accent), m_size(size), m_change(change),
      m_hold(hold), m_nudge(nudge)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());

    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    connect(m_frameTimer, &QTimer::timeout, this, &PointView::advance);

    m_bandTimer = new QTimer(this);
    m_bandTimer->setInterval(bandMilliseconds);
    connect(m_bandTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));

    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(fadeMilliseconds);
    m_fade->setEasingCurve(easeInOut());
    connect(m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_fadingStill = QImage();
        update();
    });

    connect(&PointReduceMotion::instance(), &PointReduceMotion::changed, this, [this] { apply(); });
    m_probe = new PointVisibilityProbe(this, [this](bool visible) { visibilityChanged(visible); });
    apply();
}

PointView::~PointView() = default;

QSize PointView::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void PointView::setState(const PointState& state)
{
    if (state == m_state)
        return;
    m_state = state;
    apply();
}

void PointView::setAccent(const QColor& accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    apply();
}

void PointView::setSize(double size)
{
    if (size == m_size)
        return;
    m_size = size;
    setFixedSize(sizeHint());
    apply();
}

void PointView::setChange(bool change)
{
    if (change == m_change)
        return;
    m_change = change;
    apply();
}

void PointView::setHold(double hold)
{
    if (hold == m_hold)
        return;
    m_hold = hold;
    apply();
}

void PointView::setNudge(int nudge)
{
    if (nudge == m_nudge)
        return;
    m_nudge = nudge;
    apply();
}

bool PointView::light() const
{
    return palette().color(QPalette::Window).lightnessF() > 0.5;
}

bool PointView::reduceMotion() const
{
    return PointReduceMotion::instance().on();
}

bool PointView::miniWantsBand() const
{
    return m_state.isStarting() && !m_state.indeterminate() && m_size >= 60 && !reduceMotion();
}

bool PointView::animating() const
{
    return big() ? m_timelineRunning : m_bandTimer->isActive();
}

QString PointView::stillKey() const
{
    return QString::fromStdString(m_state.text()) + "|" + (m_change ? "true" : "false") + "|"
        + (m_hold > 0.5 ? "true" : "false");
}

// Every change of an input: the motion sees it, and the right kind of frame follows.
void PointView::apply()
{
    if (!big()) {
        stopTimeline();
        updateMiniBand();
        update();
        return;
    }
    m_bandTimer->stop();
    const double now = pointTimeNow();
    m_motion.setPalette(m_accent);
    m_motion.sync(m_state, m_change, m_hold, m_nudge, light(), now);
    m_updatedAt = now;

    if (reduceMotion()) {
        stopTimeline();
        const QString key = stillKey();
        if (!m_stillKey.isEmpty() && key != m_stillKey && isVisible()) {
            // Cross-fade from the still shown so far to the new one.
            m_fadingStill = m_lastStill;
            m_fade->stop();
            m_fade->start();
        }
        m_stillKey = key;
        m_lastStill = orbStill();
        update();
        return;
    }
    m_stillKey.clear();
    m_fadingStill = QImage();
    if (!m_visible) {
        stopTimeline();
        update();
        return;
    }
    // Each transition or nudge starts a new timeline from this moment.
    if (!m_timelineRunning || m_motion.epoch() != m_epoch)
        restartTimeline(now);
    else if (m_frameTime < now)
        m_frameTime = now;
    update();
}

void PointView::restartTimeline(double from)
{
    m_epoch = m_motion.epoch();
    m_timelineRunning = true;
    m_entries = PointSchedule{&m_motion}.entries(from);
    m_frameTime = m_entries.next();
    m_pending = m_entries.next();
    scheduleNext();
}

void PointView::scheduleNext()
{
    const double now = pointTimeNow();
    // After a stall, skip the frames that are already past rather than replaying them.
    while (m_pending < now - 0.1 || m_pending <= m_frameTime)
        m_pending = m_entries.next();
    const int delay = std::max(0, int(std::lround((m_pending - now) * 1000)));
    m_frameTimer->start(delay);
}

void PointView::advance()
{
    if (!m_timelineRunning)
        return;
    // A frame scheduled before a late update is not drawn at its older moment: frame times
    // never go back, or the orb would show a moment before a release it has already shown.
    m_frameTime = std::max(m_frameTime, m_pending);
    m_pending = m_entries.next();
    update();
    scheduleNext();
}

void PointView::stopTimeline()
{
    m_timelineRunning = false;
    m_frameTimer->stop();
}

void PointView::updateMiniBand()
{
    if (miniWantsBand() && m_visible) {
        if (!m_bandTimer->isActive())
            m_bandTimer->start();
    } else {
        m_bandTimer->stop();
    }
}

void PointView::visibilityChanged(bool visible)
{
    // Going out of sight is an update too: the orb holds the frame of this moment.
    m_visible = visible;
    apply();
}

void PointView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        apply();
}

QImage PointView::orbStill()
{
    const qreal dpr = devicePixelRatioF();
    const int side = int(std::ceil(m_size * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const PointFrameValues v = m_motion.settled(0);
    const PointFrameColors colors(m_motion.palette(), v.cool);
    const PointGeometry geometry = pointOrbGeometry(m_size, v);
    const double scale = PointBodyRenderer::shared().bodyScale(dpr, true);
    const PointBodyLayout body
        = pointBodyFrame(v, colors, geometry, light(), pointBodyFittedScale(v, geometry, scale));
    drawPointFrame(painter, geometry, v, colors, light(), false, true, 1,
                   PointBodyRenderer::shared().image(body.frame), body.rect);
    return image;
}

void PointView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (big())
        paintOrb(painter);
    else
        paintMini(painter);
}

void PointView::paintOrb(QPainter& painter)
{
    const bool lightLook = light();
    if (reduceMotion()) {
        const QRectF square(0, 0, m_size, m_size);
        if (m_lastStill.isNull())
            m_lastStill = orbStill();
        if (!m_fadingStill.isNull() && m_fade->state() == QAbstractAnimation::Running)
            painter.drawImage(square, crossFade(m_fadingStill, m_lastStill, m_fade->currentValue().toDouble()));
        else
            painter.drawImage(square, m_lastStill);
        return;
    }
    // Animating: the timeline's moment; hidden: the moment of the last update.
    const double at = m_timelineRunning ? m_frameTime : m_updatedAt;
    const PointFrameValues v = m_motion.values(at);
    const PointFrameColors colors(m_motion.palette(), v.cool);
    const PointGeometry geometry = pointOrbGeometry(m_size, v);
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    const double scale = renderer.bodyScale(devicePixelRatioF(), true);
    const PointBodyLayout body
        = pointBodyFrame(v, colors, geometry, lightLook, pointBodyFittedScale(v, geometry, scale));
    const QImage image = movingBody(body.frame);
    const double breath = m_timelineRunning ? pointCueBreath(v) : 1.0;
    drawPointFrame(painter, geometry, v, colors, lightLook, false, false, breath, image, body.rect);
}

QImage PointView::movingBody(const PointBodyFrame& frame)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    // A quick frame is drawn here; a slow one is shaded beside the main thread and the newest
    // finished body is shown meanwhile.
    if (!renderer.slowAt(frame.side))
        return renderer.movingImage(frame);
    PointBodyThread& thread = PointBodyThread::shared();
    if (!m_bodyThreadWatched) {
        m_bodyThreadWatched = true;
        connect(&thread, &PointBodyThread::finished, this, [this]() {
            // A running timeline paints the newest body at its next frame anyway.
            if (m_awaitingBody && !m_timelineRunning)
                update();
        });
    }
    thread.request(frame);
    m_awaitingBody = thread.newestFrame() != frame;
    // Until the worker has drawn once (or when it cannot), the body is drawn here.
    return thread.newest().isNull() ? renderer.movingImage(frame) : thread.newest();
}

void PointView::paintMini(QPainter& painter)
{
    const bool lightLook = light();
    PointMotion motion;
    motion.setPalette(m_accent);
    motion.sync(m_state, m_change, m_hold, 0, lightLook, 0);
    PointFrameValues v = motion.settled(0);
    const bool band = m_bandTimer->isActive();
    if (band)
        v.stepAge = pointTimeNow();
    const PointFrameColors colors(motion.palette(), v.cool);
    const PointGeometry geometry = pointMiniGeometry(m_size);
    const PointBodyLayout body = pointBodyFrame(
        v, colors, geometry, lightLook, PointBodyRenderer::shared().bodyScale(devicePixelRatioF(), false));
    // A pressed point changes every frame and is not worth caching.
    const QImage image = m_hold > 0.002 ? PointBodyRenderer::shared().image(body.frame)
                                        : PointMiniImages::image(body.frame);
    drawPointFrame(painter, geometry, v, colors, lightLook, true, !band, 1, image, body.rect);
}
