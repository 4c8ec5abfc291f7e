#pragma once

#include "LauncherContent.h"
#include "LauncherViewState.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MessageAlert;
class PageReload;
class SheetHost;
class Store;
class TitleBar;
class WindowDragArea;
class WindowGround;

// The main window: 440 × 620, frameless with a drag area of its own at the top. Under it lies
// the content the store calls for (a progress indicator until the first status and the point
// are ready, the first-open page, the grid of all companies, or the current company's page);
// above it the panel of the open overlay, the sheet and the alert of the store's message. While
// it shows a company it keeps that company's page fresh.
class LauncherWindow : public QWidget {
    Q_OBJECT
public:
    using OpenWindow = std::function<void(const QString& id)>;

    LauncherWindow(Store& store, OpenWindow openWindow, std::optional<WindowOverlay> overlay = std::nullopt,
        QWidget* parent = nullptr);
    ~LauncherWindow() override;

    Store& store() const { return store_; }
    LauncherViewState& view() const { return *view_; }
    void openWindow(const QString& id) const;

    LauncherContent content() const { return content_; }
    // The widget of the content shown now.
    QWidget* contentWidget() const { return contentWidget_; }
    // Shown while an overlay is open: a click on it outside the panel closes the overlay.
    QWidget* overlayLayer() const { return overlayLayer_; }
    WindowDragArea* dragArea() const { return dragArea_; }
    TitleBar* titleBar() const { return titleBar_; }
    MessageAlert& alert() const { return *alert_; }
    SheetHost& sheets() const { return *sheets_; }
    PageReload& pageReload() const { return *pageReload_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showContent(LauncherContent content);
    void placeOverlay();
    // Puts the open panel where its overlay goes, at the size it asks for now.
    void positionPanel();
    // The panel of an overlay, made for the current state; none while its view is not there
    // or the overlay needs a company and there is none.
    QWidget* overlayPanel(WindowOverlay overlay);
    void applicationActive();

    Store& store_;
    OpenWindow openWindow_;
    LauncherViewState* view_;
    WindowGround* ground_;
    QWidget* contentHost_;
    QWidget* contentWidget_ = nullptr;
    LauncherContent content_ = LauncherContent::nothing;
    bool contentShown_ = false;
    WindowDragArea* dragArea_;
    TitleBar* titleBar_;
    QWidget* overlayLayer_;
    QPointer<QWidget> overlayPanel_;
    std::optional<WindowOverlay> panelFor_;
    // The company the open card was made for; none for the other panels.
    std::optional<QString> panelCompany_;
    MessageAlert* alert_;
    SheetHost* sheets_;
    PageReload* pageReload_;
    std::optional<QString> lastSelected_;
    bool accessLoaded_ = false;
};
