#pragma once

#include "WindowOverlay.h"

#include <QWidget>

#include <optional>

class GridToggle;
class LauncherViewState;
class QAbstractButton;
class Store;

// The main window's top row, 52 points tall: the title (the shown company's name, or "All
// companies" over the grid) that opens the company list, and at the trailing edge the grid
// toggle (two companies or more) and the More button. With no company the row is empty. Only
// its buttons take the pointer; a press anywhere else reaches what lies beneath (the window's
// drag area).
class TitleBar : public QWidget {
    Q_OBJECT
public:
    TitleBar(Store& store, LauncherViewState& view, QWidget* parent = nullptr);

    void refresh();

    // Opens the panel, or closes it when it is the one open; another open panel gives way to it.
    void toggle(WindowOverlay overlay);

    // What a user sees: the title (empty when there is none) and the three controls, each null
    // while absent.
    QString title() const;
    QAbstractButton* titleButton() const;
    GridToggle* gridToggle() const;
    QAbstractButton* moreButton() const;
    // The chevron beside the title: "chevron.up" while the company list is open.
    QString chevron() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class TitleButton;
    class MoreButton;

    void place();

    Store& store_;
    LauncherViewState& view_;
    TitleButton* title_;
    GridToggle* grid_;
    MoreButton* more_;
};
