/*
 * Reads and changes the Quick look setting, which stands for developer mode here. The setting, its
 * pending mark and its problem are shared Store state: the getters derive their answers from them,
 * and a change writes them before and after a single engine call.
 */
#include "Store.h"

#include "Engine.h"
#include "EngineReads.h"
#include "FailureText.h"

#include <QPointer>
#include <QStringList>

namespace {

// The answer of a Quick look change: the setting as the engine now has it.
struct QuickLookAnswer {
    bool quickLook = false;

    static QuickLookAnswer fromJson(const Json::Fields& f) { return {f.req<bool>("quickLook")}; }
};

} // namespace

bool Store::developerMode() const
{
    // A setting not known yet counts as off.
    return quickLookAllowed().value_or(false);
}

bool Store::canChangeDeveloperMode() const
{
    return !quickLookSettingPending() && quickLookAllowed().has_value();
}

std::optional<QString> Store::developerModeProblem() const
{
    // The failure of a change comes before the setting's absence from the status.
    if (quickLookSettingProblem())
        return quickLookSettingProblem();
    if (status() && !status()->quickLookAllowed)
        return QStringLiteral("This Launcher cannot read the Quick look setting.");
    return std::nullopt;
}

void Store::writeDeveloperMode(bool on)
{
    setDeveloperMode(on);
}

QCoro::Task<> Store::setDeveloperMode(bool on)
{
    // Nothing is sent while a change runs, before the setting is known, or when it already has
    // this value.
    if (quickLookSettingPending() || !quickLookAllowed() || *quickLookAllowed() == on)
        co_return;
    const QPointer<Store> self(this);
    quickLookSettingPending = true;
    // A status read that began before or during the change must not overwrite it.
    quickLookSettingRead.reset();
    quickLookSettingProblem = std::nullopt;

    const QStringList words{QStringLiteral("try-change"), QStringLiteral("--quick-look"),
        on ? QStringLiteral("on") : QStringLiteral("off")};
    EngineReading<QuickLookAnswer> reading = co_await readOrFailure<QuickLookAnswer>(words);
    if (!self)
        co_return;
    // The setting follows the engine's answer, not `on`; a failure leaves it as it was.
    if (reading.answer)
        quickLookAllowed = reading.answer->quickLook;
    else
        quickLookSettingProblem = reading.failure;
    quickLookSettingPending = false;
}
