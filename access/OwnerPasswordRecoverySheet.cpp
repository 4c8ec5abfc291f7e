/*
 * Takes the user from a registered server address to an opened password reset page, one phase at a
 * time. Button handlers and coroutines change phase_ through setPhase, and update then shows the
 * lines and buttons that belong to it. The address is loaded first, and pressing the open button
 * fetches it again, gets a one-time link and hands it to the browser. Coroutines can resume after
 * the sheet has been destroyed, so they look at gone_ or a QPointer before they touch it again.
 */
#include "OwnerPasswordRecoverySheet.h"

#include "Capsule6.h"
#include "Engine.h"
#include "Ink.h"
#include "LookFont.h"
#include "NoteBox.h"
#include "SecretLinkOpener.h"
#include "SheetCard.h"
#include "SheetText.h"
#include "WaitLine.h"

#include <QShortcut>
#include <QVBoxLayout>

// A given phase is shown as it is and nothing is loaded. Otherwise build must come first, since
// update and loadTarget use the widgets it makes. The task loadTarget returns is dropped, so that
// coroutine has to handle its own errors.
OwnerPasswordRecoverySheet::OwnerPasswordRecoverySheet(const Company& company, std::optional<Phase> phase,
                                                       std::function<void()> close, QWidget* parent)
    : QWidget(parent), company_(company), fixed_(phase.has_value()), close_(std::move(close)),
      phase_(phase.value_or(Phase::loading()))
{
    build();
    update();
    if (!fixed_)
        loadTarget();
}

// Running coroutines hold their own share of this flag, so they can still read it when the sheet
// no longer exists. It also answers openableLink's question whether the user has cancelled.
OwnerPasswordRecoverySheet::~OwnerPasswordRecoverySheet()
{
    *gone_ = true;
}

// The id is copied before the wait, so the check afterwards does not read company_ from a sheet
// that may be gone. A target for another company or with a malformed field is refused here, before
// it can be shown.
QCoro::Task<OwnerPasswordRecoveryTarget> OwnerPasswordRecoverySheet::registeredTarget()
{
    const QString id = company_.id;
    const QStringList words{QStringLiteral("owner-recovery-target"), id};
    const OwnerPasswordRecoveryTarget target = co_await Engine::call<OwnerPasswordRecoveryTarget>(words);
    if (!target.matches(id))
        throw OwnerPasswordRecovery::Refusal(loadSentence);
    co_return target;
}

// Ends in ready or failed. Whatever the cause of a failure, the user sees the same sentence and
// can try again.
QCoro::Task<void> OwnerPasswordRecoverySheet::loadTarget()
{
    QPointer<OwnerPasswordRecoverySheet> self(this);
    const std::shared_ptr<bool> gone = gone_;
    try {
        const OwnerPasswordRecoveryTarget target = co_await registeredTarget();
        if (*gone || !self)
            co_return;
        setPhase(Phase::ready(target));
    } catch (const OwnerPasswordRecovery::Cancelled&) {
        co_return;
    } catch (...) {
        if (*gone || !self)
            co_return;
        setPhase(Phase::failed(loadSentence));
    }
}

// Cancelling goes back to ready, so the user can press again without reloading. A Refusal shows
// its own sentence; other errors, a ReadError among them, show the general one.
QCoro::Task<void> OwnerPasswordRecoverySheet::openResetPage(OwnerPasswordRecoveryTarget shown)
{
    QPointer<OwnerPasswordRecoverySheet> self(this);
    const std::shared_ptr<bool> gone = gone_;
    const QString name = company_.name;
    std::optional<QUrl> link;
    try {
        const OwnerPasswordRecoveryTarget fresh = co_await registeredTarget();
        // The target is fetched again because the registration may have changed since it was
        // shown. All fields are compared, so a changed host, user or key stops the flow even when
        // the visible origin is the same.
        if (!(fresh == shown))
            throw OwnerPasswordRecovery::Refusal(QStringLiteral("The Live server address changed. Check the address and try again."));
        // Named first: g++ 12 destroys a temporary made inside a co_await expression twice.
        std::function<bool()> cancelled = [gone] { return *gone; };
        QCoro::Task<QUrl> task = OwnerPasswordRecovery::openableLink(fresh, name, std::nullopt, std::move(cancelled));
        const QUrl url = co_await std::move(task);
        link = url;
    } catch (const OwnerPasswordRecovery::Cancelled&) {
        if (self)
            setPhase(Phase::ready(shown));
        co_return;
    } catch (const OwnerPasswordRecovery::Refusal& refusal) {
        if (self)
            setPhase(Phase::failed(refusal.userText()));
        co_return;
    } catch (...) {
        if (self)
            setPhase(Phase::failed(loadSentence));
        co_return;
    }
    if (!self)
        co_return;
    co_await openInBrowser(*link);
}

