#pragma once

#include <QAbstractButton>

class LauncherViewState;
class Store;

// The title bar's switch between one company's page and the grid of all companies: a symbol
// alone ("square.grid.2x2", or "circle" while the grid shows) whose title, "All companies" or
// "One company", is its tooltip and accessible name. A press closes any open panel, then
// switches.
class GridToggle : public QAbstractButton {
    Q_OBJECT
public:
    GridToggle(Store& store, LauncherViewState& view, QWidget* parent = nullptr);

    void refresh();
    QString title() const;
    QString symbol() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Store& store_;
    LauncherViewState& view_;
};
