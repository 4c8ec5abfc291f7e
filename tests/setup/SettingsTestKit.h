#pragma once

#include "AwaitTask.h"
#include "CloudflareToken.h"
#include "FakeEngine.h"
#include "FakeOwnerApproval.h"
#include "Keyring.h"
#include "ScopedCurrent.h"
#include "StoreTestKit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>

// Shown within `root`: neither the widget nor a parent up to `root` is hidden.
inline bool shown(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget())
        if (w->isHidden())
            return false;
    return widget != nullptr;
}

// The texts of the buttons shown within `root`.
inline QStringList shownButtons(const QWidget* root)
{
    QStringList out;
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (shown(b, root))
            out << b->text();
    return out;
}

// An in-memory keyring that can be told to fail.
class FakeKeyring : public Keyring {
public:
    std::map<std::pair<QString, QString>, QString> items;
    // Every operation fails with this text.
    std::optional<QString> failure;
    // Only deleting fails with this text.
    std::optional<QString> removeFailure;
    int writes = 0;

    QCoro::Task<std::optional<QString>> read(QString service, QString account) override
    {
        if (failure)
            throw Failure(*failure);
        const auto found = items.find({service, account});
        if (found == items.end())
            co_return std::nullopt;
        // A copy made by name: g++ 12 moves out of a plain lvalue in co_return.
        const QString secret = found->second;
        co_return secret;
    }

    QCoro::Task<> write(QString service, QString account, QString secret, QString) override
    {
        if (failure)
            throw Failure(*failure);
        ++writes;
        items[{service, account}] = secret;
        co_return;
    }

    QCoro::Task<> remove(QString service, QString account) override
    {
        if (failure)
            throw Failure(*failure);
        if (removeFailure)
            throw Failure(*removeFailure);
        items.erase({service, account});
        co_return;
    }

    std::optional<QString> token() const
    {
        const auto found = items.find({CloudflareToken::service, CloudflareToken::account});
        return found == items.end() ? std::nullopt : std::optional<QString>(found->second);
    }
};

// The keyring and the owner's approval replaced by stand-ins, the engine by the scripted one,
// and the Cloudflare settings cleared.
class CloudflareTest : public ::testing::Test {
protected:
    FakeEngine engine;
    FakeKeyring keyring;
    FakeOwnerApproval approval;
    ScopedCurrent<Keyring> useKeyring{&keyring};
    ScopedCurrent<OwnerApproval> useApproval{&approval};

    void SetUp() override
    {
        QSettings settings;
        settings.remove(CloudflareToken::accountIDKey);
        settings.remove(CloudflareToken::lastCheckKey);
    }

    static QJsonObject works(const QString& expires = QString())
    {
        QJsonObject answer{{"ok", true}, {"status", "active"},
            {"accounts", QJsonArray{QJsonObject{{"id", "a1"}, {"name", "Acme Account"}}}},
            {"zones", QJsonArray{QJsonObject{{"id", "z1"}, {"name", "acme.example"}}}}};
        if (!expires.isEmpty())
            answer["expires"] = expires;
        return answer;
    }

    static QJsonObject fails(const QString& problem = QString())
    {
        QJsonObject answer{{"ok", false}, {"status", "invalid"}, {"accounts", QJsonArray{}}, {"zones", QJsonArray{}}};
        if (!problem.isEmpty())
            answer["problem"] = problem;
        return answer;
    }

    // The JSON object the engine got on standard input for its nth "cloudflare-verify".
    QJsonObject sentInput(int index = 0) const
    {
        const auto calls = engine.callsOf({"cloudflare-verify"});
        if (index >= int(calls.size()) || !calls[size_t(index)].input)
            return {};
        return QJsonDocument::fromJson(*calls[size_t(index)].input).object();
    }

    static bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000)
    {
        return QTest::qWaitFor(condition, milliseconds);
    }
};
