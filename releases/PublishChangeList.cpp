/*
 * Filters the change groups of a side by a search and shows them as rows that open to their file
 * names. A new side, a changed search and a toggled row all lead to rebuild, which makes every row
 * anew from side_, open_ and the search text. While it does so, rebuild and groupRow append each
 * shown text to lines_, so shownLines reports the list in its order on screen. A change of ink
 * needs no rebuild from here: the grounds, the dividers and the search field follow it themselves.
 */
#include "PublishChangeList.h"

#include "Ink.h"
#include "LookFont.h"
#include "Said.h"
#include "SheetCard.h"
#include "SheetText.h"
#include "SymbolView.h"
#include "Symbols.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int listHeight = 140;

// Spaces and tabs off both ends; line breaks stay.
QString trimBlanks(const QString& text)
{
    // The second loop stops at begin, so a text of blanks alone gives an empty string. For " a b"
    // and a tab, five characters, begin ends at 1 and end at 4, and mid(1, 3) gives "a b" with its
    // inner blank kept.
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// A rounded ground behind a child: the raised fill, or a hairline border.
class RoundGround : public QWidget {
public:
    RoundGround(qreal radius, bool filled, QWidget* parent) : QWidget(parent), radius_(radius), filled_(filled)
    {
        // Colours are read while painting, so a repaint is enough when the ink changes.
        // QWidget::update has several overloads, and qOverload<> picks the one without arguments.
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        if (filled_) {
            shape.addRoundedRect(QRectF(rect()), radius_, radius_);
            p.fillPath(shape, Ink::raised.color());
        } else {
            // Half the pen's width of inset keeps the line from being cut at the widget's edge; a
            // radius of 12 becomes 11.5.
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
            p.setPen(QPen(Ink::blockLine.color(), 1));
            p.drawPath(shape);
        }
    }

private:
    qreal radius_;
    bool filled_;
};

// A full-width hairline between two rows.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Ink::blockLine.color()); }
};

QString kindLabel(const ChangeGroup& group)
{
    // An empty code decides before the kind is looked at. For the rest, a kind other than "new"
    // reads as changed.
    if (group.code.isEmpty())
        return QStringLiteral("Outside the processes");
    return group.kind == QLatin1String("new") ? QStringLiteral("New process") : QStringLiteral("Changed process");
}

// The press area of one group: the chevron, the name over the kind, the count.
class GroupButton : public QAbstractButton {
public:
    // The children draw the row's content, while the button supplies the press, the focus and the
    // focus ring. The open state is fixed here, as a toggle leads to new buttons instead of
    // changing this one.
    GroupButton(const ChangeGroup& group, bool open, QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 9, 14, 9);
        row->setSpacing(14);
        // Turned a quarter while open.
        auto* chevron = new SymbolView(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 11,
                                       Weight::semibold, Ink::secondary, this);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
        auto* names = new QVBoxLayout;
        names->setSpacing(3);
        names->setContentsMargins(0, 0, 0, 0);
        auto* name = new SheetLine(group.name, lookFont(14.5, Weight::medium), Ink::primary);
        // The name expands and the count keeps its own width, which holds the count at the right
        // edge.
        name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        names->addWidget(name);
        names->addWidget(new SheetLine(kindLabel(group), lookFont(12.5), Ink::secondary));
        row->addLayout(names, 1);
        auto* count = new SheetLine(Said::count(group.files.count, QStringLiteral("file")), lookFont(13), Ink::secondary);
        count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(count, 0, Qt::AlignVCenter);
        // Presses pass through the children, so one on the name or the chevron reaches the button.
        // The loop must follow addLayout: the two lines in names get this button as their parent
        // only when their layout joins the row, and findChildren would miss them before that.
        for (QWidget* w : findChildren<QWidget*>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The ring is for the keyboard: with the Tab focus policy a mouse press does not give the
        // button the focus.
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Ink::link.color(), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }
};

} // namespace

