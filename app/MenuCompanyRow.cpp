/*
 * Shows one company in either of two forms stacked in the same place: a plain one with a trailing
 * control, or one button as wide as the row. Both are built once, and refresh() picks between them
 * from the store's presence for the company, fills the label of the chosen form and sets which
 * control shows. The row keeps its own copy of the company, so setCompany() has to be called when
 * the record changes. Presses go to the store or to the callback; nothing here changes the look
 * directly in answer to a click.
 */
#include "MenuCompanyRow.h"

#include "CompanyColors.h"
#include "Ink.h"
#include "InkLabel.h"
#include "LeanButton.h"
#include "LookFont.h"
#include "PanelRow.h"
#include "PointView.h"
#include "PresenceLooks.h"
#include "ProgressSpinner.h"
#include "StateWord.h"
#include "Store.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr double pointSide = 28;
// The same 40 as MenuBarView::rowHeight, which the list is laid out with; the two have to change
// together.
constexpr int rowHeight = 40;

} // namespace

// The point, then the name over the state word, then at least 8 points of room.
class MenuCompanyRow::Label : public QWidget {
public:
    explicit Label(QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        point_ = new PointView(PointState::stopped(), QColor(), pointSide, false, 0, 0, this);
        line->addWidget(point_, 0, Qt::AlignVCenter);
        auto* words = new QVBoxLayout;
        words->setContentsMargins(0, 0, 0, 0);
        words->setSpacing(1);
        name_ = new InkLabel(QString(), lookFont(13), Ink::primary, this);
        word_ = new StateWord(11.5, this);
        words->addWidget(name_);
        words->addWidget(word_, 0, Qt::AlignLeft);
        line->addLayout(words, 1);
        line->addSpacing(8);
    }

    // Sets every part that depends on the company or its presence, since one label is refilled for
    // different companies and would otherwise keep traces of the one before.
    void set(const Company& company, const Presence& presence)
    {
        const WordLook look = wordLook(presence);
        point_->setState(presence.point);
        point_->setAccent(accent(company));
        point_->setChange(presence.change);
        name_->setText(company.name);
        name_->setTextFont(lookFont(13, nameWeight(look)));
        word_->setLook(look);
    }

    // Open to the enclosing row, which reads the shown name and word back from them.
    InkLabel* name_;
    StateWord* word_;

private:
    PointView* point_;
};

MenuCompanyRow::MenuCompanyRow(Store& store, const Company& company, Show show, QWidget* parent)
    : QWidget(parent), store_(store), company_(company), show_(std::move(show))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The plain form: the label, and one control at the trailing edge.
    plain_ = new QWidget(this);
    auto* line = new QHBoxLayout(plain_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    plainLabel_ = new Label(plain_);
    plainLabel_->setContentsMargins(10, 0, 10, 0);
    plainLabel_->setMinimumHeight(rowHeight);
    line->addWidget(plainLabel_, 1);
    spinner_ = new ProgressSpinner(16, plain_);
    stop_ = new LeanButton(LeanButton::Kind::small, QStringLiteral("Stop"), plain_);
    start_ = new LeanButton(LeanButton::Kind::small, QStringLiteral("Start"), plain_);
    line->addWidget(spinner_, 0, Qt::AlignVCenter);
    line->addWidget(stop_, 0, Qt::AlignVCenter);
    line->addWidget(start_, 0, Qt::AlignVCenter);
    stack->addWidget(plain_);

    // The form of a company that needs the user: the whole row opens the main window on it.
    buttonLabel_ = new Label;
    button_ = new PanelRow(buttonLabel_, rowHeight, this);
    stack->addWidget(button_);

    connect(stop_, &QAbstractButton::clicked, this, [this] {
        // The panel's plain stop, not the press-and-hold one of the point.
        store_.stop(company_);
    });
    connect(start_, &QAbstractButton::clicked, this, [this] { store_.startPressed(company_); });
    connect(button_, &QAbstractButton::clicked, this, [this] {
        // The callback and the id are copied first: showing the company changes the store and
        // hides the panel, and the call must not lean on this row's members meanwhile.
        const Show show = show_;
        const QString id = company_.id;
        if (show)
            show(id);
    });
    refresh();
}

void MenuCompanyRow::setCompany(const Company& company)
{
    company_ = company;
    refresh();
}

void MenuCompanyRow::refresh()
{
    const Presence presence = store_.presence(company_);
    // Only the plain tone gets the form with a control; any other tone makes the whole row a
    // button. Just the label of the form in use is filled, so the other may hold old text while
    // hidden.
    const bool plain = presence.tone() == Presence::Tone::plain;
    plain_->setVisible(plain);
    button_->setVisible(!plain);
    (plain ? plainLabel_ : buttonLabel_)->set(company_, presence);

    const bool busy = store_.busy.contains(company_.id);
    // At most one control shows, in the order spinner, Stop, Start. A company that is busy with
    // holdStops set gets only the spinner; one with both holdStops and clickStarts set, and not
    // busy, gets only Stop.
    const bool stops = !busy && presence.holdStops;
    const bool starts = !busy && !stops && presence.clickStarts;
    spinner_->setVisible(plain && busy);
    stop_->setVisible(plain && stops);
    start_->setVisible(plain && starts);
    // The spinner keeps 10 points to the edge, the buttons 6.
    auto* line = static_cast<QHBoxLayout*>(plain_->layout());
    // With no control the margin is 0, as the label already keeps 10 points of its own at that
    // side.
    line->setContentsMargins(0, 0, busy ? 10 : (stops || starts) ? 6 : 0, 0);
    stop_->setAccessibleName(QStringLiteral("Stop ") + company_.name);
    start_->setAccessibleName(QStringLiteral("Start ") + company_.name);
    button_->setAccessibleName(company_.name);
    setAccessibleName(company_.name);
}

PanelRow* MenuCompanyRow::rowButton() const
{
    // Like the getters below, this asks isHidden() and not isVisible(), so it answers for the
    // row's state even while the panel is closed.
    return button_->isHidden() ? nullptr : button_;
}

LeanButton* MenuCompanyRow::stopButton() const
{
    return plain_->isHidden() || stop_->isHidden() ? nullptr : stop_;
}

LeanButton* MenuCompanyRow::startButton() const
{
    return plain_->isHidden() || start_->isHidden() ? nullptr : start_;
}

ProgressSpinner* MenuCompanyRow::spinner() const
{
    return plain_->isHidden() || spinner_->isHidden() ? nullptr : spinner_;
}

QString MenuCompanyRow::shownName() const
{
    // Reads the label that refresh() filled last, chosen by the same form that is showing.
    return (plain_->isHidden() ? buttonLabel_ : plainLabel_)->name_->text();
}

QString MenuCompanyRow::shownWord() const
{
    return (plain_->isHidden() ? buttonLabel_ : plainLabel_)->word_->shownWord();
}
