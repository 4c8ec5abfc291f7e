#pragma once

#include "Json.h"
#include "UserError.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The engine's error answer {"error": text}, and every failure that is worded like one. The text
// reaches the user unchanged.
class EngineError : public UserError {
public:
    explicit EngineError(QString error) : UserError(std::move(error)) {}
    const QString& error() const noexcept { return userText(); }

    static inline const QString launchPrefix = QStringLiteral("Quorvane cannot start its engine: ");
    // The engine could not be started; `reason` is the system's description.
    static EngineError launchFailure(const QString& reason) { return EngineError(launchPrefix + reason); }

    static EngineError fromJson(const Json::Fields& f) { return EngineError(f.req<QString>("error")); }
    QJsonObject toJson() const { return QJsonObject{{QStringLiteral("error"), error()}}; }

    // Any object with an "error" text is an error answer, whatever else it holds; a list never is.
    static std::optional<EngineError> inAnswer(const QJsonValue& answer)
    {
        if (!answer.isObject())
            return std::nullopt;
        const QJsonValue e = answer.toObject().value(QLatin1String("error"));
        if (!e.isString())
            return std::nullopt;
        return EngineError(e.toString());
    }
};
