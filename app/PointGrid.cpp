#include "PointGrid.h"

#include "CompanyColors.h"
#include "Footer.h"
#include "Ink.h"
#include "InkLabel.h"
#include "LauncherViewState.h"
#include "LookFont.h"
#include "PointSwitch.h"
#include "PresenceLooks.h"
#include "StateWord.h"
#include "Store.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int band = 52;
constexpr int columnWidth = 190;
constexpr int rowGap = 28;
constexpr int gridMargin = 30;
constexpr int blockMinHeight = 508;
constexpr double pointSide = 132;
constexpr int captionWidth = 182;
constexpr qreal captionSize = 11;
constexpr qreal captionShrink = 0.85;
constexpr int captionDrop = 21;
constexpr int fadeMilliseconds = 300;

const QString holdToCancel = QStringLiteral("Hold to cancel");

// One line under the state word that shrinks to 85 % before it is cut, and fades in and out.
class Caption : public QWidget {
public:
    explicit Caption(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(fadeMilliseconds);
        fade_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            opacity_ = v.toReal();
            update();
        });
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

    void setText(const QString& text)
    {
        if (text == text_)
            return;
        // The old text fades out as the new one fades in.
        previous_ = shown_.isEmpty() ? text_ : shown_;
        text_ = text;
        shown_ = text;
        fade_->stop();
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        fade_->start();
    }

    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Ink::secondary.color());
        if (opacity_ < 1 && !previous_.isEmpty()) {
            p.setOpacity(1 - opacity_);
            draw(p, previous_);
        }
        p.setOpacity(opacity_);
        draw(p, text_);
    }

private:
    void draw(QPainter& p, const QString& text)
    {
        if (text.isEmpty())
            return;
        QFont font = lookFont(captionSize);
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
        if (natural > width())
            font.setPointSizeF(font.pointSizeF() * std::max(captionShrink, width() / natural));
        p.setFont(font);
        const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shown);
    }

    QString text_;
    QString shown_;
    QString previous_;
    qreal opacity_ = 1;
    QVariantAnimation* fade_;
};

// The name and the state word under a point: one plain button over both.
class NameButton : public QAbstractButton {
public:
    explicit NameButton(QWidget* parent) : QAbstractButton(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        name_ = new InkLabel(QString(), lookFont(13, Weight::semibold), Ink::primary, this);
        name_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        name_->setContentsMargins(0, 2, 0, 0);
        word_ = new StateWord(12, this);
        column->addWidget(name_);
        column->addSpacing(3);
        column->addWidget(word_, 0, Qt::AlignHCenter);
        // Room for the caption, which lies over the state word moved down under it; the grid
        // takes this room back from the gap between rows, so the caption takes no layout space.
        column->addSpacing(captionReach());
        column->addStretch(1);
        caption_ = new Caption(this);
        for (QWidget* w : {static_cast<QWidget*>(name_), static_cast<QWidget*>(word_)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    void set(const QString& name, const WordLook& look, const QString& caption)
    {
        name_->setText(name);
        word_->setLook(look);
        caption_->setText(caption);
        setAccessibleName(QStringLiteral("Open ") + name);
        placeCaption();
    }

    QSize sizeHint() const override
    {
        const QSize inner = layout()->sizeHint();
        return QSize(std::max(inner.width(), captionWidth), inner.height());
    }

    StateWord* word_;
    Caption* caption_;

protected:
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        placeCaption();
    }

public:
    // How far the caption reaches below the state word.
    static int captionReach()
    {
        static const int reach = captionDrop + std::max(0, captionHeight() - StateWord(12).sizeHint().height());
        return reach;
    }

private:
    static int captionHeight() { return int(std::ceil(QFontMetricsF(lookFont(captionSize)).height())); }

    void placeCaption()
    {
        // Over the state word, aligned to its top and moved down under it.
        const QRect word = word_->geometry();
        caption_->setGeometry((width() - captionWidth) / 2, word.top() + captionDrop, captionWidth, captionHeight());
        caption_->raise();
    }

    InkLabel* name_;
};

} // namespace

// One company's cell: its switch, kept for the life of the cell, and its name button.
class PointGrid::Cell : public QWidget {
public:
    Cell(PointGrid& grid, const Company& company, const Presence& presence, QWidget* parent)
        : QWidget(parent), company(company), presence(presence)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        const QString id = company.id;
        // The actions read the cell's company and presence when they fire: those of the last
        // status, as a cell built afresh for it would hold.
        point = new PointSwitch(
            switchPresence(presence), accent(company), company.name, pointSide, true,
            [&grid, this] { grid.click(this->company, this->presence); },
            [&grid, this] { return grid.holdDone(this->company, this->presence); },
            [&grid, this] { grid.nudgeCancel(this->company); }, this);
        column->addWidget(point, 0, Qt::AlignHCenter);
        name = new NameButton(this);
        QObject::connect(name, &QAbstractButton::clicked, this, [&grid, id] {
            grid.store_.selected = id;
            grid.store_.showingAll = false;
        });
        column->addWidget(name, 0, Qt::AlignHCenter);
        setFixedWidth(columnWidth);
    }

