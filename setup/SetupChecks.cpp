/*
 * Shows the results of the computer's checks as rows in a card and starts the remedy that a row's
 * button names. `setChecks` takes a new list and `rebuild` makes all rows anew; `place` then
 * positions the card and the link by hand, as neither is in a layout of this widget. A click
 * carries the row's fix word through `fix` to the static `run`. The widget does not read the
 * checks itself: `recheck_` asks for that, and the answer has to come back through `setChecks`.
 */
#include "SetupChecks.h"

#include "Capsule6.h"
#include "CardStyle.h"
#include "CodingAgentApps.h"
#include "DesktopApps.h"
#include "DesktopOpener.h"
#include "DevToolsInstaller.h"
#include "Engine.h"
#include "Ink.h"
#include "LookFont.h"
#include "SchemeHandlers.h"
#include "TextLink.h"
#include "ProgressSpinner.h"
#include "SetupText.h"
#include "SymbolView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

constexpr int cardWidth = 440;
constexpr int rowHeight = 40;

const QString devtoolsFix = QStringLiteral("devtools");
const QString nodeFix = QStringLiteral("node");
const QString claudeFix = QStringLiteral("claude");
const QString signinFix = QStringLiteral("signin");

// A hairline between two rows of the card.
class RowDivider : public QWidget {
public:
    RowDivider()
    {
        setFixedHeight(1);
        // The colour is looked up while painting, so a repaint is all a change of appearance
        // needs.
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Ink::blockLine.color()); }
};

void openPage(const QUrl& page)
{
    DesktopOpener::current().open(page, DesktopOpener::webSchemes());
}

// The coding agent's application, found as the desktop's handler of its links; its download page
// where it is not installed.
void openAgentApp()
{
    // The download page opens in two cases: no application handles the scheme, or the one found
    // does not launch.
    if (const std::optional<QString> app = SchemeHandlers::current().handlerFor(CodingAgentApps::claudeScheme())) {
        if (DesktopApps::current().launch(*app, {}))
            return;
    }
    openPage(SetupChecks::agentDownloadPage());
}

// Lets the engine install Node and opens the download page when that throws. The checks are asked
// for again in both cases. The task may end after the widget that started it is gone, so it works
// only with its own copy of `recheck`, which has to cope with that itself.
QCoro::Task<> installNode(std::function<void()> recheck)
{
    bool ran = true;
    try {
        const QStringList words{QStringLiteral("install-node")};
        co_await Engine::run(words);
    } catch (const std::exception&) {
        ran = false;
    }
    if (!ran)
        openPage(SetupChecks::nodeDownloadPage());
    if (recheck)
        recheck();
}

}

SetupChecks::SetupChecks(std::function<void()> recheck, QWidget* parent)
    : QWidget(parent), recheck_(std::move(recheck)), card_(new CardStyle), rows_(new QVBoxLayout(card_)),
      again_(new TextLink(QStringLiteral("Check Again"), 12))
{
    card_->setParent(this);
    again_->setParent(this);
    const QMargins shadow = card_->contentsMargins();
    // The shadow's margins are added so that the card's shape, without them, is exactly 440 wide.
    card_->setFixedWidth(cardWidth + shadow.left() + shadow.right());
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(again_, &QAbstractButton::clicked, this, [this] {
        if (recheck_)
            recheck_();
    });
    // Builds the waiting card for the still empty list and sets `built_`, so a later `setChecks`
    // with an empty list changes nothing.
    rebuild();
}

QMargins SetupChecks::cardReach()
{
    // A throwaway card is asked for its margins, so callers can lay out around the shadow before
    // they have a SetupChecks.
    return CardStyle().contentsMargins();
}

QSize SetupChecks::sizeHint() const
{
    const QMargins r = card_->contentsMargins();
    // The link overlaps the lower shadow, so the height is the larger of two bottoms. With a card
    // hint of 100, margins of 10 above and below and a link 20 high, the shape is 80 and the link
    // ends at 10 + 80 + 8 + 20 = 118, which wins over 100.
    const int shape = card_->sizeHint().height() - r.top() - r.bottom();
    const int linkBottom = r.top() + shape + 8 + again_->sizeHint().height();
    return {card_->width(), std::max(card_->sizeHint().height(), linkBottom)};
}

void SetupChecks::resizeEvent(QResizeEvent*)
{
    place();
}

