#include "Json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <limits>

namespace Json {

QJsonValue parse(const QByteArray& bytes)
{
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    wrapped.append('[').append(bytes).append(']');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw DecodeError("$: not JSON (" + error.errorString() + ")");
    const QJsonArray array = doc.array();
    // "[]" or "[1,2]" would mean the bytes were empty or held more than one value.
    if (array.size() != 1)
        throw DecodeError(QStringLiteral("$: not one JSON value"));
    return array.at(0);
}

qint64 toInteger(const QJsonValue& value, const QString& path)
{
    if (!value.isDouble())
        throw DecodeError(path + ": not a number");
    // Qt keeps an integer it read exactly, so 2^53 + 1 is seen as itself, not as its nearest double;
    // a whole double such as 2.0 converts too. Two defaults tell a failed conversion from a value.
    const qint64 n = value.toInteger(0);
    constexpr qint64 limit = qint64(1) << 53; // beyond it a double no longer holds every integer
    if (n != value.toInteger(1) || n > limit || n < -limit)
        throw DecodeError(path + ": not an integer");
    return n;
}

Fields::Fields(const QJsonValue& value, QString path) : path_(std::move(path))
{
    if (!value.isObject())
        throw DecodeError(path_ + ": not an object");
    object_ = value.toObject();
}

QString Reader<QString>::read(const QJsonValue& v, const QString& path)
{
    if (!v.isString())
        throw DecodeError(path + ": not text");
    return v.toString();
}

bool Reader<bool>::read(const QJsonValue& v, const QString& path)
{
    if (!v.isBool())
        throw DecodeError(path + ": not a Boolean");
    return v.toBool();
}

int Reader<int>::read(const QJsonValue& v, const QString& path)
{
    const qint64 n = toInteger(v, path);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw DecodeError(path + ": integer out of range");
    return static_cast<int>(n);
}

double Reader<double>::read(const QJsonValue& v, const QString& path)
{
    if (!v.isDouble())
        throw DecodeError(path + ": not a number");
    return v.toDouble();
}

QJsonObject Reader<QJsonObject>::read(const QJsonValue& v, const QString& path)
{
    if (!v.isObject())
        throw DecodeError(path + ": not an object");
    return v.toObject();
}

} // namespace Json
