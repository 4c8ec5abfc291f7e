/*
 * Paints the home page: a head with the line about the sources and two buttons, and a card with a
 * row for each company that can be loaded here. When the store changes, FrameHome::refresh() hands
 * the rows fresh copies of their companies, or builds new rows if the ids or their order differ. A
 * row derives its status line, spinner, button and switch from its copy and from the store's busy
 * set. Presses go to the store, and the rows follow once the store reports a change.
 */
#include "FrameHome.h"

#include "ProgressSpinner.h"

#include "Capsule6.h"
#include "CardStyle.h"
#include "CompanyColors.h"
#include "Ink.h"
#include "LookFont.h"
#include "Monogram.h"
#include "Store.h"
#include "Symbols.h"
#include "WorkbenchControls.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Only whole path parts count. With the home "/Users/a/", the path "/Users/a/x" becomes "~/x" and
// "/Users/a" becomes "~", while "/Users/ab" stays as it is.
QString homeAsTilde(const QString& path, const QString& home)
{
    QString folder = home;
    // The comparison below expects the slash after the folder, so trailing ones go. A lone "/" is
    // kept here and handled next.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // Without a home folder of its own there is nothing to shorten.
    if (folder.isEmpty() || folder == QLatin1String("/"))
        return path;
    if (!path.startsWith(folder))
        return path;
    if (path.size() == folder.size() || path.at(folder.size()) == QLatin1Char('/'))
        return QStringLiteral("~") + path.mid(folder.size());
    return path;
}

namespace {

// A filled circle in a colour of the look.
class Dot : public QWidget {
public:
    explicit Dot(qreal side, QWidget* parent = nullptr) : QWidget(parent), side_(side)
    {
        // Rounded up so that a fractional side is not cut off: 7 gives 7 pixels, 7.5 gives 8.
        setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
        // Repaints when the colours of the look change. qOverload picks the update() without
        // arguments.
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }
    void setInk(InkPair ink)
    {
        ink_ = ink;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The pair becomes a colour only at paint time, which is why a repaint is enough after a
        // change of look.
        p.setBrush(ink_.color());
        p.drawEllipse(QRectF(0, 0, side_, side_));
    }

private:
    qreal side_;
    InkPair ink_{};
};

// The hairline between rows of the card, `indent` points in from the leading edge.
class Divider : public QWidget {
public:
    explicit Divider(int indent, QWidget* parent = nullptr) : QWidget(parent), indent_(indent)
    {
        setFixedHeight(1);
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // With an indent of 62 and a width of 400, the line covers the pixels 62 to 399.
        p.fillRect(QRect(indent_, 0, width() - indent_, 1), Ink::blockLine.color());
    }

private:
    int indent_;
};

} // namespace

FrameMark::FrameMark(qreal size, QWidget* parent) : QWidget(parent), size_(size)
{
    // sizeHint() reads size_, which the initialiser list has already set.
    setFixedSize(sizeHint());
}

QSize FrameMark::sizeHint() const
{
    const int s = int(std::ceil(size_));
    return QSize(s, s);
}

void FrameMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, size_, size_);
    QPainterPath shape;
    // Radius and symbol scale with the mark: at a size of 58 the radius is 15.08 and the symbol's
    // font size 25.52.
    const qreal radius = 0.26 * size_;
    shape.addRoundedRect(square, radius, radius);
    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(0.32f, 0.32f, 0.32f));
    fill.setColorAt(1, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    p.fillPath(shape, fill);
    const qreal fontSize = 0.44 * size_;
    const qreal side = Symbols::side(fontSize);
    // Centres the symbol: the box starts half its side to the left of and above the middle of the
    // square.
    const QRectF box(square.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    Symbols::paint(p, box, QStringLiteral("square.stack.3d.up.fill"), fontSize, Weight::semibold, Qt::white);
}

// The parameter is moved into company_, so the later initialisers read the member instead. Members
// are set up in the order of their declaration, so company_ has to be declared before monogram_,
// name_ and switch_.
WorkshopRow::WorkshopRow(Store& store, Company company, QWidget* parent)
    : QWidget(parent),
      store_(store),
      company_(std::move(company)),
      monogram_(new Monogram(company_, 34)),
      name_(new InkText(company_.name, lookFont(13, Weight::semibold), Ink::primary)),
      dot_(new Dot(7)),
      status_(new InkText({}, lookFont(12), Ink::secondary)),
      spinner_(new ProgressSpinner(14)),
      studio_(new Capsule6(QStringLiteral("Studio"), Capsule6::Kind::quiet(), 24)),
      switch_(new ToggleSwitch(QStringLiteral("Load ") + company_.name))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(monogram_);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    name_->setElide(Qt::ElideRight);
    lines->addWidget(name_);
    auto* state = new QHBoxLayout;
    state->setSpacing(6);
    state->addWidget(dot_, 0, Qt::AlignVCenter);
    status_->setElide(Qt::ElideRight);
    state->addWidget(status_, 1);
    lines->addLayout(state);
    row->addLayout(lines, 1);

    row->addWidget(spinner_);
    row->addWidget(studio_);
    row->addWidget(switch_);

    connect(studio_, &QAbstractButton::clicked, this, [this] { store_.open(company_, QStringLiteral("studio")); });
    // A checkable button has already flipped when clicked arrives, so `on` is the state the user
    // wants, and the handler puts the switch back before it asks the store.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) {
        // The switch shows the engine's state, not the press: it moves once the status says so.
        switch_->setChecked(loaded(company_));
        store_.load(company_, on);
    });
    // The home brings its rows up to date on every change of the store.
    refresh();
}

