#pragma once

#include "Json.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// What "cloudflare-verify" says of a token, and the form in which the last check is kept.
struct CloudflareCheck {
    // A Cloudflare account or zone that the token reaches.
    struct Named {
        QString id;
        QString name;

        static Named fromJson(const Json::Fields& f) { return {f.req<QString>("id"), f.req<QString>("name")}; }
        QJsonObject toJson() const;
        friend bool operator==(const Named&, const Named&) = default;
    };

    bool ok = false;
    QString status;
    std::optional<QString> expires;
    std::vector<Named> accounts;
    std::vector<Named> zones;
    std::optional<QString> problem;
    std::optional<QString> checkedAt;

    static CloudflareCheck fromJson(const Json::Fields& f);
    // Absent optional fields are left out.
    QJsonObject toJson() const;
    QByteArray encoded() const;
    friend bool operator==(const CloudflareCheck&, const CloudflareCheck&) = default;
};
