#include "Store.h"

#include "Engine.h"
#include "EngineCommands.h"
#include "EngineReads.h"
#include "FailureText.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace {

constexpr qint64 idlePollGap = 10000;

// The commands whose features are hidden or refused when the engine lacks them.
const QStringList probedCommands = {QStringLiteral("changes"), QStringLiteral("publish-live"),
    QStringLiteral("get-live"), QStringLiteral("try-change"), QStringLiteral("try-request")};

// The status an answer replaces is freed on a worker: its many small parts would take the GUI
// thread milliseconds at a thousand companies.
void freeAside(std::optional<ControlStatus> old)
{
    if (!old)
        return;
    auto held = std::make_shared<ControlStatus>(std::move(*old));
    answerThreads().start([held = std::move(held)]() mutable { held.reset(); });
}

bool applicationActive()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char('.') || c.isSpace();
}

// The words the engine lists after its phrase: "status, start, changes and get-live."
QStringList knownWords(QString text)
{
    text = text.mid(unknownCommandPhrase.size() + 1);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    text = text.mid(begin, end - begin);
    text.replace(QStringLiteral(" and "), QStringLiteral(", "));
    QStringList words;
    for (const QString& piece : text.split(QStringLiteral(", ")))
        words << piece.trimmed();
    return words;
}

} // namespace

StatusRefresh::Work Store::statusRead()
{
    return [self = QPointer<Store>(this)]() -> QCoro::Task<> {
        if (!self)
            return []() -> QCoro::Task<> { co_return; }();
        return self->readStatus();
    };
}

QCoro::Task<> Store::refresh(bool poll)
{
    co_await statusRefresh.run(poll, statusRead());
}

bool Store::pollDue(bool active, const QDateTime& now, const QDateTime& lastAsked)
{
    return active || lastAsked.isNull() || lastAsked.msecsTo(now) >= idlePollGap;
}

void Store::pollTick()
{
    if (pollDue(applicationActive(), pollClock(), lastAsked))
        statusRefresh.run(true, statusRead());
}

QCoro::Task<> Store::readStatus()
{
    const QPointer<Store> self(this);
    lastAsked = pollClock();
    const QUuid token = QUuid::createUuid();
    // While a Quick look change is in flight the read does not claim the token.
    if (!quickLookSettingPending())
        quickLookSettingRead = token;

    const QStringList words{QStringLiteral("status")};
    EngineReading<ControlStatus> reading = co_await readOrFailure<ControlStatus>(words);
    if (!self)
        co_return;
    if (!reading.answer) {
        // A broken engine fails every poll: the same sentence is shown once, not after every "OK".
        if (statusFailure != reading.failure) {
            statusFailure = reading.failure;
            message = reading.failure;
        }
        co_return;
    }
    statusFailure.reset();

    if (quickLookSettingRead == token && quickLookAllowed() != reading.answer->quickLookAllowed)
        quickLookAllowed = reading.answer->quickLookAllowed;
    freeAside(status.exchange(std::move(reading.answer)));

    // A company chosen while the read ran stays selected when the answer lists it.
    const std::vector<Company>& listed = status()->companies;
    const bool keep = selected() && std::any_of(listed.begin(), listed.end(), [&](const Company& company) {
        return company.id == *selected();
    });
    if (!keep)
        selected = listed.empty() ? std::nullopt : std::optional<QString>(listed.front().id);
    if (listed.size() < 2)
        showingAll = false;

    if (pendingLoginStarts) {
        std::set<QString> ids = std::move(*pendingLoginStarts);
        pendingLoginStarts.reset();
        startLoginCompanies(std::move(ids));
    }
}

QCoro::Task<> Store::probeCommands()
{
    const QPointer<Store> self(this);
    QByteArray output;
    try {
        const QStringList words{QStringLiteral("which-commands")};
        output = co_await Engine::run(words);
    } catch (const std::exception&) {
        co_return;
    }
    if (!self)
        co_return;

    std::optional<EngineError> error;
    try {
        error = EngineError::inAnswer(Json::parse(output));
    } catch (const std::exception&) {
        co_return;
    }
    if (!error || !isUnknownCommand(error->error()))
        co_return;

    const QStringList known = knownWords(error->error());
    QStringList lacking;
    for (const QString& command : probedCommands)
        if (!known.contains(command))
            lacking << command;
    if (!lacking.isEmpty())
        missing.update([&](std::set<QString>& words) { words.insert(lacking.begin(), lacking.end()); });
}