// The card with its shadow from the top left; the link 8 points under the card's shape, drawn over
// the shadow, its text in line with the card's edge.
void SetupChecks::place()
{
    const QMargins r = card_->contentsMargins();
    const int height = card_->sizeHint().height();
    card_->setGeometry(0, 0, card_->width(), height);
    const QSize link = again_->sizeHint();
    // The 3 points taken off both ways line up the link's text, rather than its box, with the
    // card's shape.
    again_->setGeometry(r.left() - 3, height - r.bottom() + 8 - 3, link.width(), link.height());
    again_->raise();
}

void SetupChecks::setChecks(const std::vector<SetupCheck>& checks)
{
    // An equal list keeps the rows as they are, so a caller may pass the checks on every redraw
    // without buttons being replaced under the pointer.
    if (built_ && checks == checks_)
        return;
    checks_ = checks;
    rebuild();
}

void SetupChecks::rebuild()
{
    built_ = true;
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (checks_.empty()) {
        auto* waiting = new QWidget;
        auto* line = new QHBoxLayout(waiting);
        line->setContentsMargins(14, 12, 14, 12);
        line->addWidget(new ProgressSpinner(16), 0, Qt::AlignCenter);
        rows_->addWidget(waiting);
        waiting->show();
        updateGeometry();
        place();
        return;
    }
    bool first = true;
    for (const SetupCheck& check : checks_) {
        // The divider goes before each row but the first, so three checks get two dividers.
        if (!first)
            rows_->addWidget(new RowDivider);
        first = false;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("check:") + check.id);
        row->setFixedHeight(rowHeight);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 0, 14, 0);
        line->setSpacing(8);
        auto* mark = check.ok
            ? new SymbolView(QStringLiteral("checkmark.circle.fill"), 13, Weight::regular, SystemInk::green)
            : new SymbolView(QStringLiteral("circle"), 13, Weight::regular, Ink::secondary);
        line->addWidget(mark, 0, Qt::AlignVCenter);
        line->addWidget(new SetupText(check.label, 13, Weight::regular, Ink::primary), 0, Qt::AlignVCenter);
        line->addStretch(1);
        if (check.fix) {
            auto* button = new Capsule6(buttonTitle(*check.fix), Capsule6::Kind::solid(), 24);
            // `fixButton` finds the button by this name, so the two prefixes have to stay the
            // same.
            button->setObjectName(QStringLiteral("fix:") + check.id);
            button->setFont(lookFont(12, Weight::medium));
            // The click handler keeps its own copy of the word, since `check` refers into
            // `checks_`, which the next `setChecks` overwrites.
            const QString word = *check.fix;
            connect(button, &QAbstractButton::clicked, this, [this, word] { fix(word); });
            line->addWidget(button, 0, Qt::AlignVCenter);
        } else {
            auto* detail = new SetupText(check.detail, 12, Weight::regular, Ink::secondary);
            detail->setObjectName(QStringLiteral("detail:") + check.id);
            line->addWidget(detail, 0, Qt::AlignVCenter);
        }
        rows_->addWidget(row);
        // At once, not on the next turn of the event loop, so the card never shows half a list.
        row->show();
    }
    updateGeometry();
    place();
}

void SetupChecks::fix(const QString& word)
{
    run(word, recheck_);
}

QString SetupChecks::buttonTitle(const QString& fix)
{
    if (fix == devtoolsFix)
        return QStringLiteral("Install…");
    if (fix == nodeFix)
        return QStringLiteral("Install");
    if (fix == claudeFix)
        return QStringLiteral("Get Claude…");
    if (fix == signinFix)
        return QStringLiteral("Sign In…");
    // A word not known here still gets a button with this general title; `run` treats it like
    // "signin" and opens the agent's application.
    return QStringLiteral("Fix…");
}

void SetupChecks::run(const QString& fix, std::function<void()> recheck)
{
    if (fix == devtoolsFix) {
        // The installer tells of its own failures; one that cannot be asked is ignored.
        DevToolsInstaller::current().install();
        return;
    }
    if (fix == nodeFix) {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
        // without being held.
        installNode(std::move(recheck));
        return;
    }
    if (fix == claudeFix) {
        openPage(agentDownloadPage());
        return;
    }
    openAgentApp();
}

QUrl SetupChecks::nodeDownloadPage()
{
    return QUrl(QStringLiteral("https://nodejs.org/en/download"));
}

QUrl SetupChecks::agentDownloadPage()
{
    return QUrl(QStringLiteral("https://claude.ai/download"));
}

QAbstractButton* SetupChecks::fixButton(const QString& checkId) const
{
    return card_->findChild<QAbstractButton*>(QStringLiteral("fix:") + checkId);
}

QAbstractButton* SetupChecks::checkAgainButton() const
{
    return again_;
}