    void set(const Company& c, const Presence& p, const QString& caption)
    {
        company = c;
        presence = p;
        point->setPresence(switchPresence(p));
        point->setAccent(accent(c));
        point->setName(c.name);
        static_cast<NameButton*>(name)->set(c.name, wordLook(p), caption);
    }

    Company company;
    Presence presence;
    PointSwitch* point;
    QAbstractButton* name;
};

// The scrolled ground of the grid: it holds the cells, placed by the grid itself, and tells the
// grid when its size changes.
class PointGrid::Block : public QWidget {
public:
    explicit Block(PointGrid& grid) : grid_(grid) { setAutoFillBackground(false); }

protected:
    void resizeEvent(QResizeEvent*) override { grid_.placeCells(); }

private:
    PointGrid& grid_;
};

namespace {

// The height of a cell: the point, then the name and the state word with room for the caption.
int cellHeight()
{
    static const int height = [] {
        NameButton probe(nullptr);
        return int(pointSide) + probe.sizeHint().height();
    }();
    return height;
}

// From one row's top to the next: the caption lies in the gap, so it takes no room of its own.
int rowStep()
{
    return cellHeight() + rowGap - NameButton::captionReach();
}

// The rows of two cells for `count` companies, from the first row's top to the last's bottom.
int gridHeight(int count)
{
    const int rows = (count + 1) / 2;
    return rows == 0 ? 0 : rows * rowStep() - (rowStep() - cellHeight());
}

} // namespace

PointGrid::PointGrid(Store& store, QWidget* parent) : QWidget(parent), store_(store)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addSpacing(band);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    // At least 508 high, with the grid centred in it when its rows need less; taller rows make
    // it scroll. Only the cells of the rows in sight are made.
    block_ = new Block(*this);
    scroll_->setWidget(block_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PointGrid::placeCells);
    // The scroll area would fill its page with the palette: the window's ground shows instead.
    block_->setAutoFillBackground(false);
    page->addWidget(scroll_, 1);
    // The footer of no company: its empty row, which never opens a card.
    page->addWidget(new Footer(store_, *new LauncherViewState(std::nullopt, this), this));

    hintTimer_ = new QTimer(this);
    hintTimer_->setSingleShot(true);
    // A coarse timer may end up to 5 % early; the hint stays its full time after the last nudge.
    hintTimer_->setTimerType(Qt::PreciseTimer);
    hintTimer_->setInterval(hintMilliseconds);
    connect(hintTimer_, &QTimer::timeout, this, [this] {
        cancelHint_.reset();
        refresh();
    });

    connect(&store_, &Store::changed, this, &PointGrid::refresh);
    refresh();
}

PointGrid::~PointGrid() = default;

void PointGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeCells();
}

QString PointGrid::captionOf(const Company& company, const Presence& presence) const
{
    if (cancelHint_ == company.id && presence.holdCancels)
        return holdToCancel;
    if (presence.point.isStarting() && !presence.line.isEmpty())
        return presence.line;
    return QString();
}

void PointGrid::refresh()
{
    const std::vector<Company>& companies = store_.companies();
    order_.clear();
    order_.reserve(companies.size());
    for (const Company& company : companies)
        order_.push_back(company.id);
    // Cells of companies gone are given back; the others follow the status in place.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (const Company* company = store_.listedCompany(it->first)) {
            const Presence presence = store_.presence(*company);
            it->second->set(*company, presence, captionOf(*company, presence));
            ++it;
        } else {
            delete it->second;
            it = cells_.erase(it);
        }
    }
    block_->setMinimumHeight(std::max(blockMinHeight, gridHeight(int(order_.size())) + 2 * gridMargin));
    placeCells();
}

