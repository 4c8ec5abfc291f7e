/*
 * Shows one sentence naming the available version and, when there is an address, a button row
 * beneath it. Construction lays the widgets out once; refresh then rewrites the text, colour, row
 * and size on each change of the store or of the inks. The row's visibility and the click both go
 * by link(), worked out anew each time, so no address is kept between them. The card does not
 * close itself but calls the callback it was given.
 */
#include "UpdateCard.h"

#include "CardFit.h"
#include "DesktopOpener.h"
#include "Ink.h"
#include "LeanButton.h"
#include "LookFont.h"
#include "Store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int inset = 16;
constexpr int cornerRadius = 14;

} // namespace

UpdateCard::UpdateCard(Store& store, const Company& company, std::function<void()> close, QWidget* parent)
    : FloatingPanel(cornerRadius, parent), store_(store), company_(company), close_(std::move(close))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    text_ = new QLabel(this);
    text_->setFont(lookFont(13));
    text_->setWordWrap(true);
    // The version comes from the engine: shown as it is, never as markup.
    text_->setTextFormat(Qt::PlainText);
    column->addWidget(text_);

    row_ = new QWidget(this);
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 14, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    open_ = new LeanButton(LeanButton::Kind::small, QStringLiteral("Open Live"), row_);
    connect(open_, &QAbstractButton::clicked, this, &UpdateCard::openLink);
    row->addWidget(open_);
    column->addWidget(row_);

    // The margins hold the panel's shadow, so they are added to the width: the visible shape is
    // then 260 points wide.
    setFixedWidth(cardWidth + contentsMargins().left() + contentsMargins().right());
    connect(&store_, &Store::changed, this, &UpdateCard::refresh);
    connect(Ink::signal(), &InkSignal::changed, this, &UpdateCard::refresh);
    refresh();
}

void UpdateCard::refresh()
{
    // When the store no longer lists the id, the last copy stays and the card goes on working from
    // it.
    if (const Company* listed = store_.listedCompany(company_.id))
        company_ = *listed;
    const std::optional<VersionChoice> update = store_.facts(company_).update();
    text_->setText(QStringLiteral("Quorvane ") + (update ? update->version : QString())
                   + QStringLiteral(" is available. A Studio admin installs it on Live."));
    // The colour is copied into the palette as a plain value, so a change of appearance reaches
    // the label only by running this again.
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, Ink::primary.color());
    text_->setPalette(palette);
    row_->setVisible(link().has_value());
    // Comes last, because both the text and the row's visibility can change the height.
    fitKeepingBottom(*this);
}

QString UpdateCard::message() const
{
    return text_->text();
}

std::optional<QUrl> UpdateCard::link() const
{
    const CompanyFacts facts = store_.facts(company_);
    if (facts.live && facts.live->studioUrl)
        if (std::optional<QUrl> studio = DesktopOpener::parseAddress(*facts.live->studioUrl))
            return studio;
    return facts.liveURL();
}

LeanButton* UpdateCard::openButton() const
{
    // Asks whether the row itself was hidden, not whether it is on screen, so the button is also
    // reported before the card is first shown.
    return row_->isHidden() ? nullptr : open_;
}

void UpdateCard::openLink()
{
    if (const std::optional<QUrl> url = link())
        DesktopOpener::current().open(*url, DesktopOpener::webSchemes());
    // Closing takes the card away, so it happens once the press is over.
    QMetaObject::invokeMethod(
        this,
        [close = close_] {
            // The lambda holds its own copy of the callback, so the function outlives the card
            // should the call delete it.
            if (close)
                close();
        },
        Qt::QueuedConnection);
}
