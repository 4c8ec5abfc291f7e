#pragma once

#include "DesktopColorScheme.h"
#include "PointGlyph.h"

#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

class MenuBarPanelWindow;
class MenuBarView;
class QAction;
class QMenu;
class Store;

// The application's place in the desktop's tray: the point's line glyph (a dot while any
// company runs, an arc while any needs the user), made again as the store changes; a click
// opens the tray's panel beside it. Trays that only show a menu get a context menu with the
// panel's actions. Without any tray (trayAvailable() false) the main window is the way in.
class MenuBarStatus : public QObject {
    Q_OBJECT
public:
    MenuBarStatus(Store& store, std::function<void()> openMain, std::function<void()> quit, QObject* parent = nullptr);
    ~MenuBarStatus() override;

    // What the glyph shows for the store's companies now.
    static PointGlyph glyph(const Store& store);

    // The glyph's ink for the desktop's colour scheme: the panel's foreground, or none (the
    // outlined glyph) where nothing is known.
    static std::optional<QColor> panelInk(DesktopColorScheme::Scheme scheme);
    DesktopColorScheme& colorScheme() const { return *scheme_; }

    // Whether the desktop has a tray the icon is shown in.
    bool trayAvailable() const;
    QSystemTrayIcon& tray() const { return *tray_; }
    const PointGlyph& shownGlyph() const;
    MenuBarPanelWindow& panel() const { return *panel_; }
    MenuBarView& view() const { return *view_; }
    // The context menu, filled afresh from the store each time it opens.
    QMenu& menu() const { return *menu_; }
    void fillMenu();

    // Opens the panel beside the icon (or the pointer, where the tray does not tell its place).
    void openPanel();

private:
    void refresh();
    void followMenu();
    void menuChosen(QAction* action);
    void activated(QSystemTrayIcon::ActivationReason reason);
    void followScheme(DesktopColorScheme::Scheme scheme);

    Store& store_;
    std::function<void()> openMain_;
    std::function<void()> quit_;
    PointGlyphIcon* icon_;
    DesktopColorScheme* scheme_ = nullptr;
    QSystemTrayIcon* tray_;
    QMenu* menu_;
    MenuBarPanelWindow* panel_;
    MenuBarView* view_;
};
