/*
 * Builds the sheet for one request and keeps it supplied with current facts. The constructor picks
 * the sheet through sheetFor, which also stores it in the typed pointer of its class when follow
 * has something to pass on to it. From then on each change of the store runs follow, which renews
 * the company, then the facts, then the sheet whose pointer is set. The device access and owner
 * password sheets have no such pointer and keep what they were built with.
 */
#include "PageSheetView.h"

#include "LocalDeviceAccessSheet.h"
#include "OwnerPasswordRecoverySheet.h"
#include "PublishSheet.h"
#include "RunSheet.h"
#include "Said.h"
#include "Store.h"
#include "UpdateSheet6.h"

#include <QVBoxLayout>

PageSheetView* PageSheetView::make(Store& store, const PageSheet& sheet, const Company& company, Close close,
                                   Open open, QWidget* parent)
{
    auto* router = new PageSheetView(store, sheet, company, std::move(close), std::move(open), parent);
    // Whether a view exists is known only once the constructor has run, so a router without one is
    // deleted here and the caller gets null instead of an empty widget.
    if (!router->view_) {
        delete router;
        return nullptr;
    }
    return router;
}

PageSheetView::PageSheetView(Store& store, const PageSheet& sheet, const Company& company, Close close, Open open,
                             QWidget* parent)
    : QWidget(parent), store_(store), sheet_(sheet), company_(company), close_(std::move(close)),
      open_(std::move(open)), facts_(store.facts(company))
{
    // sheetFor reads the request, the company, the actions and the facts from the members, so it
    // runs after the initialiser list has set them.
    view_ = sheetFor();
    if (!view_)
        return;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(&store_, &Store::changed, this, &PageSheetView::follow);
}

PageSheetView::RunTexts PageSheetView::wayBackTexts(const QString& version, bool takesBackPublish)
{
    // Taking back a publish uses fixed texts and ignores the version; going back names it in the
    // title, the text and the button.
    if (takesBackPublish)
        return {QStringLiteral("Take back the last publish"),
                QStringLiteral("Live returns to its code and database of before the publish. Everything entered on "
                               "Live since the publish is lost; the work stays in this computer's folder."),
                QStringLiteral("Take it back")};
    return {QStringLiteral("Go back to ") + version,
            QStringLiteral("Live and this computer return to Quorvane ") + version
                + QStringLiteral(". Everything entered on Live since the update is lost."),
            QStringLiteral("Go back to ") + version};
}

QStringList PageSheetView::wayBackWords(const QString& companyId)
{
    // Both way-back forms run this same command. The version shown in the texts is not among its
    // words.
    return {QStringLiteral("revert-live"), companyId, QStringLiteral("--lose-data-since-update")};
}

QString PageSheetView::getLiveText(const std::optional<ChangeSide>& newer)
{
    if (!newer)
        return QStringLiteral("What Live has now comes to this computer. Your work here stays.");
    const QString words = Said::count(newer->processes, QStringLiteral("process"), QStringLiteral("processes"));
    // The latest time is preferred and since stands in when there is none. If no wording for the
    // time comes back, the sentence is built without it and without its extra blank.
    const std::optional<QString> when = Said::when(newer->latest ? newer->latest : newer->since);
    return words + QStringLiteral(" published from another computer") + (when ? QLatin1Char(' ') + *when : QString())
        + QStringLiteral(" come to this computer. Your work here stays.");
}

QWidget* PageSheetView::sheetFor()
{
    switch (sheet_.kind()) {
    case PageSheet::Kind::update:
        updateSheet_ = new UpdateSheet6(store_, facts_, *sheet_.choice(), close_);
        return updateSheet_;
    case PageSheet::Kind::wayBack: {
        const PageSheet::WayBack& back = *sheet_.back();
        const RunTexts texts = wayBackTexts(back.version, back.takesBackPublish);
        runSheet_ = new RunSheet(texts.title, texts.text, back.available, texts.action, wayBackWords(company_.id),
                                 close_);
        return runSheet_;
    }
    case PageSheet::Kind::getLive: {
        // The action captures the store's address and a copy of the company, not this view, so it
        // still works if the view has gone, provided the store lives. The copy keeps the company
        // as it was when the sheet was built.
        Store* store = &store_;
        const Company company = company_;
        runSheet_ = new RunSheet(QStringLiteral("Get Live's state"), getLiveText(facts_.newerOnLive()), std::nullopt,
                                 QStringLiteral("Get Live's state"), {QStringLiteral("get-live"), company_.id}, close_,
                                 [store, company] { store->openAgent(company); });
        return runSheet_;
    }
    case PageSheet::Kind::publish: {
        // Both actions carry their own copy of open_, because opening another sheet may end this
        // view and its members. The second also captures this, to read the facts at the moment of
        // the press.
        const Open open = open_;
        publishSheet_ = new PublishSheet(
            facts_, close_, [open] { open(PageSheet::getLive()); },
            [this, open] {
                // The update of the facts the sheet last showed; nothing without one.
                if (const std::optional<VersionChoice> update = facts_.update())
                    open(PageSheet::update(*update));
            });
        // The reads started here answer later; until then the sheet shows what the facts hold.
        publishSheet_->load();
        return publishSheet_;
    }
    case PageSheet::Kind::connectTestCopy:
        return new LocalDeviceAccessSheet(company_, close_);
    case PageSheet::Kind::ownerPassword:
        return new OwnerPasswordRecoverySheet(company_, std::nullopt, close_);
    }
    return nullptr;
}

void PageSheetView::follow()
{
    // When the store returns no record for the id, the last known company stays in use. The
    // renewal comes first because the facts are read for company_.
    if (const Company* listed = store_.listedCompany(company_.id))
        company_ = *listed;
    facts_ = store_.facts(company_);
    // The way back also uses runSheet_, and its text is fixed when it is built, so the kind has to
    // be tested before the text is replaced.
    if (runSheet_ && sheet_.kind() == PageSheet::Kind::getLive)
        runSheet_->setText(getLiveText(facts_.newerOnLive()));
    if (updateSheet_)
        updateSheet_->setFacts(facts_);
    if (publishSheet_)
        publishSheet_->setFacts(facts_);
}
