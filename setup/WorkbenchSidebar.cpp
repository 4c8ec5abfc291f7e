/*
 * Turns the store's state into a sectioned list of pages and keeps the list's selection and
 * Store::workbench in step, both ways. refresh derives the sections, rebuilds the tree only if
 * they differ from sections_, then selects the row of the store's page. In the other direction,
 * choose finds the page by the selected item's position and writes it to the store. The tree and
 * sections_ must therefore keep the same order, and updating_ silences choose while the code
 * itself changes the tree.
 */
#include "WorkbenchSidebar.h"

#include "Ink.h"
#include "LookFont.h"
#include "Store.h"
#include "Symbols.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int symbolRole = Qt::UserRole + 1;
constexpr int rowHeight = 28;
constexpr int headerHeight = 30;

// The rows' look: section headers in small secondary type, rows with their symbol, the chosen
// row on a soft accent fill, a hovered one on a faint fill.
class SidebarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The tree has two levels, so an item without a parent is a section header.
        const bool header = !index.parent().isValid();
        return QSize(option.rect.width(), header ? headerHeight : rowHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect).adjusted(8, 1, -8, -1);
        if (!index.parent().isValid()) {
            p->setFont(lookFont(11, Weight::semibold));
            p->setPen(Ink::secondary.color());
            // Taking 8 off the top alone moves the centred text down by 4, closer to the rows it
            // heads.
            p->drawText(r.adjusted(6, 8, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(p->font()).elidedText(index.data().toString(), Qt::ElideRight, int(r.width()) - 6));
            p->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const bool hover = option.state & QStyle::State_MouseOver;
        if (selected || hover) {
            QColor fill = selected ? SystemInk::accent.color() : Ink::primary.color();
            fill.setAlphaF(selected ? (Ink::isDark() ? 0.32 : 0.18) : 0.06);
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(r, 6, 6);
        }
        if (option.state & QStyle::State_HasFocus && selected) {
            QColor ring = SystemInk::accent.color();
            ring.setAlphaF(0.55);
            p->setPen(QPen(ring, 1.5));
            p->setBrush(Qt::NoBrush);
            // Half the pen's width of 1.5 is 0.75, so the ring stays within the row's fill.
            p->drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        }
        const QString symbol = index.data(symbolRole).toString();
        const QRectF icon(r.left() + 8, r.center().y() - 9, 18, 18);
        Symbols::paint(*p, icon, symbol, 13, Weight::regular, selected ? SystemInk::accent.color() : Ink::secondary.color());
        p->setFont(lookFont(13));
        p->setPen(Ink::primary.color());
        // The text starts 34 in: 8 before the icon, 18 for the icon and 8 after it.
        const QRectF text = r.adjusted(34, 0, -6, 0);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(index.data().toString(), Qt::ElideRight, int(text.width())));
        p->restore();
    }
};

} // namespace

// The order built here is the order shown. With no current company, no developer sources and no
// servers the result is empty, and so is the list.
std::vector<SidebarSection> sidebarSections(const Store& store)
{
    std::vector<SidebarSection> sections;
    if (const Company* current = store.current()) {
        SidebarSection company{current->name, {}};
        if (store.canOpenTry(current->id))
            company.rows.push_back({QStringLiteral("Try a change"), QStringLiteral("flask"), WorkbenchPage::tryChange(current->id)});
        company.rows.push_back({QStringLiteral("Log"), QStringLiteral("text.alignleft"), WorkbenchPage::log(current->id)});
        sections.push_back(std::move(company));
    }
    if (store.developerMode() && store.status() && store.status()->frame)
        sections.push_back({QStringLiteral("Developers"),
                            {{QStringLiteral("Quorvane sources"), QStringLiteral("hammer"), WorkbenchPage::sources()}}});
    // The password reset comes last and needs at least one server: three servers give four rows.
    if (!store.servers().empty()) {
        SidebarSection servers{QStringLiteral("Servers"), {}};
        for (const ServerLine& server : store.servers())
            servers.rows.push_back({server.name, QStringLiteral("server.rack"), WorkbenchPage::server(server.id)});
        servers.rows.push_back({QStringLiteral("Owner password reset"), QStringLiteral("key"), WorkbenchPage::ownerPassword()});
        sections.push_back(std::move(servers));
    }
    return sections;
}

