#pragma once

#include "WorkbenchPage.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class InkText;
class QStackedLayout;
class Store;
class WorkbenchSidebar;

// The workbench window's view: the sidebar of pages on the left and the page held in
// Store::workbench on the right, under its navigation title. The page shown follows the store,
// so any window can open one; a page stays as it is while it shows the same company or server.
class Workbench : public QWidget {
    Q_OBJECT
public:
    explicit Workbench(Store& store, QWidget* parent = nullptr);

    inline static const QString hintText = QStringLiteral("Choose a page on the left.");

    WorkbenchSidebar* sidebar() const { return sidebar_; }
    // The page shown; null while no page is chosen or its company or server is gone.
    QWidget* page() const { return page_; }
    // Whether the hint shows (no page chosen).
    bool showsHint() const;
    QString navigationTitle() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the detail shows: a page, and whether its company or server is listed.
    struct Shown {
        std::optional<WorkbenchPage> page;
        bool found = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    void refresh();
    Shown resolve() const;
    QWidget* makePage(const WorkbenchPage& page);
    void showTitle();

    Store& store_;
    WorkbenchSidebar* sidebar_;
    QWidget* sidebarColumn_;
    InkText* title_;
    QWidget* titleBar_;
    InkText* hint_;
    QWidget* holder_;
    QStackedLayout* stack_;
    QPointer<QWidget> page_;
    std::optional<Shown> shown_;
};
