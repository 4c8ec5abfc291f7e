/*
 * Shows where this device's access to the Test copy stands and leads the user through requesting
 * it. User actions go through guarded(), which lets one run at a time, shows its failure and
 * redraws when it ends. The steps are coroutines that ask the engine, store the answer in status_
 * or serverCheck_ and call update(), which derives the visible controls from those fields. A
 * request needs a server check first, then a key, then the engine's request, then the browser
 * page. Since the sheet can be closed during a wait, the steps hold a QPointer to it and test that
 * before touching members again.
 */
#include "LocalDeviceAccessSheet.h"

#include "Capsule6.h"
#include "DesktopOpener.h"
#include "Engine.h"
#include "Ink.h"
#include "LocalDeviceKey.h"
#include "LookFont.h"
#include "MasterKey.h"
#include "NoteBox.h"
#include "ProgressSpinner.h"
#include "QuietLink.h"
#include "SheetCard.h"
#include "SheetText.h"
#include "Symbols.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The one process-wide key maker, held in a function-local static and returned by reference so
// that setKeyMaker() can swap it and requestAccess() call it.
LocalDeviceAccessSheet::KeyMaker& keyMaker()
{
    // The lambda captures nothing and takes its arguments by value, so the running coroutine owns
    // what it needs even if the maker is replaced meanwhile.
    static LocalDeviceAccessSheet::KeyMaker maker = [](QString company, LocalDeviceProfile profile, QUuid key,
                                                      LocalDeviceTarget target) -> QCoro::Task<void> {
        co_await LocalDeviceKey::createInBackground(std::move(company), profile, key, target);
    };
    return maker;
}

// Supplies both the time stamped on a server check and the time its age is measured against, so a
// replaced clock governs the sixty-second limit completely.
LocalDeviceAccessSheet::Clock& sheetClock()
{
    static LocalDeviceAccessSheet::Clock now = [] { return QDateTime::currentDateTimeUtc(); };
    return now;
}

// A missing word matches nothing, so callers need not test for a state first. The comparison is
// exact, case included.
bool isOneOf(const std::optional<QString>& word, std::initializer_list<const char*> words)
{
    if (!word)
        return false;
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return *word == QLatin1String(w); });
}

// The text of a failure as the problem line shows it.
QString describe(std::exception_ptr error)
{
    // The handlers are tried in order, so a UserError gives its own user text before the general
    // what() is considered. Something thrown that is no std::exception still gets a sentence.
    try {
        std::rethrow_exception(error);
    } catch (const UserError& e) {
        return e.userText();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("The operation couldn’t be completed.");
    }
}

// The gap above belongs to the holder, not the widget. To make the gap vanish too, update() hides
// the widget's parentWidget() instead of the widget itself.
QWidget* spaced(QWidget* widget, int above)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, above, 0, 0);
    layout->addWidget(widget);
    return holder;
}

} // namespace

// `chosen` is fixed for the life of the row. A changed choice shows because update() builds new
// rows, so the button is not checkable and never flips by itself.
ProfileRow::ProfileRow(const QString& label, bool chosen, std::function<void()> choose, QWidget* parent)
    : QAbstractButton(parent), chosen_(chosen)
{
    // Draws its own focus ring; the application-wide one stays off it.
    setProperty("ownFocusRing", true);
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(false);
    setAccessibleName(label);
    // The mark is only painted, so the choice has to be put into words for a screen reader.
    if (chosen)
        setAccessibleDescription(QStringLiteral("selected"));
    connect(this, &QAbstractButton::clicked, this, [choose = std::move(choose)] { choose(); });
}

QSize ProfileRow::sizeHint() const
{
    return {SheetCard::sheetWidth, 40};
}

void ProfileRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    QColor fill = Ink::raised.color();
    if (isDown())
        fill = fill.darker(110);
    p.fillPath(shape, fill);
    if (hasFocus()) {
        p.setPen(QPen(SystemInk::accent.color(), 2));
        p.drawPath(shape);
    }
    const qreal side = Symbols::side(15);
    const QRectF symbol(14, (height() - side) / 2, side, side);
    Symbols::paint(p, symbol, chosen_ ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 15,
                   QFont::Normal, chosen_ ? Ink::primary.color() : Ink::tertiary.color(),
                   chosen_ ? Ink::raised.color() : QColor());
    p.setFont(lookFont(14));
    p.setPen(Ink::primary.color());
    // The text starts 10 after the symbol and stops 14 before the right edge. In a row 400 wide
    // whose symbol ends at 34, the box runs from 44 to 386.
    const QRectF textBox(symbol.right() + 10, 0, width() - symbol.right() - 10 - 14, height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

// The profile fields are decoded straight into LocalDeviceProfile, unlike LocalAccessReading,
// which keeps their words as text.
LocalDeviceAccessSheet::Status LocalDeviceAccessSheet::Status::fromJson(const Json::Fields& f)
{
    Status s;
    s.state = f.req<QString>("state");
    s.liveBase = f.opt<QString>("liveBase");
    s.currentProfile = f.opt<LocalDeviceProfile>("currentProfile");
    s.draftProfile = f.opt<LocalDeviceProfile>("draftProfile");
    s.draftState = f.opt<QString>("draftState");
    s.draftLiveBase = f.opt<QString>("draftLiveBase");
    s.canDiscover = f.opt<bool>("canDiscover");
    return s;
}

LocalDeviceAccessSheet::Discovery LocalDeviceAccessSheet::Discovery::fromJson(const Json::Fields& f)
{
    Discovery d;
    d.enabled = f.req<bool>("enabled");
    // A missing list stays distinct here, but readers replace it with an empty one, so both mean
    // that nothing is offered.
    d.credentialProfiles = f.opt<std::vector<LocalDeviceProfile>>("credentialProfiles");
    return d;
}

// Swaps the maker for every sheet in the process and hands back the former one, so that a caller
// can restore it afterwards.
LocalDeviceAccessSheet::KeyMaker LocalDeviceAccessSheet::setKeyMaker(KeyMaker maker)
{
    return std::exchange(keyMaker(), std::move(maker));
}

LocalDeviceAccessSheet::Clock LocalDeviceAccessSheet::setClock(Clock now)
{
    return std::exchange(sheetClock(), std::move(now));
}

// Without a status the sheet is live: the other constructor leaves fixed_ false and loads from the
// engine.
LocalDeviceAccessSheet::LocalDeviceAccessSheet(const Company& company, std::function<void()> close, QWidget* parent)
    : LocalDeviceAccessSheet(company, std::nullopt, std::nullopt, std::nullopt, std::move(close), parent)
{
}

// A given status makes the sheet fixed: it neither loads at the start nor refreshes when the
// program becomes active, though its buttons still work. build() must come before update(), which
// reaches into the widgets, and load() comes last because guarded() calls update() at once.
LocalDeviceAccessSheet::LocalDeviceAccessSheet(const Company& company, std::optional<Status> status,
                                               std::optional<ServerCheck> serverCheck,
                                               std::optional<LocalDeviceProfile> profile, std::function<void()> close,
                                               QWidget* parent)
    : QWidget(parent), company_(company), fixed_(status.has_value()), close_(std::move(close)),
      status_(std::move(status)), serverCheck_(std::move(serverCheck)), profile_(profile)
{
    build();
    update();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            becameActive();
    });
    if (!fixed_)
        load();
}

LocalDeviceAccessSheet::~LocalDeviceAccessSheet() = default;

// The draft's state wins whenever there is one, even over an access in force: state “ready” with
// draft “requested” displays “requested”. LocalAccessReading::shown() decides that case the other
// way.
std::optional<QString> LocalDeviceAccessSheet::displayedState() const
{
    if (!status_)
        return std::nullopt;
    return status_->draftState ? *status_->draftState : status_->state;
}

// True once the user asked for a new request, whatever the state, or when the engine itself wants
// one. With no status the comparison is simply false.
bool LocalDeviceAccessSheet::requesting() const
{
    return choosingProfile_ || displayedState() == QStringLiteral("request-required");
}

