#include "CompanyRows.h"

#include "Store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

CompanyRows::CompanyRows(const Store& store, int rowHeight, int rowSpacing, Fill fill, QWidget* parent)
    : QScrollArea(parent), store_(store), step_(rowHeight + rowSpacing), rowHeight_(rowHeight), fill_(std::move(fill))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    canvas_ = new QWidget;
    setWidget(canvas_);
    // The rows lie on the panel's ground; setWidget() would fill the canvas with the window's.
    canvas_->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(false); });
}

void CompanyRows::refresh(int width, int aroundOnScreen)
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 600;
    const int room = std::max(4 * step_, screenHeight - aroundOnScreen);
    const std::vector<Company>& companies = store_.companies();
    order_.clear();
    order_.reserve(companies.size());
    for (const Company& company : companies)
        order_.push_back(company.id);
    const int count = int(order_.size());
    const int full = count == 0 ? 0 : count * step_ - (step_ - rowHeight_);
    const int shown = std::min(full, room);
    // A scrolling list keeps its rows clear of the scroll bar.
    const int bar = full > shown ? verticalScrollBar()->sizeHint().width() : 0;
    canvas_->setFixedSize(width - bar, full);
    setFixedSize(width, shown);
    setVisible(count > 0);
    placeRows(true);
}

void CompanyRows::placeRows(bool fillKept)
{
    const int top = verticalScrollBar()->value();
    const int first = std::max(0, top / step_);
    const int last = std::min(int(order_.size()) - 1, (top + height()) / step_);

    std::map<QString, QWidget*> kept;
    const int width = canvas_->width();
    const std::vector<Company>& listed = store_.companies();
    for (int i = first; i <= last; ++i) {
        const QString& id = order_[size_t(i)];
        // The list as last refreshed is the store's until its next change is delivered.
        const Company* company
            = size_t(i) < listed.size() && listed[size_t(i)].id == id ? &listed[size_t(i)] : store_.listedCompany(id);
        if (!company)
            continue;
        QWidget* row = nullptr;
        if (const auto it = byId_.find(id); it != byId_.end()) {
            row = it->second;
            byId_.erase(it);
            if (fillKept)
                fill_(row, *company, canvas_);
        } else {
            row = fill_(nullptr, *company, canvas_);
        }
        row->setGeometry(0, i * step_, width, rowHeight_);
        row->show();
        kept[id] = row;
    }
    for (auto& [id, row] : byId_)
        delete row;
    byId_ = std::move(kept);
}

std::vector<QWidget*> CompanyRows::rows() const
{
    std::vector<QWidget*> out;
    for (const QString& id : order_)
        if (const auto it = byId_.find(id); it != byId_.end())
            out.push_back(it->second);
    return out;
}

QWidget* CompanyRows::row(const QString& companyId) const
{
    const auto it = byId_.find(companyId);
    return it == byId_.end() ? nullptr : it->second;
}
