#include "CompanyStage.h"

#include "CompanyColors.h"
#include "FadingText.h"
#include "Footer.h"
#include "Ink.h"
#include "LauncherViewState.h"
#include "LeanButton.h"
#include "LinkButton.h"
#include "LookFont.h"
#include "PointSwitch.h"
#include "PresenceLooks.h"
#include "Store.h"

#include <QLabel>
#include <QPointer>
#include <QShortcut>

#include <algorithm>

namespace {

constexpr int top = 72;
constexpr int pointSide = 360;
// The word sits this far up into the point's square.
constexpr int wordRise = 14;
constexpr int lineGap = 5;
constexpr int lineSide = 36;
constexpr int rowGap = 18;
constexpr int rowHeight = 36;
constexpr int rowSpacing = 8;
constexpr int linkGap = 14;
constexpr int noteGap = 12;

const QString hintText = QStringLiteral("Hold to cancel");
const QString noteWords = QStringLiteral("Handed to your coding agent with the log.");

// A hand-off to the coding agent that marks the window's note when it went through.
QCoro::Task<> handOver(Store* store, QPointer<LauncherViewState> view, Company company)
{
    const QString id = company.id;
    const bool handed = co_await store->handToAgent(std::move(company));
    if (handed && view)
        view->setHandedToAgent(id);
}

bool connectProblemFresh(const Store& store, const QString& id)
{
    const ConnectProblem* problem = store.connectProblems.entry(id);
    return problem && problem->fresh;
}

QCoro::Task<> nothing()
{
    co_return;
}

void paint(QLabel* label, InkPair ink)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink.color());
    label->setPalette(palette);
}

// The button row's actions in their fixed order, as far as the presence offers them.
std::vector<PresenceAction> rowActions(const Presence& presence)
{
    static const PresenceAction order[] = {PresenceAction::open, PresenceAction::connect,
        PresenceAction::connectAgain, PresenceAction::openBrowser, PresenceAction::getLive,
        PresenceAction::tryAgain, PresenceAction::getHelp, PresenceAction::showLog};
    std::vector<PresenceAction> out;
    for (PresenceAction action : order)
        if (presence.has(action))
            out.push_back(action);
    return out;
}

} // namespace

CompanyStage::CompanyStage(Store& store, LauncherViewState& view, OpenWindow openWindow, QWidget* parent)
    : CompanyStage(store, view, std::move(openWindow), std::make_shared<PointSwitchSystemClock>(), parent)
{
}

CompanyStage::CompanyStage(Store& store, LauncherViewState& view, OpenWindow openWindow,
                           std::shared_ptr<PointSwitchClock> clock, QWidget* parent)
    : QWidget(parent), store_(store), view_(view), openWindow_(std::move(openWindow))
{
    build(std::move(clock));
    connect(&store_, &Store::changed, this, &CompanyStage::refresh);
    connect(&view_, &LauncherViewState::changed, this, &CompanyStage::refresh);
    connect(Ink::signal(), &InkSignal::changed, this, &CompanyStage::refresh);
    refresh();
}

CompanyStage::~CompanyStage() = default;

void CompanyStage::build(std::shared_ptr<PointSwitchClock> clock)
{
    // The point starts with what it shows, so its first state is drawn as long established,
    // not as a fresh start or a press from a stopped placeholder.
    QColor firstAccent = hexColor(0x2A40D6);
    QString firstName;
    if (const Company* current = store_.current()) {
        company_ = *current;
        presence_ = store_.presence(*current);
        firstAccent = accent(*current);
        firstName = current->name;
    }
    point_ = new PointSwitch(switchPresence(presence_), firstAccent, firstName, pointSide, false,
        [this] {
            if (company_)
                click(*company_, presence_);
        },
        [this]() -> QCoro::Task<> {
            if (!company_)
                return nothing();
            return holdDone(&store_, *company_, presence_);
        },
        [this] {
            if (company_)
                nudgeCancel(*company_);
        },
        std::move(clock), this);

    word_ = new FadingText(1, this);
    word_->setInk(Ink::primary);

    line_ = new FadingText(3, this);
    line_->setInk(Ink::secondary);
    connect(line_, &FadingText::clicked, this, &CompanyStage::lineTapped);

    fresh_ = new LinkButton(QStringLiteral("Start a new request"), this);
    connect(fresh_, &QAbstractButton::clicked, this, [this] {
        if (company_)
            connectCompany(*company_, true);
    });

    back_ = new LinkButton(QStringLiteral("Back to the released version"), this);
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (company_)
            store_.backToReleased(*company_);
    });

    note_ = new QLabel(noteWords, this);
    note_->setFont(lookFont(12));
    note_->setAlignment(Qt::AlignHCenter);

    footer_ = new Footer(store_, view_, this);
}

