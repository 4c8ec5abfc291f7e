#include "QuorvaneApp.h"

#include "AppDelegate.h"
#include "LauncherWindow.h"
#include "LoginStartup.h"
#include "MenuBarPanelWindow.h"
#include "PointBodyRenderer.h"
#include "PointGlyph.h"
#include "SceneWindow.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

int QuorvaneApp::main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
    QApplication::setDesktopFileName(QStringLiteral("quorvane"));
    // The look draws its own palette; this style follows a palette throughout.
    QApplication::setStyle(QStringLiteral("Fusion"));

    SingleInstance instance;
    if (instance.handOff())
        return 0;
    instance.listen();

    const bool loginLaunch = QCoreApplication::arguments().contains(LoginStartup::loginItemArgument);
    QuorvaneApp app(loginLaunch, [](std::function<void()> done) { PointBodyRenderer::warm(std::move(done)); });
    connect(&instance, &SingleInstance::showRequested, &app, [&app] { app.openWindow(mainId); });
    app.start();
    return application.exec();
}

QuorvaneApp::QuorvaneApp(bool loginLaunch, Store::PointWarmer warmPoint, QObject* parent)
    : QObject(parent), loginLaunch_(loginLaunch), delegate_(new AppDelegate(std::move(warmPoint), this))
{
}

QuorvaneApp::~QuorvaneApp()
{
    // The windows read the store: they go first.
    for (auto& [id, window] : windows_)
        delete window;
    delete tray_;
}

Store& QuorvaneApp::store() const
{
    return delegate_->store();
}

void QuorvaneApp::start()
{
    delegate_->willFinishLaunching();
    setUpTray();
    connect(&store(), &Store::changed, this, &QuorvaneApp::followStore);
    openWindow(mainId);
    delegate_->didFinishLaunching(loginLaunch_);
}

QWidget* QuorvaneApp::window(const QString& id) const
{
    const auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.data();
}

QWidget* QuorvaneApp::openWindow(const QString& id)
{
    QWidget* shown = window(id);
    if (!shown) {
        shown = makeWindow(id);
        if (!shown)
            return nullptr;
        // A closed window is made afresh when it opens again.
        shown->setAttribute(Qt::WA_DeleteOnClose);
        windows_[id] = shown;
    }
    if (auto* panel = qobject_cast<MenuBarPanelWindow*>(shown)) {
        const QRect icon = tray_ ? tray_->geometry() : QRect();
        panel->popUp(icon.isValid() ? icon.bottomLeft() : QCursor::pos());
        return shown;
    }
    if (shown->isMinimized())
        shown->showNormal();
    else
        shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

QWidget* QuorvaneApp::makeWindow(const QString& id)
{
    const auto open = [this](const QString& other) { openWindow(other); };
    if (id == mainId)
        return new LauncherWindow(store(), open);
    // The views of these windows come with the setup, settings and workbench.
    if (id == setupId)
        return new SceneWindow(id, QStringLiteral("Set Up Quorvane"), QSize(640, 520));
    if (id == workbenchId)
        return new SceneWindow(id, QStringLiteral("Quorvane"), QSize(1080, 720));
    if (id == settingsId)
        return new SceneWindow(id, QStringLiteral("Quorvane Settings"), QSize(620, 480));
    if (id == trayId)
        return new MenuBarPanelWindow;
    return nullptr;
}

void QuorvaneApp::setUpTray()
{
    const bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    // Without a tray nothing could bring a hidden program back: the last window ends it.
    QApplication::setQuitOnLastWindowClosed(!trayAvailable || AppDelegate::shouldTerminateAfterLastWindowClosed());
    if (!trayAvailable)
        return;

    glyph_ = new PointGlyphIcon(this);
    tray_ = new QSystemTrayIcon(glyph_->icon());
    tray_->setToolTip(QStringLiteral("Quorvane"));
    connect(glyph_, &PointGlyphIcon::iconChanged, tray_, &QSystemTrayIcon::setIcon);
    // Every way in stays reachable from the tray's menu, also where a click does not arrive.
    auto* menu = new QMenu;
    connect(tray_, &QObject::destroyed, menu, &QObject::deleteLater);
    connect(menu->addAction(QStringLiteral("Open Quorvane")), &QAction::triggered, this, [this] { openWindow(mainId); });
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The panel's list of companies is still to come; until then a click opens the main window.
        if (reason == QSystemTrayIcon::Trigger)
            openWindow(mainId);
    });
    tray_->show();
}

void QuorvaneApp::followStore()
{
    if (!glyph_)
        return;
    bool running = false;
    bool needsYou = false;
    for (const Company& company : store().companies()) {
        running = running || company.isLive();
        needsYou = needsYou || store().presence(company).tone() != Presence::Tone::plain;
    }
    glyph_->set(running, needsYou);
}