// Empty until a check has succeeded and reported access as enabled, so callers need not test
// serverCheck_ before using the list. An offer of devicePossession and userVerification comes back
// as userVerification alone.
std::vector<LocalDeviceProfile> LocalDeviceAccessSheet::profiles() const
{
    if (!serverCheck_ || !serverCheck_->checked || !serverCheck_->discovery.enabled)
        return {};
    // The Test copy admits only keys that ask for the owner's presence.
    std::vector<LocalDeviceProfile> kept;
    for (LocalDeviceProfile p : serverCheck_->discovery.credentialProfiles.value_or(std::vector<LocalDeviceProfile>{}))
        if (p == LocalDeviceProfile::userVerification)
            kept.push_back(p);
    return kept;
}

// Without a state the card keeps the general text it was built with. A word that has no sentence
// of its own ends at the last line, so the card is never left blank.
QString LocalDeviceAccessSheet::sentence(const std::optional<QString>& state)
{
    if (!state)
        return about;
    const QString& s = *state;
    if (s == "setup-required")
        return QStringLiteral("Ask your company administrator to enable Local access for this Test copy.");
    if (s == "requested")
        return QStringLiteral("An owner of the Test copy needs to approve this device.");
    if (s == "approved" || s == "provisioning")
        return QStringLiteral("The Test copy is preparing this device’s access.");
    if (s == "ready")
        return QStringLiteral("The device is approved. Open Local and choose Test copy in Versions.");
    if (s == "release-required" || s == "release-pending")
        return QStringLiteral("The Test copy is changing versions. Check again when its setup is ready.");
    if (s == "failed")
        return QStringLiteral("The Test copy could not finish device setup. Ask your company administrator to check the request.");
    if (s == "discover-required")
        return QStringLiteral("Check the company’s server to find out whether Local access is available.");
    if (s == "request-required")
        return QStringLiteral("Request access from this Mac, then sign in and confirm in your browser.");
    if (s == "awaiting_confirmation")
        return QStringLiteral("Sign in and select Request access in your browser. Return here to check the request.");
    if (s == "restage-required")
        return QStringLiteral("The confirmation expired. Continue in your browser to reopen the same request.");
    if (s == "revoked" || s == "expired")
        return QStringLiteral("This device approval ended. Ask the company administrator about renewing access.");
    return QStringLiteral("Check the Test copy’s device request.");
}

// The gate for the sheet's engine work: an action that comes while another runs is dropped, not
// queued. busy_ is set before the coroutine is started because a QCoro task runs at once up to its
// first wait. The earlier problem is cleared here, so a retry starts without the old message.
void LocalDeviceAccessSheet::guarded(Action action)
{
    if (busy_)
        return;
    busy_ = true;
    error_.reset();
    update();
    runGuarded(QPointer<LocalDeviceAccessSheet>(this), std::move(action));
}

// Takes the sheet as a QPointer and the action by value: both live in the coroutine's frame, so
// the action's captures last until it ends even when the sheet is gone. Errors end here and do not
// reach the event loop.
QCoro::Task<void> LocalDeviceAccessSheet::runGuarded(QPointer<LocalDeviceAccessSheet> self, Action action)
{
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    // A sheet closed meanwhile has nobody left to tell, so the failure is dropped with it.
    if (!self)
        co_return;
    if (failure)
        self->error_ = describe(failure);
    // Cleared before update(), which enables the controls by this flag; settled() goes out last,
    // when the sheet already shows the outcome.
    self->busy_ = false;
    self->update();
    emit self->settled();
}

// Replaces status_ only after an answer arrived: if the call throws, the last known status stays
// on show. An answer without a status is valid and leaves the sheet with no state.
QCoro::Task<void> LocalDeviceAccessSheet::refresh()
{
    QPointer<LocalDeviceAccessSheet> self(this);
    const QStringList words = target_.status(company_.id);
    const std::optional<Status> answer = co_await Engine::call<std::optional<Status>>(words);
    if (!self)
        co_return;
    status_ = answer;
    update();
}