void CompanyStage::refresh()
{
    const Company* current = store_.current();
    if (!current) {
        company_.reset();
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            child->hide();
        footer_->setCompany(std::nullopt, std::nullopt);
        return;
    }
    stage(*current);
}

void CompanyStage::stage(const Company& company)
{
    company_ = company;
    presence_ = store_.presence(company);
    const Presence& presence = presence_;

    point_->setPresence(switchPresence(presence));
    point_->setAccent(accent(company));
    point_->setName(company.name);
    point_->show();

    word_->setText(presence.word, lookFont(26, Weight::bold));
    word_->show();
    line(presence);
    actions(company, presence);
    freshRequest(company, presence);

    back_->setVisible(presence.change);
    back_->setEnabled(!store_.tryActivities.contains(company.id));

    note_->setVisible(view_.handedToAgent() == company.id && presence.tone() == Presence::Tone::failed);
    paint(note_, Ink::tertiary);

    footer_->setCompany(company, presence);
    footer_->show();
    layoutStage();
}

void CompanyStage::line(const Presence& presence)
{
    const std::optional<QString>& hint = view_.hint();
    QString text = hint ? *hint : presence.line;
    // An empty line keeps the height of one line of text.
    if (text.isEmpty())
        text = QStringLiteral(" ");
    const bool address = presence.lineIsAddress && !hint;
    line_->setText(text, address ? lookMonoFont(13.5) : lookFont(13.5));
    line_->setCursor(presence.lineIsAddress ? Qt::PointingHandCursor : Qt::ArrowCursor);
    line_->show();
}

void CompanyStage::lineTapped()
{
    if (!presence_.lineIsAddress)
        return;
    if (const Company* current = store_.current())
        store_.open(*current, QStringLiteral("studio"));
}

QAbstractButton* CompanyStage::addAction(QAbstractButton* button, std::function<void(const Company&)> act)
{
    connect(button, &QAbstractButton::clicked, this, [this, act = std::move(act)] {
        if (company_)
            act(*company_);
    });
    buttons_.push_back(button);
    return button;
}

