/*
 * Gathers what the store holds about one company into a single CompanyFacts value and records the
 * versions put off for it. facts() copies from the store's entries and leaves a field at its
 * default where there is none. Put-off versions live in QSettings; putOff() reads them once into
 * putOff_, and later() writes to both so that the two stay in step.
 */
#include "Store.h"

#include <QSettings>
#include <QStringList>

namespace {

const QString laterPrefix = QStringLiteral("later.");

QString laterKey(const QString& companyId)
{
    return laterPrefix + companyId;
}

} // namespace

std::optional<QString> Store::currentAccess(const QString& companyId) const
{
    // The reading's own state comes before the shown word, since take() stores reading.shown(),
    // which may be a different word.
    if (const LocalAccessReading* reading = localReadings.entry(companyId))
        return reading->state;
    if (const QString* shown = localAccess.entry(companyId))
        return *shown;
    return std::nullopt;
}

const std::map<QString, QStringList>& Store::putOff() const
{
    if (!putOff_) {
        putOff_.emplace();
        const QSettings settings;
        for (const QString& key : settings.childKeys())
            if (key.startsWith(laterPrefix))
                (*putOff_)[key.mid(laterPrefix.size())] = settings.value(key).toStringList();
    }
    return *putOff_;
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

    // Goes by the reading's state first, unlike connected above, which goes by the shown word
    // alone.
    facts.accessEnded = LocalConnect::ended().contains(currentAccess(id).value_or(QString()));

    if (const ChangesState* state = changes.entry(id))
        facts.changes = *state;
    if (const VersionChoices* offered = choices.entry(id))
        facts.choices = *offered;
    if (const TrialStatus* status = trials.entry(id))
        facts.trial = *status;

    if (id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\'))) {
        // A key with a separator names a group, which the list read at first does not hold.
        const QStringList versions = QSettings().value(laterKey(id)).toStringList();
        facts.later = std::set<QString>(versions.begin(), versions.end());
    } else if (const auto found = putOff().find(id); found != putOff().end()) {
        facts.later = std::set<QString>(found->second.begin(), found->second.end());
    }
    facts.missing = missing();
    return facts;
}

void Store::later(const Company& company, const QString& version)
{
    QSettings settings;
    QStringList versions = settings.value(laterKey(company.id)).toStringList();
    // A version put off twice is stored twice; facts() folds the copies into one by building a
    // set.
    versions.append(version);
    settings.setValue(laterKey(company.id), versions);
    // A list not read yet is left alone: the first putOff() call finds this version in the
    // settings.
    if (putOff_)
        (*putOff_)[company.id] = versions;
    // Nothing published changed, but every view's facts did.
    fieldChanged();
}
