#pragma once

#include "Engine.h"
#include "FailureText.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

// A read whose failure the store shows as "nothing new": an error answer, a run that cannot start
// or an answer that does not fit all come back as none, the same as a null answer.
template <typename T>
QCoro::Task<std::optional<T>> quietRead(QStringList words)
{
    try {
        std::optional<T> read = co_await Engine::call<std::optional<T>>(std::move(words));
        co_return read;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// An engine answer, or else the sentence its failure shows the user.
template <typename T>
struct EngineReading {
    std::optional<T> answer;
    QString failure;
};

// A read whose failure the store puts into words.
template <typename T>
QCoro::Task<EngineReading<T>> readOrFailure(QStringList words)
{
    EngineReading<T> reading;
    try {
        T read = co_await Engine::call<T>(std::move(words));
        reading.answer = std::move(read);
    } catch (const std::exception& e) {
        reading.failure = failureText(e);
    }
    co_return reading;
}