PublishChangeList::PublishChangeList(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(8);

    auto* search = new RoundGround(10, true, this);
    search->setFixedHeight(34);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(14, 0, 14, 0);
    searchRow->setSpacing(10);
    searchRow->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 14.5, Weight::regular, Ink::secondary, search),
                         0, Qt::AlignVCenter);
    field_ = new QLineEdit(search);
    field_->setFrame(false);
    field_->setFont(lookFont(14.5));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A palette holds fixed colours, so this runs once now and again at each change of ink. The
    // transparent base lets the raised ground show through. With field_ as the context of the
    // connection, the calls end when the field goes.
    const auto paintField = [this] {
        QPalette p = field_->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Text, Ink::primary.color());
        p.setColor(QPalette::PlaceholderText, Ink::tertiary.color());
        field_->setPalette(p);
    };
    paintField();
    connect(Ink::signal(), &InkSignal::changed, field_, paintField);
    searchRow->addWidget(field_, 1);
    column->addWidget(search);

    auto* listGround = new RoundGround(12, false, this);
    auto* listLayout = new QVBoxLayout(listGround);
    // One unit on each side keeps the rows off the hairline that listGround paints. rebuild counts
    // on these margins in its width and height.
    listLayout->setContentsMargins(1, 1, 1, 1);
    scroll_ = new QScrollArea(listGround);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    listLayout->addWidget(scroll_);
    column->addWidget(listGround);

    // textChanged also fires for text set by code, so setSearch rebuilds the list just as typing
    // does.
    connect(field_, &QLineEdit::textChanged, this, &PublishChangeList::rebuild);
    // rebuild uses field_ and scroll_, so the first call has to wait until both exist.
    rebuild();
}

std::vector<ChangeGroup> PublishChangeList::groups(const std::optional<ChangeSide>& side, const QString& search)
{
    // No side and a side without groups both give an empty list, for which rebuild shows a line of
    // text instead of rows.
    if (!side || !side->groups)
        return {};
    // Groups are matched against the trimmed search, but open rows against the search as typed. A
    // search of one blank therefore keeps every group, while an open row lists only the names with
    // a blank in them.
    const QString query = trimBlanks(search).toLower();
    std::vector<ChangeGroup> kept;
    for (const ChangeGroup& group : *side->groups) {
        bool keep = query.isEmpty() || group.name.toLower().contains(query);
        // A group stays for its own name or for one of its file names; keep is part of the
        // condition, so the loop ends at the first match.
        for (qsizetype i = 0; !keep && i < qsizetype(group.files.names.size()); ++i)
            keep = group.files.names[i].toLower().contains(query);
        if (keep)
            kept.push_back(group);
    }
    return kept;
}

std::vector<QString> PublishChangeList::shownNames(const ChangeGroup& group, const QString& search)
{
    if (search.isEmpty())
        return group.files.names;
    // A group kept for its own name can end up with no names here: the search "pay" keeps a group
    // "Payroll" whose files are all called otherwise, and its open row then lists nothing.
    const QString query = search.toLower();
    std::vector<QString> shown;
    for (const QString& name : group.files.names)
        if (name.toLower().contains(query))
            shown.push_back(name);
    return shown;
}

void PublishChangeList::setSide(const std::optional<ChangeSide>& side)
{
    // An equal side leaves the rows as they are, so the owner can pass the side at every refresh
    // without a rebuild.
    if (Records::same(side, side_))
        return;
    side_ = side;
    rebuild();
}

QString PublishChangeList::search() const
{
    return field_->text();
}

void PublishChangeList::setSearch(const QString& search)
{
    field_->setText(search);
}

void PublishChangeList::toggle(const QString& code)
{
    // erase returns 1 when the row was open, which closes it, and 0 when it was not, which leads
    // to the insert. A code stays in the set while its group is filtered out, so the row comes
    // back open.
    if (!open_.erase(code))
        open_.insert(code);
    rebuild();
}

QStringList PublishChangeList::shownLines() const
{
    return lines_;
}

