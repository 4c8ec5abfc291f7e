#pragma once

#include "SchemeHandlers.h"

#include <QMap>

// Test double: the handlers are the entries of `handlers` (lower-case scheme → desktop-file id).
class FakeSchemeHandlers : public SchemeHandlers {
public:
    QMap<QString, QString> handlers;

    std::optional<QString> handlerFor(const QString& scheme) const override
    {
        const auto found = handlers.constFind(scheme.toLower());
        if (found == handlers.constEnd())
            return std::nullopt;
        return *found;
    }
};
