#pragma once

#include <QWidget>

// The tray's panel: a borderless pop-up window that closes when it loses focus, opened beside
// the tray icon. Its list of companies is given by the view that owns it.
class MenuBarPanelWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 290;

    explicit MenuBarPanelWindow(QWidget* parent = nullptr);

    void setContent(QWidget* view);
    QWidget* content() const { return content_; }
    // Shows the panel with its corner nearest to `anchor` (a point on the screen, such as the
    // tray icon's), kept on that screen.
    void popUp(const QPoint& anchor);

private:
    QWidget* content_ = nullptr;
};
