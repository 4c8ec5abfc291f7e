#include "Store.h"

#include "Clipboard.h"
#include "CodingAgentApps.h"
#include "DesktopApps.h"
#include "DesktopOpener.h"
#include "Engine.h"
#include "EngineReads.h"
#include "FailureText.h"
#include "FileReveal.h"
#include "HelpLogRecords.h"
#include "OpenAnswer.h"
#include "SchemeHandlers.h"
#include "TerminalRunner.h"

#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QUrl>

namespace {

const QString codingAgentKey = QStringLiteral("codingAgent");
const QString claudeAgent = QStringLiteral("claude");
const QString codexAgent = QStringLiteral("codex");

// What an address the engine hands back may be, by what was asked to open: a browser address
// always; the agent's own link when the agent is what opens; a file or folder of this computer
// when that is what opens. Anything else (a script, an unknown handler) is never started.
QStringList allowedSchemes(const QString& target)
{
    QStringList schemes = DesktopOpener::webSchemes();
    if (target == claudeAgent)
        schemes << CodingAgentApps::claudeScheme();
    if (target == QLatin1String("folder") || target == QLatin1String("test-data"))
        schemes << QStringLiteral("file");
    return schemes;
}

// Only the unreserved characters stay as they are, so a value can never add a query key.
QByteArray queryValue(const QString& value)
{
    if (!value.isValidUtf16())
        return {};
    return QUrl::toPercentEncoding(value);
}

QString terminalNote(const QString& agent, const QString& name)
{
    return agent + QStringLiteral(" opens in Terminal for ") + name
        + QStringLiteral(". The brief is on the clipboard: paste it there. Without a coding agent, choose Show "
                         "support file under More.");
}

// The agent's own link: a new session in the folder, with the brief as its first request.
QUrl agentLink(const QString& brief, const QString& folder)
{
    const QByteArray link = CodingAgentApps::claudeScheme().toLatin1() + "://code/new?q=" + queryValue(brief)
        + "&folder=" + queryValue(folder);
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QCoro::Task<> runOpen(QPointer<Store> self, QString companyId, QString target)
{
    const QStringList words{QStringLiteral("open"), companyId, target, QStringLiteral("--hand-back")};
    EngineReading<OpenAnswer> reading = co_await readOrFailure<OpenAnswer>(words);
    if (!self)
        co_return;
    if (!reading.answer) {
        self->message = reading.failure;
        co_return;
    }
    if (!reading.answer->url)
        co_return;
    // A refused or unparsable address opens nothing and is not reported.
    if (const std::optional<QUrl> url = DesktopOpener::parseAddress(*reading.answer->url))
        DesktopOpener::current().open(*url, allowedSchemes(target));
}

QCoro::Task<> runOpenFrame(QPointer<Store> self, QString word)
{
    QString failure;
    try {
        const QStringList words{QStringLiteral("open-frame"), word};
        co_await Engine::call<std::map<QString, bool>>(words);
        co_return;
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (self)
        self->message = failure;
}

// The engine's help answer, or none with its failure in the store's message.
QCoro::Task<std::optional<HelpAnswer>> readHelp(QPointer<Store> self, QString companyId, QString version)
{
    QString failure;
    try {
        const QStringList words{QStringLiteral("help"), companyId, QStringLiteral("--version"), version};
        HelpAnswer answer = co_await Engine::call<HelpAnswer>(words);
        co_return answer;
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (self)
        self->message = failure;
    co_return std::nullopt;
}

} // namespace

void Store::open(const Company& company, const QString& target)
{
    runOpen(this, company.id, target);
}

void Store::openByClick(const Company& company, const QString& target)
{
    // Quick clicks on a running company's point would open its address once for each click.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime& last = lastOpened[{company.id, target}];
    if (!last.isNull() && last.msecsTo(now) >= 0 && last.msecsTo(now) < doubleClickInterval())
        return;
    last = now;
    open(company, target);
}

void Store::openFrame(const QString& word)
{
    runOpenFrame(this, word);
}

QCoro::Task<> Store::loadLog(Company company)
{
    const QPointer<Store> self(this);
    const QStringList words{QStringLiteral("log"), company.id, QStringLiteral("--lines"), QStringLiteral("300")};
    // On a failed read the lines already shown stay.
    std::optional<LogLines> answer = co_await quietRead<LogLines>(words);
    if (self && answer)
        logs.put(company.id, std::move(answer->lines));
}

QCoro::Task<bool> Store::getHelp(Company company, QString version)
{
    const QPointer<Store> self(this);
    const std::optional<HelpAnswer> help = co_await readHelp(self, company.id, version);
    if (!self || !help)
        co_return false;

    const QUrl link = agentLink(help->brief, company.dir);
    const bool handled = link.isValid() && SchemeHandlers::current().canOpen(link);
    // A link the desktop would not open falls back to the clipboard, so the brief is never lost.
    const bool opened = handled && DesktopOpener::current().open(link, {CodingAgentApps::claudeScheme()});
    if (opened)
        co_return true;

    Clipboard::current().putPlainText(help->brief);
    runOpen(self, company.id, claudeAgent);
    message = terminalNote(QStringLiteral("Your coding agent"), company.name);
    co_return false;
}

QCoro::Task<bool> Store::handToAgent(Company company)
{
    const QPointer<Store> self(this);
    if (codingAgent() != codexAgent) {
        const bool viaLink = co_await getHelp(company, company.installed);
        co_return viaLink;
    }
    const std::optional<HelpAnswer> help = co_await readHelp(self, company.id, company.installed);
    if (!self || !help)
        co_return false;
    Clipboard::current().putPlainText(help->brief);
    const bool found = DesktopApps::current().find(CodingAgentApps::codexDesktopId()).has_value();
    openCodex(company.dir);
    message = found ? QStringLiteral("Codex opens in ") + company.name
            + QStringLiteral(". The brief is on the clipboard: paste it there.")
                    : terminalNote(QStringLiteral("Codex"), company.name);
    co_return false;
}

QCoro::Task<> Store::showSupportFile(Company company)
{
    const QPointer<Store> self(this);
    const std::optional<HelpAnswer> help = co_await readHelp(self, company.id, company.installed);
    if (self && help)
        FileReveal::current().reveal(help->file);
}

void Store::openAgent(const Company& company)
{
    if (codingAgent() == codexAgent)
        openCodex(company.dir);
    else
        open(company, claudeAgent);
}

void Store::openCodex(const QString& folder)
{
    const QString codex = CodingAgentApps::codexDesktopId();
    DesktopApps& apps = DesktopApps::current();
    if (apps.find(codex)) {
        apps.launch(codex, {QUrl::fromLocalFile(folder)});
        return;
    }
    // The folder is the working folder and the command its own word: no shell line is built.
    TerminalRunner::current().run(folder, {codexAgent});
}

QString Store::codingAgent() const
{
    const QSettings settings;
    return settings.contains(codingAgentKey) ? settings.value(codingAgentKey).toString() : claudeAgent;
}

void Store::setCodingAgent(const QString& agent)
{
    QSettings().setValue(codingAgentKey, agent);
    // Views bound to the setting read it again.
    fieldChanged();
}