// Serves both the first opening and the later button press. When opening fails, the link is kept
// in the reopen phase, so another try needs no new approval and no new link.
QCoro::Task<void> OwnerPasswordRecoverySheet::openInBrowser(QUrl url)
{
    QPointer<OwnerPasswordRecoverySheet> self(this);
    const bool opened = co_await SecretLinkOpener::current().open(url);
    if (!self)
        co_return;
    if (opened) {
        // Closing may destroy the sheet, so nothing of it is touched after this call.
        if (close_)
            close_();
        co_return;
    }
    setPhase(Phase::reopen(url));
}

void OwnerPasswordRecoverySheet::setPhase(Phase phase)
{
    phase_ = std::move(phase);
    update();
}

// Return presses whichever of the two main buttons is shown. They belong to different phases, so
// at most one qualifies; while loading, opening or failed, the key does nothing.
void OwnerPasswordRecoverySheet::pressDefault()
{
    for (Capsule6* button : {openButton_, browserButton_})
        if (button->isVisibleTo(this) && button->isEnabled()) {
            button->click();
            return;
        }
}

// Creates every line and button once; update only toggles them. The handlers check the phase again
// before acting, so a click that arrives after a phase change has no effect.
void OwnerPasswordRecoverySheet::build()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(0);
    loadingLine_ = new WaitLine(QStringLiteral("Checking the Live address…"));
    openingLine_ = new WaitLine(QStringLiteral("Opening the password reset page…"));
    originNote_ = new NoteBox(std::nullopt, QString(), true);
    reopenNote_ = new NoteBox(std::nullopt, QStringLiteral("The link is ready. Open it again in your default browser."), false);
    failedLine_ = new SheetText(QString(), lookFont(13.5), Ink::red);
    for (QWidget* w : std::initializer_list<QWidget*>{loadingLine_, openingLine_, originNote_, reopenNote_, failedLine_})
        column->addWidget(w);

    auto* buttons = new ButtonRow;
    cancelButton_ = buttons->add(new Capsule6(QStringLiteral("Cancel"), Capsule6::Kind::quiet()));
    openButton_ = buttons->add(new Capsule6(QStringLiteral("Open Reset Page"), Capsule6::Kind::solid()));
    browserButton_ = buttons->add(new Capsule6(QStringLiteral("Open in Browser"), Capsule6::Kind::solid()));
    retryButton_ = buttons->add(new Capsule6(QStringLiteral("Try Again"), Capsule6::Kind::solid()));

    connect(cancelButton_, &QAbstractButton::clicked, this, [this] {
        if (dismissible() && close_)
            close_();
    });
    connect(openButton_, &QAbstractButton::clicked, this, [this] {
        if (phase_.which != Phase::Case::ready || !phase_.target)
            return;
        // Copied out first because setPhase replaces phase_ and the target inside it. The phase
        // changes before the coroutine starts, so a second click finds opening and returns.
        const OwnerPasswordRecoveryTarget shown = *phase_.target;
        setPhase(Phase::opening());
        openResetPage(shown);
    });
    connect(browserButton_, &QAbstractButton::clicked, this, [this] {
        if (phase_.which == Phase::Case::reopen)
            openInBrowser(phase_.link);
    });
    connect(retryButton_, &QAbstractButton::clicked, this, [this] {
        if (phase_.which != Phase::Case::failed)
            return;
        setPhase(Phase::loading());
        loadTarget();
    });

    card_ = new SheetCard(QStringLiteral("Reset Owner Password?"),
                          QStringLiteral("Open a one-time password link for %1 Live. You’ll choose the new password in your browser.")
                              .arg(company_.name),
                          content, buttons);
    card_->setEscapeButton(cancelButton_);
    // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut. The window
    // context makes them work wherever the focus is in the window.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &OwnerPasswordRecoverySheet::pressDefault);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);
}

// Brings the widgets in line with phase_ and must run after every change to it. It hides
// QWidget::update, so calling it on this class does not by itself ask for a repaint.
void OwnerPasswordRecoverySheet::update()
{
    using C = Phase::Case;
    const C which = phase_.which;
    loadingLine_->setVisible(which == C::loading);
    openingLine_->setVisible(which == C::opening);
    originNote_->setVisible(which == C::ready);
    // Without a target the note keeps its former text, which is not seen because the note is
    // visible only in ready.
    if (phase_.target)
        originNote_->setNote(std::nullopt, phase_.target->origin);
    reopenNote_->setVisible(which == C::reopen);
    failedLine_->setVisible(which == C::failed);
    failedLine_->setText(phase_.sentence);
    // While the link is being prepared the sheet can't be cancelled from here; the button comes
    // back with the next phase.
    cancelButton_->setEnabled(which != C::opening);
    openButton_->setVisible(which == C::ready);
    browserButton_->setVisible(which == C::reopen);
    retryButton_->setVisible(which == C::failed);
    // The visible lines differ in height between phases, so the card and then the sheet tell their
    // layouts that their size hints have changed.
    card_->updateGeometry();
    updateGeometry();
}