void PointGrid::placeCells()
{
    const int count = int(order_.size());
    const int gridWidth = count >= 2 ? 2 * columnWidth : columnWidth;
    // Centred across, and down when the rows need less than the block (an odd pixel above).
    const int left = (block_->width() - gridWidth) / 2;
    const int top = gridMargin + (std::max(0, block_->height() - 2 * gridMargin - gridHeight(count)) + 1) / 2;

    // Until the grid shows, nothing is in view; cells farther than a screen away are given back,
    // unless they are pressed or hold the focus.
    const bool shown = isVisible();
    const int seenTop = scroll_->verticalScrollBar()->value();
    const int seenBottom = seenTop + scroll_->viewport()->height();
    const int reach = scroll_->viewport()->height();
    const QWidget* focus = QApplication::focusWidget();
    std::map<QString, Cell*> kept;
    for (int i = 0; i < count; ++i) {
        const QString& id = order_[size_t(i)];
        const QRect place(left + (i % 2) * columnWidth, top + (i / 2) * rowStep(), columnWidth, cellHeight());
        const bool inSight = shown && place.top() < seenBottom && place.bottom() >= seenTop;
        const bool near = place.top() < seenBottom + reach && place.bottom() >= seenTop - reach;
        Cell* cell = nullptr;
        if (const auto it = cells_.find(id); it != cells_.end()) {
            cell = it->second;
            cells_.erase(it);
            const bool busy = cell->point->mouseDown() || cell->name->isDown() || (focus && cell->isAncestorOf(focus));
            if (!near && !busy) {
                delete cell;
                continue;
            }
        } else if (inSight) {
            if (const Company* company = store_.listedCompany(id)) {
                const Presence presence = store_.presence(*company);
                cell = new Cell(*this, *company, presence, block_);
                cell->set(*company, presence, captionOf(*company, presence));
            }
        }
        if (!cell)
            continue;
        if (cell->geometry() != place)
            cell->setGeometry(place);
        cell->show();
        kept[id] = cell;
    }
    for (auto& [id, cell] : cells_)
        delete cell;
    cells_ = std::move(kept);
}

void PointGrid::click(const Company& company, const Presence& presence)
{
    // A click on a company whose start or stop is stuck ends that command, and does nothing else.
    if (store_.endStuckCommands(company.id))
        return;
    switch (presence.gridClick()) {
    case OrbClick::start:
        store_.startPressed(company);
        break;
    case OrbClick::openApp:
        store_.openByClick(company, QStringLiteral("studio"));
        break;
    case OrbClick::open:
        store_.selected = company.id;
        store_.showingAll = false;
        break;
    case OrbClick::nudgeCancel:
        nudgeCancel(company);
        break;
    case OrbClick::none:
        break;
    }
}

QCoro::Task<> PointGrid::holdDone(Company company, Presence presence)
{
    // Only the store is used, before the one await: the grid may be gone when it returns.
    Store& store = store_;
    if (presence.holdCancels)
        co_await store.cancelStart(std::move(company));
    else if (presence.holdStops)
        co_await store.stopPressed(std::move(company));
}

void PointGrid::nudgeCancel(const Company& company)
{
    // The second click of the double click that started it shows no hint.
    if (store_.startJustAsked(company.id, QDateTime::currentDateTimeUtc()))
        return;
    cancelHint_ = company.id;
    hintTimer_->start();
    refresh();
}

PointGrid::Cell* PointGrid::cell(const QString& companyId) const
{
    const auto it = cells_.find(companyId);
    return it == cells_.end() ? nullptr : it->second;
}

std::vector<QString> PointGrid::cellIds() const
{
    return order_;
}

PointSwitch* PointGrid::pointSwitch(const QString& companyId) const
{
    Cell* c = cell(companyId);
    return c ? c->point : nullptr;
}

QWidget* PointGrid::nameButton(const QString& companyId) const
{
    Cell* c = cell(companyId);
    return c ? c->name : nullptr;
}

QString PointGrid::caption(const QString& companyId) const
{
    Cell* c = cell(companyId);
    return c ? static_cast<NameButton*>(c->name)->caption_->text() : QString();
}

QString PointGrid::shownWord(const QString& companyId) const
{
    Cell* c = cell(companyId);
    return c ? static_cast<NameButton*>(c->name)->word_->shownWord() : QString();
}