// Asks what the server offers, reads the status again and then settles which profile is
// preselected. A failure is recorded as a failed check and thrown on, so the sheet shows both the
// failed-check line and the reason.
QCoro::Task<void> LocalDeviceAccessSheet::checkServerSetup()
{
    QPointer<LocalDeviceAccessSheet> self(this);
    // Forgetting the old check first empties profiles(), so nothing can be picked from an outdated
    // offer while the new one is awaited.
    serverCheck_.reset();
    update();
    std::optional<Discovery> discovery;
    try {
        const QStringList words = target_.discovery(company_.id);
        Discovery answer = co_await Engine::call<Discovery>(words);
        discovery = std::move(answer);
        if (!self)
            co_return;
        // Inside the try on purpose: the preselection below reads status_, so a status that cannot
        // be read fails the whole check.
        co_await refresh();
    } catch (...) {
        if (self) {
            serverCheck_ = ServerCheck::failed();
            update();
        }
        throw;
    }
    if (!self)
        co_return;
    serverCheck_ = ServerCheck::made(*discovery, sheetClock()());
    const std::vector<LocalDeviceProfile> offered = profiles();
    const auto has = [&](LocalDeviceProfile p) { return std::find(offered.begin(), offered.end(), p) != offered.end(); };
    // The user's own choice in this sheet counts first, then the draft's profile, then the current
    // one.
    std::optional<LocalDeviceProfile> remembered = explicitProfile_;
    if (!remembered && status_)
        remembered = status_->draftProfile ? status_->draftProfile : status_->currentProfile;
    // A remembered profile that is not offered now leaves nothing selected, instead of being
    // quietly replaced by another. The user then has to choose before Request Access is enabled.
    if (remembered)
        profile_ = has(*remembered) ? remembered : std::nullopt;
    else if (offered.size() == 1 && offered.front() == LocalDeviceProfile::userVerification)
        profile_ = LocalDeviceProfile::userVerification;
    else if (has(LocalDeviceProfile::devicePossession))
        profile_ = LocalDeviceProfile::devicePossession;
    else
        profile_.reset();
    update();
}

// Runs the whole request: refreshes an old check, makes or reuses a key, sends the request and
// opens the confirmation page. It returns without effect when no profile is chosen or no
// successful check exists.
QCoro::Task<void> LocalDeviceAccessSheet::requestAccess()
{
    QPointer<LocalDeviceAccessSheet> self(this);
    if (!profile_)
        co_return;
    // Copied because a repeated check may change profile_; the request must be for what the user
    // saw when clicking.
    const LocalDeviceProfile chosen = *profile_;
    if (!serverCheck_ || !serverCheck_->checked)
        co_return;
    // Sixty seconds exactly still counts as fresh.
    if (serverCheck_->at.msecsTo(sheetClock()()) > 60 * 1000) {
        // At 60,000 ms the check is still used; at 60,001 ms it is made again. If that fails, the
        // exception ends the request before a key is made.
        co_await checkServerSetup();
        if (!self)
            co_return;
    }
    // Read after the possible second check, so a profile withdrawn in the meantime is caught here
    // and not after a key was created for it.
    const std::vector<LocalDeviceProfile> offered = profiles();
    if (std::find(offered.begin(), offered.end(), chosen) == offered.end())
        throw MasterKey::Failure(target_.title()
                                 + QStringLiteral(" no longer offers the selected device access profile. Check server setup and try again."));
    // An id kept from an unfinished attempt is used again only for the same profile; after a
    // switch to another one, a new id is drawn.
    const QUuid key = preparedKey_ && preparedKey_->first == chosen ? preparedKey_->second : QUuid::createUuid();
    // Kept before the key is made, so a retry after a later failure uses the same key id.
    preparedKey_ = std::make_pair(chosen, key);
    const QString company = company_.id;
    // The key is made before the request that names its id is sent, so a failure here sends
    // nothing to the engine.
    co_await keyMaker()(company, chosen, key, target_);
    if (!self)
        co_return;
    const QStringList words = target_.request(company, chosen, key);
    const Staged staged = co_await Engine::call<Staged>(words);
    if (!self)
        co_return;
    // The engine has taken the request, so its key id is spent and must not serve another one.
    // Dropping the check as well means a later request starts with a new one. This precedes the
    // browser step, whose failure does not undo the request.
    choosingProfile_ = false;
    preparedKey_.reset();
    serverCheck_.reset();
    update();
    co_await openConfirmation(staged);
}

