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
#include <QGridLayout>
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

// A cell's place in the grid, of the cell's size: the cell itself is made when its row first
// scrolls into view, and then kept as long as its company is there.
class PointGrid::Slot : public QWidget {
public:
    Slot(PointGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid)
    {
        setFixedSize(columnWidth, cellHeight());
    }

    // The height of a cell: the point, then the name and the state word with room for the
    // caption.
    static int cellHeight()
    {
        static const int height = [] {
            NameButton probe(nullptr);
            return int(pointSide) + probe.sizeHint().height();
        }();
        return height;
    }

    void set(const Company& c, const Presence& p, const QString& text)
    {
        company = c;
        presence = p;
        caption = text;
        if (cell)
            cell->set(c, p, text);
    }

    void build()
    {
        if (cell)
            return;
        cell = new Cell(grid_, company, presence, this);
        cell->set(company, presence, caption);
        cell->setGeometry(rect());
        cell->show();
    }

    Company company;
    Presence presence;
    QString caption;
    Cell* cell = nullptr;

protected:
    void moveEvent(QMoveEvent*) override { grid_.buildSoon(); }
    void resizeEvent(QResizeEvent*) override
    {
        if (cell)
            cell->setGeometry(rect());
        grid_.buildSoon();
    }

private:
    PointGrid& grid_;
};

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
    block_ = new QWidget;
    block_->setAutoFillBackground(false);
    // At least 508 high, with the grid centred in it when its rows need less; the strut leaves
    // the block's minimum to the layout, so taller rows make it scroll.
    auto* blockRow = new QHBoxLayout(block_);
    blockRow->setContentsMargins(0, 0, 0, 0);
    blockRow->setSpacing(0);
    blockRow->addStrut(blockMinHeight);
    auto* blockColumn = new QVBoxLayout;
    blockRow->addLayout(blockColumn);
    blockColumn->setContentsMargins(0, gridMargin, 0, gridMargin);
    blockColumn->setSpacing(0);
    auto* gridHost = new QWidget(block_);
    grid_ = new QGridLayout(gridHost);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(0);
    // Rows stand rowGap apart from the state words; the captions lie in that gap.
    grid_->setVerticalSpacing(rowGap - NameButton::captionReach());
    blockColumn->addStretch(1);
    blockColumn->addWidget(gridHost, 0, Qt::AlignHCenter);
    blockColumn->addStretch(1);
    scroll_->setWidget(block_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PointGrid::buildSoon);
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
    buildSoon();
}

void PointGrid::refresh()
{
    std::vector<QString> order;
    std::map<QString, Slot*> kept;
    for (const Company& company : store_.companies()) {
        const Presence presence = store_.presence(company);
        QString caption;
        if (cancelHint_ == company.id && presence.holdCancels)
            caption = holdToCancel;
        else if (presence.point.isStarting() && !presence.line.isEmpty())
            caption = presence.line;

        Slot* slot = nullptr;
        if (auto it = slots_.find(company.id); it != slots_.end()) {
            slot = it->second;
            slots_.erase(it);
        } else {
            slot = new Slot(*this, block_);
        }
        slot->set(company, presence, caption);
        order.push_back(company.id);
        kept[company.id] = slot;
    }
    for (auto& [id, slot] : slots_)
        delete slot;
    slots_ = std::move(kept);
    if (order != order_) {
        order_ = order;
        for (auto& [id, slot] : slots_)
            grid_->removeWidget(slot);
        for (std::size_t i = 0; i < order_.size(); ++i)
            grid_->addWidget(slots_[order_[i]], int(i / 2), int(i % 2), Qt::AlignTop | Qt::AlignHCenter);
    }
    buildSoon();
}

void PointGrid::buildSoon()
{
    if (buildPending_)
        return;
    buildPending_ = true;
    // Once the layout has placed the slots.
    QTimer::singleShot(0, this, [this] {
        buildPending_ = false;
        buildVisible();
    });
}

void PointGrid::buildVisible()
{
    // Until it shows, nothing is in view. The rows' places follow from the fixed cell size, so
    // they are known before the layouts have settled.
    if (!isVisible())
        return;
    const int rowStep = Slot::cellHeight() + rowGap;
    const int top = scroll_->verticalScrollBar()->value();
    const int bottom = top + scroll_->viewport()->height();
    for (std::size_t i = 0; i < order_.size(); ++i) {
        Slot* slot = slots_.at(order_[i]);
        if (slot->cell)
            continue;
        const int rowTop = gridMargin + int(i / 2) * rowStep;
        if (rowTop < bottom && rowTop + Slot::cellHeight() > top)
            slot->build();
    }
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
    const auto it = slots_.find(companyId);
    return it == slots_.end() ? nullptr : it->second->cell;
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
