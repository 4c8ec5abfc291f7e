#pragma once

#include "Store.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

class AppDelegate;
class MenuBarStatus;
class QWidget;

// The application: its delegate with the one store, and its five windows, each opened by id:
// "main" (the main window, opened at start), "setup", "workbench", "tray" (the tray's panel)
// and "settings". It lives in the tray: closing the last window leaves it running, except on a
// desktop without a tray, where the main window stays its only way in and closing it ends it.
class QuorvaneApp : public QObject {
    Q_OBJECT
public:
    // The windows' ids.
    static inline const QString mainId = QStringLiteral("main");
    static inline const QString setupId = QStringLiteral("setup");
    static inline const QString workbenchId = QStringLiteral("workbench");
    static inline const QString trayId = QStringLiteral("tray");
    static inline const QString settingsId = QStringLiteral("settings");

    // The program's entry: one copy per user, then the application until it quits.
    static int main(int argc, char** argv);

    // `loginLaunch`: started by the login item.
    explicit QuorvaneApp(bool loginLaunch, Store::PointWarmer warmPoint = {}, QObject* parent = nullptr);
    ~QuorvaneApp() override;

    AppDelegate& delegate() const { return *delegate_; }
    Store& store() const;

    // Applies the look, opens the main window, then lets the delegate finish the start.
    void start();

    // Opens the window with the id (made again when it was closed) and brings it forward.
    QWidget* openWindow(const QString& id);
    // The window with the id while it is open.
    QWidget* window(const QString& id) const;

    // The tray icon with its panel and menu.
    MenuBarStatus* menuBar() const { return menuBar_; }

    // Whether the desktop has a tray now (the tray icon's own answer unless a test sets one).
    void setTrayCheck(std::function<bool()> trayUp) { trayUp_ = std::move(trayUp); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeWindow(const QString& id);
    void setUpTray();
    bool trayUp() const;

    bool loginLaunch_;
    AppDelegate* delegate_;
    std::map<QString, QPointer<QWidget>> windows_;
    MenuBarStatus* menuBar_ = nullptr;
    std::function<bool()> trayUp_;
};
