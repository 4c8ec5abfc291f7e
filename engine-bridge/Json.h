#pragma once

#include "UserError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <concepts>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

// Strict reading of engine answers: a required field that is missing, null or of another JSON
// type fails, an optional one may be missing or null but never of another type, unknown keys are
// ignored and nothing is defaulted. Every failure is a DecodeError naming the path.
namespace Json {

// Parses one whole answer. Top-level null and scalars are valid answers, which QJsonDocument
// refuses alone, so the text is read inside a list. Empty or broken text throws.
QJsonValue parse(const QByteArray& bytes);

// Integers travel as JSON numbers (doubles): integral and within ±2^53, or it fails.
qint64 toInteger(const QJsonValue& value, const QString& path);

template <typename T>
struct Reader;

template <typename T>
T read(const QJsonValue& value, const QString& path = QStringLiteral("$"))
{
    return Reader<T>::read(value, path);
}

// Reads a part of a value with a path relative to it, and names the part's path only when it fails:
// building every path on success would be most of the cost of a large answer.
template <typename T, typename PathOf>
T within(const QJsonValue& value, PathOf pathOf)
{
    try {
        return Reader<T>::read(value, QString());
    } catch (const DecodeError& e) {
        throw DecodeError(pathOf() + e.detail());
    }
}

// Reads the fields of one object. `path` names the object in failures.
class Fields {
public:
    Fields(const QJsonValue& value, QString path);

    template <typename T>
    T req(const char* key) const
    {
        const QJsonValue v = object_.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            throw DecodeError(path_ + "." + key + ": missing");
        return within<T>(v, [&] { return path_ + "." + key; });
    }

    template <typename T>
    std::optional<T> opt(const char* key) const
    {
        const QJsonValue v = object_.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return within<T>(v, [&] { return path_ + "." + key; });
    }

    const QJsonObject& object() const { return object_; }
    const QString& path() const { return path_; }

private:
    QJsonObject object_;
    QString path_;
};

template <>
struct Reader<QString> {
    static QString read(const QJsonValue& v, const QString& path);
};
template <>
struct Reader<bool> {
    static bool read(const QJsonValue& v, const QString& path);
};
template <>
struct Reader<qint64> {
    static qint64 read(const QJsonValue& v, const QString& path) { return toInteger(v, path); }
};
template <>
struct Reader<int> {
    static int read(const QJsonValue& v, const QString& path);
};
template <>
struct Reader<double> {
    static double read(const QJsonValue& v, const QString& path);
};
template <>
struct Reader<QJsonValue> {
    static QJsonValue read(const QJsonValue& v, const QString&) { return v; }
};
template <>
struct Reader<QJsonObject> {
    static QJsonObject read(const QJsonValue& v, const QString& path);
};

template <typename T>
struct Reader<std::vector<T>> {
    static std::vector<T> read(const QJsonValue& v, const QString& path)
    {
        if (!v.isArray())
            throw DecodeError(path + ": not a list");
        const QJsonArray array = v.toArray();
        std::vector<T> out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            out.push_back(within<T>(array.at(i), [&] { return path + "[" + QString::number(i) + "]"; }));
        return out;
    }
};

template <typename T>
struct Reader<std::map<QString, T>> {
    static std::map<QString, T> read(const QJsonValue& v, const QString& path)
    {
        if (!v.isObject())
            throw DecodeError(path + ": not an object");
        const QJsonObject object = v.toObject();
        std::map<QString, T> out;
        for (auto it = object.begin(); it != object.end(); ++it)
            out.emplace(it.key(), within<T>(it.value(), [&] { return path + "." + it.key(); }));
        return out;
    }
};

// Inside a list or map, an element may itself be optional (JSON null reads as none).
template <typename T>
struct Reader<std::optional<T>> {
    static std::optional<T> read(const QJsonValue& v, const QString& path)
    {
        if (v.isNull() || v.isUndefined())
            return std::nullopt;
        return Json::read<T>(v, path);
    }
};

// A record: a type with `static T fromJson(const Json::Fields&)`.
template <typename T>
    requires requires(const Fields& f) { { T::fromJson(f) } -> std::same_as<T>; }
struct Reader<T> {
    static T read(const QJsonValue& v, const QString& path) { return T::fromJson(Fields(v, path)); }
};

// An enumeration: a type with `static std::optional<E> fromWord(const QString&)` found by ADL
// through `enumFromWord(E{}, word)`.
template <typename E>
    requires std::is_enum_v<E> && requires(const QString& w) { { enumFromWord(E{}, w) } -> std::same_as<std::optional<E>>; }
struct Reader<E> {
    static E read(const QJsonValue& v, const QString& path)
    {
        const QString word = Reader<QString>::read(v, path);
        const std::optional<E> e = enumFromWord(E{}, word);
        if (!e)
            throw DecodeError(path + ": unknown word \"" + word + "\"");
        return *e;
    }
};

} // namespace Json