// Reopens the request that already exists: no key is made and no profile is needed, only the
// company's id.
QCoro::Task<void> LocalDeviceAccessSheet::continueInBrowser()
{
    QPointer<LocalDeviceAccessSheet> self(this);
    const QStringList words = target_.continueRequest(company_.id);
    const Staged staged = co_await Engine::call<Staged>(words);
    if (!self)
        co_return;
    co_await openConfirmation(staged);
}

QCoro::Task<void> LocalDeviceAccessSheet::openConfirmation(Staged staged)
{
    QPointer<LocalDeviceAccessSheet> self(this);
    // Only a secure page goes to the browser: the address comes from the engine.
    const bool accepted = DesktopOpener::current().open(staged.authorizeUrl, {QStringLiteral("https")});
    // The status is read again whether or not the browser opened, so that Continue in Browser can
    // appear before the problem is reported. If the reading itself fails, that failure is shown
    // instead.
    co_await refresh();
    if (!self)
        co_return;
    if (!accepted)
        throw MasterKey::Failure(
            QStringLiteral("Quorvane could not open the browser. Use Continue in Browser to try the same request again."));
}

void LocalDeviceAccessSheet::load()
{
    guarded([this] { return loadSteps(); });
}

QCoro::Task<void> LocalDeviceAccessSheet::loadSteps()
{
    QPointer<LocalDeviceAccessSheet> self(this);
    co_await refresh();
    if (!self)
        co_return;
    const std::optional<QString> shown = displayedState();
    // canDiscover is optional, and only an explicit true counts; a missing value does not start a
    // check.
    const bool discover = isOneOf(shown, {"request-required", "discover-required"}) || (status_ && status_->canDiscover == true);
    if (discover)
        co_await checkServerSetup();
}

// Picks up what happened in the browser or at the owner's side when the user returns. Only states
// that wait on such a step are read again, and guarded() drops the call if something is already
// running.
void LocalDeviceAccessSheet::becameActive()
{
    if (fixed_ || !isOneOf(displayedState(), {"awaiting_confirmation", "requested", "approved", "provisioning"}))
        return;
    guarded([this] { return refresh(); });
}

// Choosing the selected profile again clears the selection. explicitProfile_ is cleared with it,
// so the next check goes back to the profile in the status.
void LocalDeviceAccessSheet::chooseProfile(LocalDeviceProfile chosen)
{
    if (busy_)
        return;
    const std::optional<LocalDeviceProfile> next = profile_ == chosen ? std::nullopt : std::optional(chosen);
    profile_ = next;
    explicitProfile_ = next;
    update();
}

void LocalDeviceAccessSheet::requestNew()
{
    // Tested here as well as in guarded(), because choosingProfile_ and the key change before
    // guarded() is reached and would otherwise change under a running action.
    if (busy_)
        return;
    const std::optional<QString> shown = displayedState();
    choosingProfile_ = true;
    // A request that ended or failed must not pass its key id on. In other states an id left from
    // an unfinished attempt is kept for the retry.
    if (isOneOf(shown, {"expired", "revoked", "failed"}))
        preparedKey_.reset();
    update();
    guarded([this] { return checkServerSetup(); });
}

