#pragma once

#include <QObject>

// Whether the point should hold still instead of animating. Qt has no system setting for it, so
// it is a setting of ours ("reduceMotion"), read once and kept in the settings when changed.
class PointReduceMotion : public QObject {
    Q_OBJECT
public:
    static PointReduceMotion& instance();

    bool on() const { return m_on; }
    void setOn(bool on);

signals:
    void changed(bool on);

private:
    PointReduceMotion();
    bool m_on = false;
};