WorkbenchSidebar::WorkbenchSidebar(Store& store, QWidget* parent) : QTreeWidget(parent), store_(store)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // Sections cannot be folded, so rows stay visible once rebuild has expanded them.
    setItemsExpandable(false);
    setIndentation(0);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setItemDelegate(new SidebarDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Pages"));
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { choose(); });
    // The delegate reads its colours while painting, so a repaint is enough when the look changes.
    connect(Ink::signal(), &InkSignal::changed, viewport(), qOverload<>(&QWidget::update));
    // The selection signal is already connected here; updating_ keeps this first fill from writing
    // a page to the store.
    refresh();
}

// Searches sections_ and returns the tree item at the same two indexes, which is only right while
// the tree was built from the present sections_.
QTreeWidgetItem* WorkbenchSidebar::rowItem(const WorkbenchPage& page) const
{
    for (int s = 0; s < topLevelItemCount(); ++s) {
        QTreeWidgetItem* section = topLevelItem(s);
        for (int r = 0; r < section->childCount(); ++r) {
            if (sections_[std::size_t(s)].rows[std::size_t(r)].page == page)
                return section->child(r);
        }
    }
    return nullptr;
}

QModelIndex WorkbenchSidebar::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTreeWidget::moveCursor(action, modifiers);
    // A section header is no row to choose: the keyboard passes over it, onwards in its direction.
    const bool up = action == MoveUp || action == MovePageUp || action == MoveEnd || action == MovePrevious;
    // End searches upwards because nothing lies below the last item; Home goes downwards, from the
    // first header to the first row.
    QModelIndex at = next;
    while (at.isValid() && !at.parent().isValid())
        at = up ? indexAbove(at) : indexBelow(at);
    // No row lay that way, so search back. Up from the very first row lands on its header with
    // nothing above, and this returns to that same row.
    if (!at.isValid()) {
        at = next;
        while (at.isValid() && !at.parent().isValid())
            at = up ? indexBelow(at) : indexAbove(at);
    }
    return at.isValid() ? at : currentIndex();
}

void WorkbenchSidebar::refresh()
{
    std::vector<SidebarSection> now = sidebarSections(store_);
    if (now != sections_) {
        sections_ = std::move(now);
        rebuild();
    }
    // Set only now because rebuild clears the flag when it finishes. A rebuild also drops the
    // selection, so the code below has to restore it.
    updating_ = true;
    QTreeWidgetItem* shown = store_.workbench() ? rowItem(*store_.workbench()) : nullptr;
    if (shown) {
        if (!shown->isSelected() || selectedItems().size() != 1) {
            clearSelection();
            shown->setSelected(true);
            // NoUpdate moves the keyboard's starting point to the row without touching the
            // selection just made.
            setCurrentItem(shown, 0, QItemSelectionModel::NoUpdate);
        }
    } else if (!selectedItems().isEmpty()) {
        clearSelection();
    }
    updating_ = false;
}

// clear deletes the old items, so pointers obtained from rowItem before this call must not be used
// after it.
void WorkbenchSidebar::rebuild()
{
    updating_ = true;
    clear();
    for (const SidebarSection& section : sections_) {
        auto* header = new QTreeWidgetItem(this, QStringList{section.header});
        // Enabled but not selectable, so a click on a header opens nothing.
        header->setFlags(Qt::ItemIsEnabled);
        for (const SidebarRow& row : section.rows) {
            auto* item = new QTreeWidgetItem(header, QStringList{row.title});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(0, symbolRole, row.symbol);
            item->setData(0, Qt::AccessibleTextRole, row.title);
        }
    }
    // New items start collapsed, and the user has no means to open them.
    expandAll();
    updating_ = false;
}

void WorkbenchSidebar::choose()
{
    if (updating_)
        return;
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    // Losing the selection does not close the page: the store keeps its value.
    if (chosen.isEmpty())
        return;
    QTreeWidgetItem* item = chosen.front();
    QTreeWidgetItem* section = item->parent();
    if (!section)
        return;
    const auto s = std::size_t(indexOfTopLevelItem(section));
    const auto r = std::size_t(section->indexOfChild(item));
    if (s >= sections_.size() || r >= sections_[s].rows.size())
        return;
    // A copy, because a refresh set off by the write below would replace sections_ and leave a
    // reference dangling.
    const WorkbenchPage page = sections_[s].rows[r].page;
    if (store_.workbench() != page)
        store_.workbench = page;
}
