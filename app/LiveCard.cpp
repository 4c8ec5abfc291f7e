#include "LiveCard.h"

#include "CardFit.h"
#include "DesktopOpener.h"
#include "Ink.h"
#include "LauncherViewState.h"
#include "LeanButton.h"
#include "LookFont.h"
#include "PlainButton.h"
#include "Store.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int inset = 16;
constexpr int buttonGap = 10;
constexpr int cornerRadius = 14;
constexpr qreal factSize = 13;

void paint(QLabel* label, InkPair ink)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink.color());
    label->setPalette(palette);
}

} // namespace

LiveCard::LiveCard(Store& store, const Company& company, LauncherViewState& view, std::function<void()> close,
                   QWidget* parent)
    : FloatingPanel(cornerRadius, parent), store_(store), company_(company), view_(view), close_(std::move(close))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    live_ = fact(QStringLiteral("On Live"), {}, 0);
    here_ = fact(QStringLiteral("On this Mac"), {}, 6);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 14, 0, 0);
    buttons->setSpacing(0);
    reset_ = new PlainButton(QStringLiteral("Reset owner password..."), 12, Ink::secondary, this);
    connect(reset_, &QAbstractButton::clicked, this, [this] {
        finish([view = QPointer<LauncherViewState>(&view_)] {
            if (view)
                view->setSheet(PageSheet::ownerPassword());
        });
    });
    open_ = new LeanButton(LeanButton::Kind::small, QStringLiteral("Open Live"), this);
    connect(open_, &QAbstractButton::clicked, this, &LiveCard::openLive);
    buttons->addWidget(reset_, 0, Qt::AlignVCenter);
    // The two never touch, however long the reset's title runs.
    buttons->addSpacing(buttonGap);
    buttons->addStretch(1);
    buttons->addWidget(open_, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    setFixedWidth(cardWidth + contentsMargins().left() + contentsMargins().right());
    connect(&store_, &Store::changed, this, &LiveCard::refresh);
    connect(Ink::signal(), &InkSignal::changed, this, &LiveCard::paintLabels);
    refresh();
}

QLabel* LiveCard::fact(const QString& label, const QString& value, int above)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, above, 0, 0);
    row->setSpacing(0);
    auto* name = new QLabel(label, this);
    auto* shown = new QLabel(value, this);
    for (QLabel* l : {name, shown}) {
        l->setFont(lookFont(factSize));
        // Versions come from the engine: shown as they are, never as markup.
        l->setTextFormat(Qt::PlainText);
    }
    name->setProperty("ink", 0);
    shown->setProperty("ink", 1);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(shown, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    labels_ << name << shown;
    return shown;
}

void LiveCard::paintLabels()
{
    for (QLabel* label : labels_)
        paint(label, label->property("ink").toInt() == 0 ? Ink::secondary : Ink::primary);
}

void LiveCard::refresh()
{
    // The record the card was opened with stays when the status no longer lists the company.
    if (const Company* listed = store_.listedCompany(company_.id))
        company_ = *listed;
    const CompanyFacts facts = store_.facts(company_);
    live_->setText(facts.liveVersion().value_or(QStringLiteral("Not known yet")));
    here_->setText(company_.installed);
    reset_->setVisible(!store_.servers().empty());
    open_->setEnabled(facts.liveURL().has_value());
    // 260 wide, or wider where the face is too wide for both buttons and the gap between them.
    const int row = reset_->isVisibleTo(this)
        ? reset_->sizeHint().width() + buttonGap + open_->sizeHint().width() : 0;
    setFixedWidth(std::max(int(cardWidth), row + 2 * inset) + contentsMargins().left() + contentsMargins().right());
    for (QLabel* value : {live_, here_}) {
        // Versions line up digit under digit: a monospaced face stands in for tabular digits;
        // a sentence ("Not known yet") keeps the card's face.
        const bool digits = value->text().contains(QRegularExpression(QStringLiteral("[0-9]")));
        value->setFont(digits ? lookMonoFont(factSize) : lookFont(factSize));
    }
    paintLabels();
    fitKeepingBottom(*this);
}

QString LiveCard::liveValue() const
{
    return live_->text();
}

QString LiveCard::hereValue() const
{
    return here_->text();
}

void LiveCard::openLive()
{
    const Company* listed = store_.listedCompany(company_.id);
    const std::optional<QUrl> url = store_.facts(listed ? *listed : company_).liveURL();
    if (url)
        DesktopOpener::current().open(*url, DesktopOpener::webSchemes());
    finish({});
}

void LiveCard::finish(std::function<void()> after)
{
    // Closing takes the card away, so it happens once the press that asked for it is over.
    QMetaObject::invokeMethod(
        this,
        [close = close_, after = std::move(after)] {
            if (close)
                close();
            if (after)
                after();
        },
        Qt::QueuedConnection);
}