// Swaps the data and keeps the widgets, so a row lives on through changes of the store. refresh()
// comes last because it reads the new company_.
void WorkshopRow::setCompany(Company company)
{
    company_ = std::move(company);
    monogram_->setCompany(company_);
    name_->setFullText(company_.name);
    switch_->setText(QStringLiteral("Load ") + company_.name);
    // Screen readers use the accessible name, so it has to follow the new company as well.
    switch_->setAccessibleName(switch_->text());
    refresh();
}

// onSources separates a company in the workshop or the testbed from one on its installed release.
// The problem and external states read the same either way.
QString WorkshopRow::statusLine(const Company& c)
{
    const bool onSources = c.inWorkshop() || c.isTestbed();
    switch (c.state) {
    case CompanyState::stopped:
        // Only the testbed has a text of its own here; a stopped company that is merely in the
        // workshop shows its release.
        if (onSources && c.isTestbed())
            return QStringLiteral("Quorvane’s own test company");
        return QStringLiteral("On its release ") + c.installed;
    case CompanyState::starting:
        // A problem that is already known while the company starts takes the place of the plain
        // starting text.
        if (onSources)
            return c.problem ? *c.problem : QStringLiteral("Starting on these sources");
        return QStringLiteral("Starting on its release ") + c.installed;
    case CompanyState::running:
        // The ports 4000 and 4001 give "On these sources, app 4000, studio 4001".
        if (onSources)
            return QStringLiteral("On these sources, app %1, studio %2").arg(c.ports.app).arg(c.ports.studio);
        return QStringLiteral("Runs on its release ") + c.installed;
    case CompanyState::problem:
        return c.problem ? *c.problem : QStringLiteral("Couldn’t start");
    case CompanyState::external:
        return QStringLiteral("Started outside this app");
    }
    // Reached only if the state is none of the values above.
    return {};
}

// Both halves must hold: a company that is live on its release is not loaded, and neither is one
// in the workshop that is not live.
bool WorkshopRow::loaded(const Company& c)
{
    return (c.inWorkshop() || c.isTestbed()) && c.isLive();
}

// Asks for the running state on top of loaded(), so the switch can be on while the Studio button
// is still hidden.
bool WorkshopRow::studioShown(const Company& c)
{
    return loaded(c) && c.state == CompanyState::running;
}

void WorkshopRow::refresh()
{
    const bool busy = store_.busy.contains(company_.id);
    // The cast holds because the constructor puts a Dot into dot_; another widget there would
    // break it.
    static_cast<Dot*>(dot_)->setInk(dotColor(company_.dot()));
    status_->setFullText(statusLine(company_));
    spinner_->setVisible(busy);
    studio_->setVisible(studioShown(company_));
    // Setting the state from code does not emit clicked, so this does not lead back into
    // store_.load().
    switch_->setChecked(loaded(company_));
    // The switch is locked while the store is busy with this company, and for a company that was
    // started outside the app.
    switch_->setEnabled(!busy && company_.state != CompanyState::external);
}

// Version and folder stay empty while the store has no status or the status lacks them. The
// version 1.2 in a folder "src" of the home gives "Sources 1.2 in ~/src".
QString FrameHome::sourcesLine(const Store& store, const QString& home)
{
    const std::optional<ControlStatus>& status = store.status();
    const QString version = status && status->frameVersion ? *status->frameVersion : QString();
    const QString folder = status && status->frame ? homeAsTilde(*status->frame, home) : QString();
    return QStringLiteral("Sources ") + version + QStringLiteral(" in ") + folder;
}

