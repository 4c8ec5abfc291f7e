#include "Store.h"

#include "Semver.h"

#include "Engine.h"
#include "EngineReads.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The text of the first "Version" row of the company's first place named "Live".
QString liveVersionText(const std::vector<PlaceView>* places)
{
    if (!places)
        return {};
    const PlaceView* live = firstLivePlace(*places);
    if (!live)
        return {};
    for (const PlaceRow& row : live->rows)
        if (row.label == QLatin1String("Version"))
            return row.value;
    return {};
}

} // namespace

QCoro::Task<> Store::loadChoices(Company company, CancelToken cancel)
{
    const QPointer<Store> self(this);
    QStringList words{QStringLiteral("versions"), company.id};
    if (!company.companyDataOnly.value_or(false)) {
        if (const std::optional<QString> live = Semver::findIn(liveVersionText(places.entry(company.id))))
            words << QStringLiteral("--live") << *live;
    }

    // A failed read is silent: the missing entry says it all.
    std::optional<VersionChoices> answer = co_await quietRead<VersionChoices>(words);
    if (!self || cancel.cancelled())
        co_return;
    if (answer)
        choices.put(company.id, std::move(*answer));
    else
        choices.remove(company.id);
}
