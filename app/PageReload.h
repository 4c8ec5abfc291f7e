#pragma once

#include "CancelToken.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTimer;

class Store;

// Keeps the shown company's page fresh: loads it at once, and again 30 seconds after each load
// has ended, for as long as the same company is shown. Each load takes the company's record as
// the store holds it at that moment, found by id, so a change of its mode or flags counts.
class PageReload : public QObject {
    Q_OBJECT
public:
    static constexpr int pauseMs = 30000;

    explicit PageReload(Store& store, QObject* parent = nullptr);
    ~PageReload() override;

    // The company shown now (none: stop reloading). The same id keeps the running loop.
    void follow(const std::optional<QString>& companyId);
    const std::optional<QString>& following() const { return companyId_; }

    // The pause between loads; tests shorten it.
    void setPause(int milliseconds) { pause_ = milliseconds; }

private:
    void stop();

    Store& store_;
    std::optional<QString> companyId_;
    CancelToken cancel_;
    std::shared_ptr<QTimer> pauseTimer_;
    int pause_ = pauseMs;
};
