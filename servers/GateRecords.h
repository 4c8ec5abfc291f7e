#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// The answer of "server-apps": what runs behind a server's deploy gate, as the engine reads it
// with a key that can only look.

struct AppReady {
    bool deployKey = false;
    bool frontendEnv = false;
    QString problem;

    static AppReady fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(deployKey, frontendEnv, problem); }
};

struct GateKey {
    QString name;
    QString ability;
    QString fingerprint;
    std::vector<QString> verbs;
    QString problem;

    static GateKey fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(name, ability, fingerprint, verbs, problem); }
};

struct AppPart {
    QString sha;
    std::optional<QString> since;
    std::optional<QString> by;

    static AppPart fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(sha, since, by); }
};

struct AppCommit {
    QString sha;
    QString subject;
    std::optional<QString> at;
    std::optional<QString> by;

    static AppCommit fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(sha, subject, at, by); }
};

struct AppEarlier {
    std::vector<AppCommit> backend;
    std::vector<AppCommit> frontend;

    static AppEarlier fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(backend, frontend); }
};

struct AppContainer {
    QString name;
    QString state;
    QString health;

    static AppContainer fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(name, state, health); }
};

struct AppHold {
    QString by;
    std::optional<QString> since;
    QString why;

    static AppHold fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(by, since, why); }
};

struct AppLast {
    QString verb;
    QString part;
    QString sha;
    QString result;
    QString at;
    QString by;
    QString reason;

    static AppLast fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(verb, part, sha, result, at, by, reason); }
};

struct AppDeploy {
    QString at;
    QString event;
    QString verb;
    QString stack;
    QString part;
    QString sha;
    QString key;
    QString result;
    QString reason;

    static AppDeploy fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(at, event, verb, stack, part, sha, key, result, reason); }
};

struct AppStack {
    QString slug;
    std::optional<QString> branch;
    std::optional<AppPart> backend;
    std::optional<AppPart> frontend;
    AppEarlier earlier;
    std::optional<AppHold> held;
    std::optional<AppLast> last;
    std::vector<AppContainer> containers;
    std::vector<AppCommit> commits;

    // The slug with its first character upper-cased.
    QString name() const;
    // The newest commit when the backend does not run it yet.
    std::optional<AppCommit> newer() const;
    // The earlier commits of a part: the frontend's for exactly "frontend", else the backend's.
    const std::vector<AppCommit>& earlierOf(const QString& part) const;
    // One line about the containers.
    QString containersLine() const;

    // Two shas name the same commit when both are there, neither is empty and one is a prefix
    // of the other, so a short sha matches its full form.
    static bool same(const std::optional<QString>& a, const std::optional<QString>& b);

    static AppStack fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(slug, branch, backend, frontend, earlier, held, last, containers, commits); }
};

struct AppsView {
    std::optional<QString> gate;
    bool full = false;
    std::optional<AppReady> ready;
    std::vector<AppStack> stacks;
    std::vector<AppDeploy> history;
    std::optional<std::vector<GateKey>> keys;
    QString keysError;

    // The gate's person key with this fingerprint, the only kind this computer acts with.
    std::optional<GateKey> personKey(const std::optional<QString>& fingerprint) const;

    static AppsView fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(gate, full, ready, stacks, history, keys, keysError); }
};

// The first 7 characters of a commit sha, or all of a shorter text.
QString shortSha(const QString& sha);
