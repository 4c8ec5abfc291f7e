#pragma once

#include "StoreTestKit.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <optional>
#include <vector>

// What the device access tests share: a company that reaches Live through this computer's
// device access, the engine's access answers, and a clock the test moves by hand.
namespace DeviceAccessKit {

inline QJsonObject deviceCompany(const QString& id, const QString& state = QStringLiteral("stopped"))
{
    QJsonObject company = StatusFixture::company(id, state);
    company["companyDataOnly"] = true;
    return company;
}

inline Company record(const QJsonObject& json)
{
    return Json::read<Company>(json);
}

inline QJsonObject reading(const QString& state)
{
    return QJsonObject{{"state", state}};
}

inline FakeEngine::Reply offer(bool enabled, const QStringList& profiles)
{
    return FakeEngine::Reply::json(
        QJsonObject{{"enabled", enabled}, {"credentialProfiles", QJsonArray::fromStringList(profiles)}});
}

inline FakeEngine::Reply staged(const QString& url)
{
    return FakeEngine::Reply::json(QJsonObject{{"authorizeUrl", url}});
}

// The time the store's device access goes by, moved only by the test.
struct HandClock {
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    void advance(int seconds) { now = now.addSecs(seconds); }
    void use(Store& store)
    {
        store.accessClock = [this] { return now; };
    }
};

// The phases of one company's connect as the store publishes them, a repeat written once;
// -1 stands for no phase.
class PhaseLog {
public:
    PhaseLog(Store& store, QString id) : store_(store), id_(std::move(id))
    {
        connection_ = QObject::connect(&store_, &Store::changed, [this] { note(); });
    }
    ~PhaseLog() { QObject::disconnect(connection_); }
    PhaseLog(const PhaseLog&) = delete;
    PhaseLog& operator=(const PhaseLog&) = delete;

    // Up to now, including a change whose notice is still queued.
    const std::vector<int>& phases()
    {
        note();
        return phases_;
    }

private:
    void note()
    {
        const ConnectPhase* phase = store_.connecting.entry(id_);
        const int value = phase ? int(*phase) : -1;
        if (phases_.empty() || phases_.back() != value)
            phases_.push_back(value);
    }

    Store& store_;
    QString id_;
    QMetaObject::Connection connection_;
    std::vector<int> phases_;
};

constexpr int checking = int(ConnectPhase::checking);
constexpr int stopping = int(ConnectPhase::stopping);
constexpr int key = int(ConnectPhase::key);
constexpr int sending = int(ConnectPhase::sending);
constexpr int browser = int(ConnectPhase::browser);
constexpr int noPhase = -1;

} // namespace DeviceAccessKit