QWidget* PublishChangeList::groupRow(const ChangeGroup& group, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The open state belongs to the code, so groups that share a code open and close together.
    const bool open = open_.count(group.code) > 0;
    auto* button = new GroupButton(group, open, row);
    // The press needs its own copy of the code, because group refers to an element of a vector
    // that is local to rebuild and gone by then.
    const QString code = group.code;
    // The row is made anew by the press; it goes once the press is over.
    connect(button, &QAbstractButton::clicked, this, [this, code] { QTimer::singleShot(0, this, [this, code] { toggle(code); }); });
    column->addWidget(button);
    // The number comes from files.count, not from the list of names, since a group can have a
    // count without names.
    lines_ << group.name + QStringLiteral(" · ") + kindLabel(group) + QStringLiteral(" · ")
                  + Said::count(group.files.count, QStringLiteral("file"));
    if (!open)
        return row;

    auto* files = new QWidget(row);
    auto* names = new QVBoxLayout(files);
    names->setContentsMargins(42, 0, 14, 10);
    names->setSpacing(3);
    const std::vector<QString> shown = shownNames(group, search());
    // The limit bounds how many widgets one row creates. With 230 matching names, 200 are listed
    // and the line after them reads "and 30 more".
    for (int i = 0; i < std::min<int>(int(shown.size()), shownNameCount); ++i) {
        names->addWidget(new SheetLine(shown[i], lookMonoFont(12), Ink::secondary, Qt::ElideMiddle));
        lines_ << shown[i];
    }
    if (int(shown.size()) > shownNameCount) {
        const QString more = QStringLiteral("and %1 more").arg(int(shown.size()) - shownNameCount);
        names->addWidget(new SheetLine(more, lookFont(12), Ink::tertiary));
        lines_ << more;
    }
    // This tests the unfiltered names, so the line appears for a group that came without names and
    // not for one whose names the search leaves out.
    if (group.files.names.empty()) {
        const QString only = tr("The engine gave the count only.");
        names->addWidget(new SheetLine(only, lookFont(12), Ink::tertiary));
        lines_ << only;
    }
    column->addWidget(files);
    return row;
}

void PublishChangeList::rebuild()
{
    // The placeholder counts the files of the whole side, not those the search keeps; no side
    // counts as 0.
    const qint64 count = side_ ? side_->files.count : 0;
    field_->setPlaceholderText(QStringLiteral("Search ") + Said::locale().toString(count) + QStringLiteral(" files"));

    // groupRow appends to lines_, so it is emptied before the first row is made.
    lines_.clear();
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::vector<ChangeGroup> kept = groups(side_, search());
    bool first = true;
    for (const ChangeGroup& group : kept) {
        if (!first) {
            column->addWidget(new Divider(inner));
        }
        first = false;
        column->addWidget(groupRow(group, inner));
    }
    if (kept.empty()) {
        auto* none = new SheetText(tr("No process matches."), lookFont(13.5), Ink::secondary, inner);
        none->setContentsMargins(14, 14, 14, 14);
        column->addWidget(none);
        lines_ << none->text();
    }
    column->addStretch(1);

    // The position is read before the old content is taken out, because the bar follows the
    // content, and is put back once the new content and height are set.
    const int at = scroll_->verticalScrollBar()->value();
    // takeWidget gives ownership back, so the old content must be deleted here. deleteLater waits
    // for the event loop, so an event still being handled does not meet a deleted row.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    scroll_->setWidget(inner);
    // QScrollArea::setWidget turns the background fill on, so it has to be switched off again
    // after that call.
    inner->setAutoFillBackground(false);
    // The width is calculated, not measured, as the first call comes before any layout has
    // happened. The last 2 are the side margins of listLayout.
    const int inside = SheetCard::sheetWidth - 2 * 26 - 2;
    // Wrapped text makes the height depend on the width, hence the two ways to ask for it; the
    // added 2 are the top and bottom margins. Content 90 high gives a ground of 92, while 300
    // gives 302, which the next line cuts to 140 and leaves to scrolling.
    const int wanted = (column->hasHeightForWidth() ? column->totalHeightForWidth(inside) : column->sizeHint().height()) + 2;
    scroll_->parentWidget()->setFixedHeight(std::min(wanted, listHeight));
    scroll_->verticalScrollBar()->setValue(at);
}