void CompanyStage::actions(const Company& company, const Presence& presence)
{
    const std::vector<PresenceAction> wanted = rowActions(presence);
    if (wanted != built_) {
        // A press may still be on its way out of an old button.
        for (QAbstractButton* button : buttons_) {
            button->hide();
            button->deleteLater();
        }
        buttons_.clear();
        built_ = wanted;
        Store* store = &store_;
        const auto primary = [this](const QString& title) {
            return new LeanButton(LeanButton::Kind::primary, title, this);
        };
        const auto round = [this](const QString& symbol, const QString& title) {
            auto* button = new LeanButton(LeanButton::Kind::round, QString(), this);
            button->setSymbol(symbol);
            button->setToolTip(title);
            button->setAccessibleName(title);
            return button;
        };
        for (PresenceAction action : wanted) {
            switch (action) {
            case PresenceAction::open: {
                addAction(round(QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Coding agent")),
                    [store](const Company& c) { store->openAgent(c); });
                QAbstractButton* open = addAction(primary(QStringLiteral("Open")),
                    [store](const Company& c) { store->open(c, QStringLiteral("studio")); });
                // The window's default action while the row offers it.
                for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
                    auto* shortcut = new QShortcut(QKeySequence(key), open, nullptr, nullptr, Qt::WindowShortcut);
                    connect(shortcut, &QShortcut::activated, open, &QAbstractButton::click);
                }
                addAction(round(QStringLiteral("folder"), QStringLiteral("Folder")),
                    [store](const Company& c) { store->open(c, QStringLiteral("folder")); });
                break;
            }
            case PresenceAction::connect:
                addAction(primary(QStringLiteral("Connect this computer")),
                    [this](const Company& c) { connectCompany(c, false); });
                break;
            case PresenceAction::connectAgain:
                addAction(primary(QStringLiteral("Connect again")), [this](const Company& c) { connectCompany(c, false); });
                break;
            case PresenceAction::openBrowser:
                addAction(primary(QStringLiteral("Open in browser")), [this](const Company& c) { connectCompany(c, false); });
                break;
            case PresenceAction::getLive:
                addAction(primary(QStringLiteral("Get Live's state")),
                    [this](const Company&) { view_.setSheet(PageSheet::getLive()); });
                break;
            case PresenceAction::tryAgain:
                addAction(primary(QStringLiteral("Try again")), [this, store](const Company& c) {
                    if (presence_.retriesConnect)
                        connectCompany(c, connectProblemFresh(*store, c.id));
                    else
                        store->startPressed(c);
                });
                break;
            case PresenceAction::getHelp:
                addAction(new LeanButton(LeanButton::Kind::secondary, QStringLiteral("Get help"), this),
                    [this, store](const Company& c) { handOver(store, QPointer<LauncherViewState>(&view_), c); });
                break;
            case PresenceAction::showLog:
                addAction(new LeanButton(LeanButton::Kind::secondary, QStringLiteral("Show log"), this),
                    [this, store](const Company& c) {
                        store->workbench = WorkbenchPage::log(c.id);
                        if (openWindow_)
                            openWindow_(QStringLiteral("workbench"));
                    });
                break;
            default:
                break;
            }
        }
    }
    const bool busy = store_.busy.contains(company.id);
    for (std::size_t i = 0, b = 0; i < built_.size(); ++i) {
        const std::size_t count = built_[i] == PresenceAction::open ? 3 : 1;
        if (built_[i] == PresenceAction::tryAgain)
            buttons_[b]->setEnabled(!busy && (presence.retriesConnect || presence.live != LiveWord::updating));
        b += count;
    }
    for (QAbstractButton* button : buttons_)
        button->show();
}

void CompanyStage::freshRequest(const Company&, const Presence& presence)
{
    if (!presence.has(PresenceAction::freshRequest)) {
        fresh_->hide();
        return;
    }
    fresh_->setText(presence.stopsFirst ? QStringLiteral("Stop and start a new request")
                                        : QStringLiteral("Start a new request"));
    fresh_->updateGeometry();
    fresh_->show();
}

void CompanyStage::connectCompany(const Company& company, bool fresh)
{
    store_.connect(company, fresh);
}

void CompanyStage::click(const Company& company, const Presence& presence)
{
    // A click on a company whose start or stop is stuck ends that command, and does nothing else.
    if (store_.endStuckCommands(company.id))
        return;
    if (presence.clickOpensApp()) {
        store_.openByClick(company, QStringLiteral("studio"));
    } else if (presence.clickStarts) {
        store_.startPressed(company);
    } else if (!presence.clickConnects()) {
        if (presence.has(PresenceAction::getLive))
            view_.setSheet(PageSheet::getLive());
    } else {
        connectCompany(company, presence.retriesConnect && connectProblemFresh(store_, company.id));
    }
}

QCoro::Task<> CompanyStage::holdDone(Store* store, Company company, Presence presence)
{
    if (presence.holdCancels)
        co_await store->cancelStart(std::move(company));
    else if (presence.holdStops)
        co_await store->stopPressed(std::move(company));
}