// Makes every fixed widget once and connects it; only the profile rows are made later. What is
// visible or enabled is left to update(), so nothing here depends on the state.
void LocalDeviceAccessSheet::build()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    checkFailed_ = new SheetText(QStringLiteral("Server setup check failed"), lookFont(13.5, Weight::medium), Ink::red);
    column->addWidget(spaced(checkFailed_, 16));
    noProfile_ = new NoteBox(std::nullopt, QStringLiteral("The Test copy has no supported device access profile."), false);
    column->addWidget(spaced(noProfile_, 16));

    profileBox_ = new QWidget;
    auto* profileColumn = new QVBoxLayout(profileBox_);
    profileColumn->setContentsMargins(0, 16, 0, 0);
    profileColumn->setSpacing(8);
    profileColumn->addWidget(new SheetText(QStringLiteral("Device access"), lookFont(12.5), Ink::secondary));
    profileRows_ = new QVBoxLayout;
    profileRows_->setSpacing(8);
    profileColumn->addLayout(profileRows_);
    possessionNote_ = new SheetText(
        QStringLiteral("An owner approves this Mac once. Connections use the device key until the approval ends."),
        lookFont(12.5), Ink::secondary);
    profileColumn->addWidget(possessionNote_);
    column->addWidget(profileBox_);

    linkRow_ = new QWidget;
    auto* links = new QHBoxLayout(linkRow_);
    links->setContentsMargins(0, 16, 0, 0);
    links->setSpacing(18);
    checkLink_ = new QuietLink(QStringLiteral("Check Approval"));
    newRequestLink_ = new QuietLink(QStringLiteral("Request New Device Access…"));
    links->addWidget(checkLink_, 0, Qt::AlignVCenter);
    links->addWidget(newRequestLink_, 0, Qt::AlignVCenter);
    links->addStretch();
    column->addWidget(linkRow_);
    connect(checkLink_, &QAbstractButton::clicked, this, [this] { guarded([this] { return refresh(); }); });
    connect(newRequestLink_, &QAbstractButton::clicked, this, &LocalDeviceAccessSheet::requestNew);

    problem_ = new SheetText(QString(), lookFont(13.5), Ink::red);
    column->addWidget(spaced(problem_, 12));

    auto* buttons = new ButtonRow;
    spinner_ = buttons->add(new ProgressSpinner(16));
    auto* gap = buttons->add(new QWidget);
    gap->setFixedWidth(4);
    // The gap is a separate widget in the button row, so it has to go when the spinner goes. The
    // property lets update() find it and hide both together, leaving no empty space.
    connect(spinner_, &QObject::destroyed, gap, &QObject::deleteLater);
    spinner_->setProperty("gap", QVariant::fromValue<QObject*>(gap));
    closeButton_ = buttons->add(new Capsule6(QStringLiteral("Close"), Capsule6::Kind::quiet()));
    backButton_ = buttons->add(new Capsule6(QStringLiteral("Back"), Capsule6::Kind::quiet()));
    requestButton_ = buttons->add(new Capsule6(QStringLiteral("Request Access"), Capsule6::Kind::solid()));
    checkSetupButton_ = buttons->add(new Capsule6(QStringLiteral("Check Server Setup"), Capsule6::Kind::solid()));
    continueButton_ = buttons->add(new Capsule6(QStringLiteral("Continue in Browser"), Capsule6::Kind::solid()));
    doneButton_ = buttons->add(new Capsule6(QStringLiteral("Done"), Capsule6::Kind::solid()));
    checkApprovalButton_ = buttons->add(new Capsule6(QStringLiteral("Check Approval"), Capsule6::Kind::solid()));

    // The close callback may be empty; the buttons then do nothing.
    const auto dismiss = [this] {
        if (close_)
            close_();
    };
    connect(closeButton_, &QAbstractButton::clicked, this, dismiss);
    connect(doneButton_, &QAbstractButton::clicked, this, dismiss);
    // Leaves the request without touching the engine. The check is dropped, but a prepared key id
    // stays for the next attempt.
    connect(backButton_, &QAbstractButton::clicked, this, [this] {
        if (busy_)
            return;
        choosingProfile_ = false;
        serverCheck_.reset();
        update();
    });
    connect(requestButton_, &QAbstractButton::clicked, this, [this] { guarded([this] { return requestAccess(); }); });
    connect(checkSetupButton_, &QAbstractButton::clicked, this, [this] { guarded([this] { return checkServerSetup(); }); });
    connect(continueButton_, &QAbstractButton::clicked, this, [this] { guarded([this] { return continueInBrowser(); }); });
    connect(checkApprovalButton_, &QAbstractButton::clicked, this, [this] { guarded([this] { return refresh(); }); });

    card_ = new SheetCard(QStringLiteral("Connect the Test copy"), about, content, buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);
}

