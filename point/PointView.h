#pragma once

#include "PointMotion.h"
#include "PointState.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

struct PointBodyFrame;

class PointVisibilityProbe;
class QTimer;
class QVariantAnimation;

// The point, drawn without any control. Above 140 points it is the big orb, animated on the
// motion's own frame schedule; up to 140 the small point, a settled still that animates only the
// band of a counted start (from 60 points up). It draws the glow, the body (rendered, or the
// painted fallback) and the front marks; it stops animating while its window cannot be seen and
// holds still frames, cross-faded, while reduced motion is on. It takes no input.
class PointView : public QWidget {
    Q_OBJECT
public:
    explicit PointView(const PointState& state = PointState::stopped(),
                       const QColor& accent = QColor(0x2A, 0x40, 0xD6), double size = 360,
                       bool change = false, double hold = 0, int nudge = 0,
                       QWidget* parent = nullptr);
    ~PointView() override;

    void setState(const PointState& state);
    void setAccent(const QColor& accent);
    void setSize(double size);
    void setChange(bool change);
    void setHold(double hold);
    void setNudge(int nudge);

    const PointState& state() const { return m_state; }
    double pointSize() const { return m_size; }
    double hold() const { return m_hold; }
    int nudge() const { return m_nudge; }

    // The big orb (above 140 points) or the small point.
    bool big() const { return m_size > 140; }
    // Whether frames are being scheduled right now (the orb's timeline or the small band's).
    bool animating() const;
    // The state's text, the change flag and whether the hold is past half, joined by "|".
    QString stillKey() const;
    // The moment the big orb last drew, in seconds since the reference date.
    double frameTime() const { return m_frameTime; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply();
    void restartTimeline(double from);
    void scheduleNext();
    void advance();
    void stopTimeline();
    void updateMiniBand();
    void visibilityChanged(bool visible);
    bool light() const;
    bool reduceMotion() const;
    bool miniWantsBand() const;
    void paintOrb(QPainter& painter);
    void paintMini(QPainter& painter);
    QImage orbStill();
    QImage movingBody(const PointBodyFrame& frame);

    PointState m_state;
    QColor m_accent;
    double m_size = 360;
    bool m_change = false;
    double m_hold = 0;
    int m_nudge = 0;

    PointMotion m_motion;
    int m_epoch = -1;
    bool m_visible = true;
    bool m_timelineRunning = false;
    PointSchedule::Entries m_entries;
    double m_pending = 0;
    double m_frameTime = 0;
    double m_updatedAt = 0;
    QTimer* m_frameTimer = nullptr;
    QTimer* m_bandTimer = nullptr;
    PointVisibilityProbe* m_probe = nullptr;

    // Reduced motion: the still shown before the current one fades out over it.
    QString m_stillKey;
    QImage m_lastStill;
    QImage m_fadingStill;
    QVariantAnimation* m_fade = nullptr;

    // Whether the shown body is older than the one asked of the body thread.
    bool m_bodyThreadWatched = false;
    bool m_awaitingBody = false;
};