void CompanyStage::nudgeCancel(const Company& company)
{
    // A second click of a double click is no nudge.
    if (store_.startJustAsked(company.id, QDateTime::currentDateTimeUtc()))
        return;
    view_.showHint(hintText, hintMs);
}

void CompanyStage::resizeEvent(QResizeEvent*)
{
    layoutStage();
}

void CompanyStage::layoutStage()
{
    const int w = width();
    const int centre = w / 2;
    point_->setGeometry(centre - pointSide / 2, top, pointSide, pointSide);

    int y = top + pointSide - wordRise;
    const int wordHeight = word_->heightForWidth(w);
    word_->setGeometry(0, y, w, wordHeight);
    y += wordHeight + lineGap;

    const int lineWidth = std::max(1, w - 2 * lineSide);
    const int lineHeight = line_->heightForWidth(lineWidth);
    line_->setGeometry(lineSide, y, lineWidth, lineHeight);
    y += lineHeight + rowGap;

    const auto placeLink = [&](LinkButton* link, int at) {
        const QSize size = link->sizeHint();
        link->setGeometry(centre - size.width() / 2, at, size.width(), size.height());
        return size.height();
    };

    const bool freshAlone = presence_.actions.size() == 1 && presence_.has(PresenceAction::freshRequest);
    if (freshAlone) {
        placeLink(fresh_, y + (rowHeight - fresh_->sizeHint().height()) / 2);
        y += rowHeight;
    } else {
        // The row centres its buttons' capsules; a primary button keeps room for its shadow.
        qreal total = 0;
        for (QAbstractButton* button : buttons_)
            total += static_cast<LeanButton*>(button)->capsuleRect().width();
        total += rowSpacing * std::max<int>(0, int(buttons_.size()) - 1);
        qreal x = centre - total / 2;
        for (QAbstractButton* button : buttons_) {
            auto* lean = static_cast<LeanButton*>(button);
            const QSize size = lean->sizeHint();
            lean->resize(size);
            const QRectF capsule = lean->capsuleRect();
            lean->move(int(std::round(x - capsule.left())),
                int(std::round(y + (rowHeight - capsule.height()) / 2 - capsule.top())));
            x += capsule.width() + rowSpacing;
        }
        y += rowHeight;
        if (!fresh_->isHidden()) {
            y += linkGap;
            y += placeLink(fresh_, y);
        }
    }
    if (!back_->isHidden()) {
        y += linkGap;
        y += placeLink(back_, y);
    }
    if (!note_->isHidden()) {
        y += noteGap;
        const int noteHeight = note_->sizeHint().height();
        note_->setGeometry(lineSide, y, lineWidth, noteHeight);
    }

    const int footerHeight = footer_->sizeHint().height();
    footer_->setGeometry(0, height() - footerHeight, w, footerHeight);
}

QString CompanyStage::wordText() const
{
    return company_ ? word_->text() : QString();
}

QString CompanyStage::lineText() const
{
    return company_ ? line_->text() : QString();
}

bool CompanyStage::lineMonospaced() const
{
    // Told by the glyphs, since some fixed-width fonts do not say they are.
    const QFontMetricsF fm(line_->textFont());
    return qFuzzyCompare(fm.horizontalAdvance(QStringLiteral("iiiii")), fm.horizontalAdvance(QStringLiteral("MMMMM")));
}

QAbstractButton* CompanyStage::actionButton(const QString& title) const
{
    for (QAbstractButton* button : buttons_)
        if (button->text() == title || button->accessibleName() == title)
            return button;
    return nullptr;
}

LinkButton* CompanyStage::freshRequestLink() const
{
    return fresh_->isHidden() ? nullptr : fresh_;
}

LinkButton* CompanyStage::backLink() const
{
    return back_->isHidden() ? nullptr : back_;
}

QString CompanyStage::noteText() const
{
    return note_->isHidden() ? QString() : note_->text();
}