FrameHome::FrameHome(Store& store, QWidget* parent)
    : QScrollArea(parent), store_(store), sources_(new InkText({}, lookFont(13), Ink::secondary)),
      cardColumn_(nullptr)
{
    setWindowTitle(QStringLiteral("Quorvane"));
    // The page takes the width of the viewport, which suits the horizontal scroll bar being off.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(0);
    outer->addLayout(column);

    auto* head = new QHBoxLayout;
    head->setSpacing(16);
    head->addWidget(new FrameMark(58));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    QFont nameFont = lookFont(28, Weight::semibold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    auto* name = new InkText(QStringLiteral("Quorvane"), nameFont, Ink::primary);
    name->setWordWrap(false);
    titles->addWidget(name);
    sources_->setElide(Qt::ElideMiddle);
    titles->addWidget(sources_);
    head->addLayout(titles, 1);
    auto* agent = new Capsule6(QStringLiteral("Claude Code"), Capsule6::Kind::quiet(), 28);
    agent->setSymbol(QStringLiteral("sparkles"));
    agent->setObjectName(QStringLiteral("claudeCode"));
    auto* finder = new Capsule6(QStringLiteral("Finder"), Capsule6::Kind::quiet(), 28);
    finder->setSymbol(QStringLiteral("folder"));
    finder->setObjectName(QStringLiteral("finder"));
    head->addWidget(agent);
    head->addWidget(finder);
    connect(agent, &QAbstractButton::clicked, this, [this] { store_.openFrame(QStringLiteral("claude")); });
    connect(finder, &QAbstractButton::clicked, this, [this] { store_.openFrame(QStringLiteral("folder")); });
    column->addLayout(head);

    column->addSpacing(18);
    column->addWidget(new InkText(
        QStringLiteral("Load a company to run its processes on these sources, with its own test data and ports. "
                       "Several can run at once; the sources are built once for all of them."),
        lookFont(13), Ink::secondary));

    // The card's shadow reaches past its shape: the shape lines up with the text above.
    auto* card = new CardStyle;
    const QMargins shadow = card->contentsMargins();
    auto* cardRow = new QVBoxLayout;
    // The card's margins leave room for its shadow and are taken off the page's own. With a left
    // margin of 20 the card begins at 12 and its shape at 32, level with the column above; max()
    // keeps a wider shadow from giving a negative margin.
    cardRow->setContentsMargins(std::max(0, 32 - shadow.left()), std::max(0, 14 - shadow.top()),
                                std::max(0, 32 - shadow.right()), 0);
    cardRow->addWidget(card);
    outer->addLayout(cardRow);
    // refresh() puts the rows into this layout, so it has to exist before the first call at the
    // end of the constructor.
    cardColumn_ = new QVBoxLayout(card);
    cardColumn_->setSpacing(0);
    outer->addStretch(1);
    outer->addSpacing(std::max(0, 40 - shadow.bottom()));

    setWidget(page);
    connect(&store_, &Store::changed, this, [this] { refresh(); });
    refresh();
}

void FrameHome::refresh()
{
    sources_->setFullText(sourcesLine(store_, QDir::homePath()));

    // These pointers serve this one call only; the rows receive copies of the companies.
    std::vector<const Company*> listed;
    for (const Company& c : store_.companies())
        if (c.canWorkshop || c.isTestbed())
            listed.push_back(&c);

    // Rows are reused only for the same ids in the same order, so going from a, b to b, a rebuilds
    // them. Reuse keeps the focus and a press in progress, which new widgets would lose.
    bool same = listed.size() == rows_.size();
    for (std::size_t i = 0; same && i < listed.size(); ++i)
        same = rows_[i]->company().id == listed[i]->id;
    if (same) {
        for (std::size_t i = 0; i < listed.size(); ++i)
            rows_[i]->setCompany(*listed[i]);
        return;
    }
    // Deleting a widget also takes it out of its layout, so the new rows do not land below
    // leftovers of the old ones.
    for (QWidget* w : rows_)
        delete w;
    for (QWidget* w : dividers_)
        delete w;
    // The vectors still hold pointers to the deleted widgets and must be emptied before they are
    // filled again.
    rows_.clear();
    dividers_.clear();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Lines go between rows only, so three rows get two and a single row none.
        if (i > 0) {
            // 62 is the row's left margin of 16, the monogram's 34 and the spacing of 12, so the
            // line starts level with the company names.
            auto* line = new Divider(62);
            cardColumn_->addWidget(line);
            dividers_.push_back(line);
        }
        auto* row = new WorkshopRow(store_, *listed[i]);
        cardColumn_->addWidget(row);
        rows_.push_back(row);
    }
}
