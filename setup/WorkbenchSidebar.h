#pragma once

#include "WorkbenchPage.h"

#include <QString>
#include <QTreeWidget>

#include <optional>
#include <vector>

class Store;

// One row of the workbench's sidebar: its label, its symbol and the page it opens.
struct SidebarRow {
    QString title;
    QString symbol;
    WorkbenchPage page;

    friend bool operator==(const SidebarRow&, const SidebarRow&) = default;
};

struct SidebarSection {
    QString header;
    std::vector<SidebarRow> rows;

    friend bool operator==(const SidebarSection&, const SidebarSection&) = default;
};

// The sidebar's sections as the store stands: the current company's pages, the developer's
// sources and the servers, each only under its rule.
std::vector<SidebarSection> sidebarSections(const Store& store);

// The sidebar list. Choosing a row writes its page into Store::workbench; the selection follows
// that page and is empty while the page has no row here.
class WorkbenchSidebar : public QTreeWidget {
    Q_OBJECT
public:
    explicit WorkbenchSidebar(Store& store, QWidget* parent = nullptr);

    const std::vector<SidebarSection>& sections() const { return sections_; }
    // The row item that opens `page`; null when there is none.
    QTreeWidgetItem* rowItem(const WorkbenchPage& page) const;

    // Reads the store again: rebuilds the rows when they changed and selects the shown page.
    void refresh();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void rebuild();
    void choose();

    Store& store_;
    std::vector<SidebarSection> sections_;
    bool updating_ = false;
};
