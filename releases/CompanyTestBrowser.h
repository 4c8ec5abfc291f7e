#pragma once

#include "Json.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

// The engine's answer to "company-test-try": where the company's protected Test room answers and
// the value it must send back to prove it is the company's.
struct CompanyTestBrowser {
    QString company;
    // Scheme and host only: "https://test.acme.example".
    QString origin;
    // 64 lower-case hexadecimal digits, sent back in the "X-Quorvane-Site" field.
    QString binding;

    static CompanyTestBrowser fromJson(const Json::Fields& f);

    static inline const QString notVerified = QStringLiteral("The company’s Test address could not be verified.");
    static inline const QString unreachable =
        QStringLiteral("This Mac cannot reach the company’s Test address with trusted HTTPS.");
    static inline const QString notTheRoom =
        QStringLiteral("The Test address did not answer from the company’s protected Test room.");

    // Checks the answer for the company asked about, then asks the origin's "__session" over
    // HTTPS: only a 401 of that address carrying the binding proves it. Gives the origin; throws
    // an EngineError with one of the three sentences above. Nothing is sent when the answer's
    // shape is wrong.
    QCoro::Task<QUrl> verifiedURL(QString companyId) const;
};
