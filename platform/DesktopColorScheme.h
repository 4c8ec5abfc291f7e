#pragma once

#include <QObject>
#include <QDBusVariant>
#include <QVariant>

// What the desktop says of its colour scheme, through the settings portal
// (org.freedesktop.appearance color-scheme on org.freedesktop.portal.Settings): dark, light, or
// not known (no portal, no answer yet, or no preference). The first reading is asked without
// waiting for it; later changes arrive by the portal's signal.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Scheme { unknown, dark, light };

    // `ask`: read the portal now and follow its changes (tests pass false and set the scheme).
    explicit DesktopColorScheme(bool ask = true, QObject* parent = nullptr);

    Scheme scheme() const { return scheme_; }
    void setScheme(Scheme scheme);

    // The portal's value (1 prefers dark, 2 prefers light, 0 or anything else says nothing),
    // however deeply the bus wrapped it in variants.
    static Scheme fromPortal(const QVariant& value);

signals:
    void changed(DesktopColorScheme::Scheme scheme);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read();

    Scheme scheme_ = Scheme::unknown;
};
