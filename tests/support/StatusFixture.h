#pragma once

// Valid engine answers as JSON, for tests to send through FakeEngine or to change one field of:
//   QJsonObject acme = StatusFixture::company("acme", "running");
//   acme["companyDataOnly"] = true;
//   engine.on({"status"}, FakeEngine::Reply::json(StatusFixture::status({acme})));
// Every required field is present; optional ones are left out unless named.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace StatusFixture {

QJsonObject company(const QString& id, const QString& state = QStringLiteral("stopped"));
// A company with every optional field and sub-record filled in.
QJsonObject fullCompany(const QString& id, const QString& state = QStringLiteral("running"));
QJsonObject status(const std::vector<QJsonObject>& companies);

} // namespace StatusFixture
