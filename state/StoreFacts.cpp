#include "Store.h"

#include <QSettings>
#include <QStringList>

namespace {

QString laterKey(const QString& companyId)
{
    return QStringLiteral("later.") + companyId;
}

} // namespace

std::optional<QString> Store::currentAccess(const QString& companyId) const
{
    if (const LocalAccessReading* reading = localReadings.entry(companyId))
        return reading->state;
    if (const QString* shown = localAccess.entry(companyId))
        return *shown;
    return std::nullopt;
}

CompanyFacts Store::facts(const Company& company) const
{
    const QString& id = company.id;
    CompanyFacts facts;
    facts.company = company;

    if (const std::vector<PlaceView>* list = places.entry(id))
        if (const PlaceView* live = firstLivePlace(*list))
            facts.live = *live;

    if (const QString* access = localAccess.entry(id))
        facts.connected = LocalConnect::connected().contains(*access);

    facts.accessEnded = LocalConnect::ended().contains(currentAccess(id).value_or(QString()));

    if (const ChangesState* state = changes.entry(id))
        facts.changes = *state;
    if (const VersionChoices* offered = choices.entry(id))
        facts.choices = *offered;
    if (const TrialStatus* status = trials.entry(id))
        facts.trial = *status;

    const QStringList putOff = QSettings().value(laterKey(id)).toStringList();
    facts.later = std::set<QString>(putOff.begin(), putOff.end());
    facts.missing = missing();
    return facts;
}

void Store::later(const Company& company, const QString& version)
{
    QSettings settings;
    QStringList putOff = settings.value(laterKey(company.id)).toStringList();
    putOff.append(version);
    settings.setValue(laterKey(company.id), putOff);
    // Nothing published changed, but every view's facts did.
    fieldChanged();
}
