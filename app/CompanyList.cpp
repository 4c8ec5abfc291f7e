/*
 * Builds a floating panel that lists the store's companies above a row for adding one and a row
 * for showing all. The store is the shared state: its changed signal runs refresh, which has
 * CompanyRows call back into fill to make or update rows. A press on a company writes the choice
 * to the store at once but leaves closing to afterPress, since the pressed row goes with the
 * panel.
 */
#include "CompanyList.h"

#include "AfterPress.h"
#include "AllCompaniesLabel.h"
#include "CompanyColors.h"
#include "CompanyRows.h"
#include "Ink.h"
#include "InkLabel.h"
#include "LookFont.h"
#include "PanelDivider.h"
#include "PanelRow.h"
#include "PointView.h"
#include "PresenceLooks.h"
#include "StateWord.h"
#include "Store.h"
#include "SymbolView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int panelWidth = 352;
constexpr int inset = 5;
constexpr qreal companyRowHeight = 44;
constexpr double pointSide = 36;
// Room kept on the screen for the title bar above the list and the rows below it.
constexpr int roomAround = 200;

} // namespace

// One company's row: its point, its name, its state word and the checkmark, which keeps its
// place when hidden.
class CompanyList::Row : public PanelRow {
public:
    // Only builds the parts with placeholder values; fill() calls set() right after, for a new row
    // and a reused one alike.
    explicit Row(QWidget* parent) : PanelRow(new QWidget, companyRowHeight, parent)
    {
        auto* line = new QHBoxLayout(label());
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        point_ = new PointView(PointState::stopped(), QColor(), pointSide, false, 0, 0, label());
        name_ = new InkLabel(QString(), lookFont(13.5), Ink::primary, label());
        word_ = new StateWord(12.5, label());
        check_ = new SymbolView(QStringLiteral("checkmark"), 10, Weight::semibold, Ink::secondary, label());
        line->addWidget(point_, 0, Qt::AlignVCenter);
        line->addWidget(name_, 1, Qt::AlignVCenter);
        // The name takes the free room; at least 8 points stay between it and the word.
        line->addSpacing(8);
        line->addWidget(word_, 0, Qt::AlignVCenter);
        line->addWidget(check_, 0, Qt::AlignVCenter);
    }

    void set(const Company& company, const Presence& presence, bool checked)
    {
        id = company.id;
        const WordLook look = wordLook(presence);
        point_->setState(presence.point);
        point_->setAccent(accent(company));
        point_->setChange(presence.change);
        name_->setText(company.name);
        name_->setTextFont(lookFont(13.5, nameWeight(look)));
        word_->setLook(look);
        checked_ = checked;
        // Drawn fully transparent instead of hidden, since a layout gives a hidden widget no room
        // and the state word would shift.
        check_->setColor(checked ? Ink::secondary : Ink::secondary.withOpacity(0));
        setAccessibleName(company.name);
        setAccessibleDescription(look.word);
    }

    QString id;
    bool checked_ = false;

private:
    PointView* point_;
    InkLabel* name_;
    StateWord* word_;
    SymbolView* check_;
};

CompanyList::CompanyList(Store& store, OpenWindow openWindow, std::function<void()> close, QWidget* parent)
    : FloatingPanel(12, parent), store_(store), openWindow_(std::move(openWindow)), close_(std::move(close))
{
    const QMargins reach = contentsMargins();
    // The contents margins are added on top, so the column inside still gets the full 352.
    setFixedWidth(panelWidth + reach.left() + reach.right());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    rows_ = new CompanyRows(store_, int(companyRowHeight), 0,
        [this](QWidget* row, const Company& company, QWidget* canvas) {
            // CompanyRows deals in plain widgets; its rows are made by fill(), so the cast back to
            // Row holds.
            return fill(static_cast<Row*>(row), company, canvas);
        },
        this);
    column->addWidget(rows_);
    column->addWidget(new PanelDivider(this));

    add_ = new PanelRow(QStringLiteral("Add a company..."), 26, this);
    connect(add_, &QAbstractButton::clicked, this, [this] {
        // Both functions are copied, because the panel may be gone once close has run.
        afterPress([close = close_, openWindow = openWindow_] {
            if (close)
                close();
            if (openWindow)
                openWindow(QStringLiteral("setup"));
        });
    });
    column->addWidget(add_);

    all_ = new PanelRow(new AllCompaniesLabel, 26, this);
    all_->setAccessibleName(QStringLiteral("All companies"));
    connect(all_, &QAbstractButton::clicked, this, [this] {
        // The selected company is left as it was; fill() checks no row while showingAll is set.
        store_.showingAll = true;
        afterPress(close_);
    });
    column->addWidget(all_);

    connect(&store_, &Store::changed, this, &CompanyList::refresh);
    // The signal tells only of later changes, so the first fill is done here.
    refresh();
}

CompanyList::~CompanyList() = default;

void CompanyList::refresh()
{
    // The rows get 352 - 2 * 5 = 342, the width between the column's margins.
    rows_->refresh(panelWidth - 2 * inset, roomAround);
    all_->setVisible(store_.companies().size() >= 2);
    // Comes last, so the new size counts the rows just refreshed and the last row just shown or
    // hidden.
    adjustSize();
}

CompanyList::Row* CompanyList::fill(Row* row, const Company& company, QWidget* canvas)
{
    // A null row asks for a new one. Its click is bound to this company's id once, so a reused row
    // must come back for the same company.
    if (!row) {
        row = new Row(canvas);
        connect(row, &QAbstractButton::clicked, this, [this, id = company.id] { choose(id); });
    }
    const Company* current = store_.current();
    const bool checked = current && current->id == company.id && !store_.showingAll();
    row->set(company, store_.presence(company), checked);
    return row;
}

void CompanyList::choose(const QString& companyId)
{
    store_.selected = companyId;
    // Cleared as well, or fill() would leave the chosen company without its checkmark.
    store_.showingAll = false;
    afterPress(close_);
}

QStringList CompanyList::rowNames() const
{
    QStringList names;
    for (const QWidget* row : rows_->rows())
        names << row->accessibleName();
    return names;
}

PanelRow* CompanyList::companyRow(const QString& companyId) const
{
    return static_cast<Row*>(rows_->row(companyId));
}

bool CompanyList::checkmarkShown(const QString& companyId) const
{
    const Row* row = static_cast<Row*>(rows_->row(companyId));
    // An id without a row reads as unchecked.
    return row && row->checked_;
}

QScrollArea* CompanyList::rowArea() const
{
    return rows_;
}

PanelRow* CompanyList::allRow() const
{
    // isVisibleTo leaves the panel's own visibility out, so the answer also holds before the panel
    // is shown.
    return all_->isVisibleTo(this) ? all_ : nullptr;
}
