#include "QuorvaneApp.h"

#include "AppDelegate.h"
#include "AppKeys.h"
#include "FocusRings.h"
#include "PanelToolTips.h"
#include "EngineRuns.h"
#include "LauncherWindow.h"
#include "LoginStartup.h"
#include "MenuBarPanelWindow.h"
#include "MemoryTrim.h"
#include "MenuBarStatus.h"
#include "PointBodyRenderer.h"
#include "QuitSignals.h"
#include "SceneWindow.h"
#include "SetupView.h"
#include "SettingsView.h"
#include "SingleInstance.h"
#include "Workbench.h"

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <QEvent>

namespace {
constexpr int statusTrimDelayMs = 5000;
}

int QuorvaneApp::main(int argc, char** argv)
{
    MemoryTrim::limitHeaps();
    PointBodyRenderer::limitSoftwareThreads();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quorvane"));
    // The look draws its own palette; this style follows a palette throughout.
    QApplication::setStyle(QStringLiteral("Fusion"));

    SingleInstance instance;
    if (!instance.listen()) {
        // Another copy holds the lock; it may be a moment from listening yet.
        for (int attempt = 0; attempt < 25; ++attempt) {
            if (instance.handOff())
                return 0;
            QThread::msleep(200);
        }
        std::fprintf(stderr, "Quorvane is already running, but it did not answer.\n");
        return 1;
    }
    const QuitSignals quitSignals;

    const bool loginLaunch = QCoreApplication::arguments().contains(LoginStartup::loginItemArgument);
    MemoryTrim trim;
    // Once the point is warm the first body is drawn and its shader compiled for the view; what
    // the compiles freed goes back a moment later.
    QuorvaneApp app(loginLaunch, [&trim](std::function<void()> done) {
        PointBodyRenderer::warm([&trim, done = std::move(done)] {
            done();
            trim.soon(4000);
        });
    });
    connect(&instance, &SingleInstance::showRequested, &app, [&app] { app.openWindow(mainId); });
    // A change of status changes what is drawn (a state's layers, rows made or let go); what that
    // freed goes back a while later, at most once per while however often the status changes.
    connect(&app.store(), &Store::changed, &trim, [&trim] { trim.soon(statusTrimDelayMs); });
    app.start();
    const int code = application.exec();
    // A read still running would outlive the program; a control command is left to finish, so a
    // company is not left half started or half stopped.
    EngineRuns::endReads();
    return code;
}

QuorvaneApp::QuorvaneApp(bool loginLaunch, Store::PointWarmer warmPoint, QObject* parent)
    : QObject(parent), loginLaunch_(loginLaunch), delegate_(new AppDelegate(std::move(warmPoint), this))
{
    // What every window of the program has: the focus ring, the look's tooltips and the keys
    // for the settings and for quitting.
    FocusRings::install();
    PanelToolTips::install();
    new AppKeys([this] { openWindow(settingsId); }, [] { QCoreApplication::quit(); }, this);
}

QuorvaneApp::~QuorvaneApp()
{
    // The windows and the tray read the store: they go first.
    for (auto& [id, window] : windows_)
        delete window;
    delete menuBar_;
}

Store& QuorvaneApp::store() const
{
    return delegate_->store();
}

void QuorvaneApp::start()
{
    delegate_->willFinishLaunching();
    setUpTray();
    openWindow(mainId);
    delegate_->didFinishLaunching(loginLaunch_);
}

QWidget* QuorvaneApp::window(const QString& id) const
{
    if (id == trayId)
        return menuBar_ ? &menuBar_->panel() : nullptr;
    const auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.data();
}

QWidget* QuorvaneApp::openWindow(const QString& id)
{
    // The tray's panel belongs to the tray and opens beside its icon.
    if (id == trayId) {
        if (!menuBar_)
            return nullptr;
        menuBar_->openPanel();
        return window(id);
    }
    QWidget* shown = window(id);
    if (!shown) {
        shown = makeWindow(id);
        if (!shown)
            return nullptr;
        // A closed window is made afresh when it opens again.
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->installEventFilter(this);
        windows_[id] = shown;
    }
    if (shown->isMinimized())
        shown->showNormal();
    else
        shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

namespace {

// The settings change the login item that the shell owns.
LoginItemControl loginItemControl()
{
    return {[] { return LoginStartup::status() == LoginStartup::Status::enabled; },
        [](bool on) { LoginStartup::setEnabled(on); }};
}

} // namespace

QWidget* QuorvaneApp::makeWindow(const QString& id)
{
    const auto open = [this](const QString& other) { openWindow(other); };
    if (id == mainId)
        return new LauncherWindow(store(), open);
    if (id == setupId) {
        auto* setup = new SceneWindow(id, QStringLiteral("Set Up Quorvane"), QSize(760, 540));
        setup->setFixedSize(760, 540);
        setup->setContent(new SetupView(store()));
        return setup;
    }
    if (id == workbenchId) {
        auto* window = new SceneWindow(id, QStringLiteral("Quorvane"), QSize(1080, 720));
        window->setContent(new Workbench(store()));
        return window;
    }
    if (id == settingsId) {
        auto* window = new SceneWindow(id, QStringLiteral("Quorvane Settings"), QSize(620, 600));
        window->setContent(new SettingsView(store(), loginItemControl()));
        return window;
    }
    return nullptr;
}

void QuorvaneApp::setUpTray()
{
    menuBar_ = new MenuBarStatus(
        store(), [this] { openWindow(mainId); }, [] { QCoreApplication::quit(); });
    // Without a tray nothing could bring a hidden program back: the last window ends it.
    QApplication::setQuitOnLastWindowClosed(!trayUp() || AppDelegate::shouldTerminateAfterLastWindowClosed());
}

bool QuorvaneApp::eventFilter(QObject* watched, QEvent* event)
{
    // A tray can come up after the program (a panel started later at login) or go away: whether
    // the last window may end the program is asked as a window closes, not once at start.
    if (event->type() == QEvent::Close)
        QApplication::setQuitOnLastWindowClosed(!trayUp() || AppDelegate::shouldTerminateAfterLastWindowClosed());
    return QObject::eventFilter(watched, event);
}

bool QuorvaneApp::trayUp() const
{
    if (trayUp_)
        return trayUp_();
    return menuBar_ && menuBar_->trayAvailable();
}
