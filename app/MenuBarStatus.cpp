#include "MenuBarStatus.h"

#include "MenuBarPanelWindow.h"
#include "MenuBarView.h"
#include "Store.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

MenuBarStatus::MenuBarStatus(Store& store, std::function<void()> openMain, std::function<void()> quit, QObject* parent)
    : QObject(parent), store_(store), openMain_(std::move(openMain)), quit_(std::move(quit))
{
    icon_ = new PointGlyphIcon(this);
    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip(QStringLiteral("Quorvane"));
    menu_ = new QMenu;
    connect(menu_, &QMenu::aboutToShow, this, &MenuBarStatus::fillMenu);
    tray_->setContextMenu(menu_);

    panel_ = new MenuBarPanelWindow;
    view_ = new MenuBarView(store_, openMain_, quit_);
    panel_->setContent(view_);

    connect(icon_, &PointGlyphIcon::iconChanged, tray_, &QSystemTrayIcon::setIcon);
    connect(tray_, &QSystemTrayIcon::activated, this, &MenuBarStatus::activated);
    connect(&store_, &Store::changed, this, &MenuBarStatus::refresh);
    const PointGlyph first = glyph(store_);
    icon_->set(first.running, first.needsYou);
    tray_->setIcon(icon_->icon());
    fillMenu();
    // A tray that is not there swallows the icon without a word; shown anyway, it docks when a
    // tray comes up later (a panel that starts after the program at login). Whether one is there
    // now is for the program to ask before it hides its only window.
    tray_->show();
}

MenuBarStatus::~MenuBarStatus()
{
    delete panel_;
    delete menu_;
}

PointGlyph MenuBarStatus::glyph(const Store& store)
{
    PointGlyph g;
    for (const Company& company : store.companies())
        if (company.isLive()) {
            g.running = true;
            break;
        }
    for (const Company& company : store.companies())
        if (store.presence(company).tone() != Presence::Tone::plain) {
            g.needsYou = true;
            break;
        }
    return g;
}

bool MenuBarStatus::trayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

const PointGlyph& MenuBarStatus::shownGlyph() const
{
    return icon_->glyph();
}

void MenuBarStatus::refresh()
{
    const PointGlyph g = glyph(store_);
    icon_->set(g.running, g.needsYou);
}

void MenuBarStatus::activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        openPanel();
}

void MenuBarStatus::openPanel()
{
    if (panel_->isVisible()) {
        panel_->hide();
        return;
    }
    const QRect place = tray_->geometry();
    panel_->popUp(place.isValid() && !place.isEmpty() ? place.bottomLeft() : QCursor::pos());
}

void MenuBarStatus::fillMenu()
{
    menu_->clear();
    // The panel's actions, one line each: a company's Stop or Start, or opening the main window
    // on a company that needs the user.
    for (const Company& company : store_.companies()) {
        const Presence presence = store_.presence(company);
        const QString id = company.id;
        const QString word = presence.shortWord();
        if (presence.tone() != Presence::Tone::plain) {
            QAction* open = menu_->addAction(company.name + QStringLiteral(" · ") + word);
            connect(open, &QAction::triggered, this, [this, id] { view_->showMain(id); });
        } else if (store_.busy.contains(id)) {
            menu_->addAction(company.name + QStringLiteral(" · ") + word)->setEnabled(false);
        } else if (presence.holdStops) {
            QAction* stop = menu_->addAction(QStringLiteral("Stop ") + company.name);
            const Company copy = company;
            connect(stop, &QAction::triggered, this, [this, copy] { store_.stop(copy); });
        } else if (presence.clickStarts) {
            QAction* start = menu_->addAction(QStringLiteral("Start ") + company.name);
            const Company copy = company;
            connect(start, &QAction::triggered, this, [this, copy] { store_.startPressed(copy); });
        } else {
            menu_->addAction(company.name + QStringLiteral(" · ") + word)->setEnabled(false);
        }
    }
    if (store_.companies().empty())
        menu_->addAction(QStringLiteral("No company on this computer yet."))->setEnabled(false);
    menu_->addSeparator();
    QAction* open = menu_->addAction(QStringLiteral("Open Quorvane"));
    connect(open, &QAction::triggered, this, [this] { view_->showMain(std::nullopt); });
    QAction* quit = menu_->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] {
        if (quit_)
            quit_();
    });
}
