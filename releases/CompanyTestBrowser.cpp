/*
 * Proves that an address belongs to a company before handing it out. The record's own fields are
 * checked first, then one HTTPS request is awaited and its answer compared with the binding; each
 * failure leaves as an EngineError.
 */
#include "CompanyTestBrowser.h"

#include "EngineError.h"
#include "HttpsProbe.h"

#include <QRegularExpression>

CompanyTestBrowser CompanyTestBrowser::fromJson(const Json::Fields& f)
{
    // Filled by position, so the order must match the struct's fields; all three are strings, and
    // a swap would still compile.
    return {f.req<QString>("company"), f.req<QString>("origin"), f.req<QString>("binding")};
}

QCoro::Task<QUrl> CompanyTestBrowser::verifiedURL(QString companyId) const
{
    static const QRegularExpression originShape(QStringLiteral("^https://[a-z0-9-]+(?:\\.[a-z0-9-]+)+$"));
    static const QRegularExpression bindingShape(QStringLiteral("^[a-f0-9]{64}$"));
    // The answer is copied first: the check outlives the record it was called on.
    const QString origin = this->origin;
    const QString binding = this->binding;
    if (company != companyId || !originShape.match(origin).hasMatch() || !bindingShape.match(binding).hasMatch())
        throw EngineError(notVerified);
    const QUrl originUrl(origin, QUrl::StrictMode);
    if (!originUrl.isValid() || originUrl.host().isEmpty())
        throw EngineError(notVerified);

    // The path goes on a copy, so the caller gets the origin without it.
    QUrl session = originUrl;
    session.setPath(QStringLiteral("/__session"));
    HttpsProbeRequest request;
    request.url = session;
    request.fields = {{"Accept", "application/json"}};
    request.idleTimeout = std::chrono::seconds(5);
    request.totalTimeout = std::chrono::seconds(8);
    const HttpsProbeResult result = co_await HttpsProbe::get(request);
    if (!result.answered())
        throw EngineError(unreachable);
    const HttpsHead& head = *result.head;
    const std::optional<QByteArray> site = head.field("X-Quorvane-Site");
    // Comparing the URL too refuses an answer that came from another address.
    if (head.url != session || head.status != 401 || !site || *site != binding.toLatin1())
        throw EngineError(notTheRoom);
    co_return originUrl;
}