// Brings each control in line with the fields, so it must be called after any change to them. It
// hides QWidget::update(), so a mere repaint needs the qualified name.
void LocalDeviceAccessSheet::update()
{
    const std::optional<QString> shown = displayedState();
    const bool isRequesting = requesting();
    const std::vector<LocalDeviceProfile> offered = profiles();
    card_->setText(sentence(shown));

    checkFailed_->parentWidget()->setVisible(serverCheck_ && !serverCheck_->checked);
    const bool noneListed = serverCheck_ && serverCheck_->checked && serverCheck_->discovery.enabled
        && serverCheck_->discovery.credentialProfiles.value_or(std::vector<LocalDeviceProfile>{}).empty();
    noProfile_->parentWidget()->setVisible(noneListed);

    // The rows are made again for what is offered now.
    while (QLayoutItem* item = profileRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool showProfiles = isRequesting && !offered.empty();
    if (showProfiles) {
        for (LocalDeviceProfile p : offered)
            profileRows_->addWidget(new ProfileRow(label(p), profile_ == p, [this, p] { chooseProfile(p); }));
    }
    possessionNote_->setVisible(profile_ == LocalDeviceProfile::devicePossession);
    profileBox_->setVisible(showProfiles);
    profileBox_->setEnabled(!busy_);

    linkRow_->setVisible(shown && !isRequesting && !isOneOf(shown, {"discover-required", "setup-required"}));
    linkRow_->setEnabled(!busy_);
    // Here the main button is Continue in Browser, so checking is offered as a link. For
    // “requested” it is the other way round: Check Approval is the main button and the link is
    // hidden.
    checkLink_->setVisible(isOneOf(shown, {"awaiting_confirmation", "restage-required"}));

    problem_->setText(error_.value_or(QString()));
    problem_->parentWidget()->setVisible(error_.has_value());

    spinner_->setVisible(busy_);
    if (auto* gap = qobject_cast<QWidget*>(spinner_->property("gap").value<QObject*>()))
        gap->setVisible(busy_);
    const bool connected = isOneOf(shown, {"ready", "local-ready"});
    // Close gives way to Done only when access is in force and no new request is being made, so
    // one of the two is always there.
    closeButton_->setVisible(isRequesting || !connected);
    backButton_->setVisible(isRequesting && choosingProfile_);
    requestButton_->setVisible(isRequesting && !offered.empty());
    requestButton_->setEnabled(!busy_ && profile_.has_value());
    // While requesting, this button and Request Access exclude each other: an empty offer shows
    // this one, otherwise the request. Outside a request it appears when there is no status or the
    // server's setup is still open.
    const bool checkSetup = isRequesting ? offered.empty() : (!shown || isOneOf(shown, {"discover-required", "setup-required"}));
    checkSetupButton_->setVisible(checkSetup);
    continueButton_->setVisible(!isRequesting && isOneOf(shown, {"awaiting_confirmation", "restage-required"}));
    doneButton_->setVisible(!isRequesting && connected);
    checkApprovalButton_->setVisible(!isRequesting && shown && !connected
                                     && !isOneOf(shown, {"discover-required", "setup-required", "awaiting_confirmation",
                                                         "restage-required"}));
    // Close is left out so that the sheet can be dismissed during a running action; Request Access
    // is set above because it also needs a profile.
    for (Capsule6* action : {backButton_, checkSetupButton_, continueButton_, doneButton_, checkApprovalButton_})
        action->setEnabled(!busy_);
    // isVisibleTo() answers for the card even before the sheet is on screen, as in the
    // constructor, where isVisible() would be false for both buttons.
    card_->setEscapeButton(closeButton_->isVisibleTo(card_) ? closeButton_ : doneButton_->isVisibleTo(card_) ? doneButton_ : nullptr);
    card_->updateGeometry();
    updateGeometry();
}
