/*
 * Shows a company's live state and an update notice as two text buttons at the ends of one row.
 * setCompany() decides which of them show, has liveWord() fill in the left one and then calls
 * place(), since a new word changes the button's width. A click goes through toggle() to the
 * overlay in the shared view state; the footer itself opens no card.
 */
#include "Footer.h"

#include "Ink.h"
#include "LauncherViewState.h"
#include "PlainButton.h"
#include "Store.h"

namespace {

constexpr qreal fontSize = 12;
// The update dot is this one colour in both appearances.
constexpr InkPair updateDot = InkPair::fixed(0x5B6BFF);

// With `live` open, pressing Live clears the overlay; with `update` open, it switches straight to
// `live`.
void toggle(LauncherViewState& view, WindowOverlay overlay)
{
    if (view.overlay() == overlay)
        view.setOverlay(std::nullopt);
    else
        view.setOverlay(overlay);
}

} // namespace

// liveOnline matters only for `quiet`, where the word stays "Live" and the dot and accessibility
// value tell the two cases apart. The other words speak for themselves, so their value is empty.
LiveWordLook liveWordLook(LiveWord live, bool liveOnline)
{
    switch (live) {
    case LiveWord::quiet:
        return {QStringLiteral("Live"), liveOnline ? Ink::green : Ink::tertiary,
                liveOnline ? QStringLiteral("online") : QStringLiteral("not known")};
    case LiveWord::updating:
        return {QStringLiteral("Live is updating"), Ink::amber, {}};
    case LiveWord::noAnswer:
        return {QStringLiteral("Live does not answer"), Ink::red, {}};
    case LiveWord::refused:
        return {QStringLiteral("Live refuses this computer"), Ink::red, {}};
    case LiveWord::keyNotConfirmed:
        return {QStringLiteral("Key not confirmed"), Ink::amber, {}};
    }
    // A value without a case above gets the plain word and the tertiary dot.
    return {QStringLiteral("Live"), Ink::tertiary, {}};
}

Footer::Footer(Store& store, LauncherViewState& view, QWidget* parent)
    : QWidget(parent), store_(store), view_(view)
{
    live_ = new PlainButton(QStringLiteral("Live"), fontSize, Ink::secondary, this);
    live_->setAccessibleDescription(QStringLiteral("Shows the versions"));
    connect(live_, &QAbstractButton::clicked, this, [this] { toggle(view_, WindowOverlay::live); });

    update_ = new PlainButton(QStringLiteral("Update available"), fontSize, Ink::secondary, this);
    update_->setDot(updateDot);
    update_->setDotOpacity(1);
    update_->setAccessibleDescription(QStringLiteral("Shows the new version"));
    connect(update_, &QAbstractButton::clicked, this, [this] { toggle(view_, WindowOverlay::update); });

    setFixedHeight(rowHeight + bottomInset);
    // Both buttons start hidden, until a company is set.
    setCompany(std::nullopt, std::nullopt);
}

QSize Footer::sizeHint() const
{
    return {QWidget::sizeHint().width(), rowHeight + bottomInset};
}

void Footer::setCompany(std::optional<Company> company, std::optional<Presence> presence)
{
    if (company && presence) {
        liveWord(*company, *presence);
        live_->show();
    } else {
        live_->hide();
    }
    // The notice needs a company but no presence.
    const bool update = company && store_.facts(*company).update();
    update_->setVisible(update);
    place();
}

void Footer::liveWord(const Company& company, const Presence& presence)
{
    const LiveWordLook look = liveWordLook(presence.live, store_.facts(company).liveOnline());
    live_->setText(look.word);
    live_->setDot(look.dot);
    live_->setAccessibleValue(look.value);
    live_->updateGeometry();
}

void Footer::resizeEvent(QResizeEvent*)
{
    place();
}

void Footer::place()
{
    const QSize liveSize = live_->sizeHint();
    // Each button takes the row's full height, so the whole row answers a press.
    live_->setGeometry(sideInset, 0, liveSize.width(), rowHeight);
    const QSize updateSize = update_->sizeHint();
    // Right-aligned: in a row 400 wide, a button of 110 starts at 400 - 18 - 110 = 272.
    update_->setGeometry(width() - sideInset - updateSize.width(), 0, updateSize.width(), rowHeight);
}
