/*
 * Gives records equality and hashing from one list of fields. operator== and qHash call tied() and
 * walk the tuple, where the overloads of same and hashOf choose the treatment by field type and go
 * down into nested records. Both walks must treat a type alike, because equal records have to hash
 * equally.
 */
#pragma once

#include <QHashFunctions>
#include <QString>

#include <concepts>
#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

// Records compare field by field, and their texts by Unicode canonical equivalence, so a name
// the engine sends decomposed equals the same name sent composed. A record opts in by giving a
// `tied()` member that returns std::tie of all its fields; operator== and qHash then follow.
namespace Records {

template <typename T>
concept Tied = requires(const T& t) { t.tied(); };

inline QString canonical(const QString& s)
{
    return s.normalized(QString::NormalizationForm_C);
}

inline bool same(const QString& a, const QString& b)
{
    // Identical texts are settled at once; only differing ones pay for normalising.
    return a == b || canonical(a) == canonical(b);
}

// Declared ahead because the overloads below call it for records, and argument-dependent lookup
// does not search Records for types from outside.
template <typename T>
bool same(const T& a, const T& b);

template <typename T>
bool same(const std::optional<T>& a, const std::optional<T>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both are in the same state here, so an empty a means two empty values.
    return !a || same(*a, *b);
}

template <typename T>
bool same(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

template <typename... A>
bool sameTuple(const std::tuple<A...>& a, const std::tuple<A...>& b)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (same(std::get<I>(a), std::get<I>(b)) && ...);
    }(std::index_sequence_for<A...>{});
}

template <typename T>
bool same(const T& a, const T& b)
{
    if constexpr (Tied<T>)
        return sameTuple(a.tied(), b.tied());
    else
        return a == b;
}

// An é sent as one code point and one sent as e plus an accent must hash alike, since same() calls
// them equal.
inline std::size_t hashOf(const QString& s, std::size_t seed)
{
    return qHash(canonical(s), seed);
}

template <typename T>
std::size_t hashOf(const T& v, std::size_t seed);

template <typename T>
std::size_t hashOf(const std::optional<T>& v, std::size_t seed)
{
    // The altered seed helps keep an optional holding 0 apart from an empty one.
    return v ? hashOf(*v, seed ^ 0x9e3779b9u) : qHash(0, seed);
}

template <typename T>
std::size_t hashOf(const std::vector<T>& v, std::size_t seed)
{
    // Each result seeds the next, so the order of the elements counts.
    std::size_t h = qHash(v.size(), seed);
    for (const T& e : v)
        h = hashOf(e, h);
    return h;
}

template <typename T>
std::size_t hashOf(const T& v, std::size_t seed)
{
    if constexpr (Tied<T>) {
        std::size_t h = seed;
        std::apply([&](const auto&... f) { ((h = hashOf(f, h)), ...); }, v.tied());
        return h;
    } else if constexpr (std::is_enum_v<T>) {
        return qHash(static_cast<std::underlying_type_t<T>>(v), seed);
    } else {
        return qHash(v, seed);
    }
}

} // namespace Records

template <Records::Tied T>
bool operator==(const T& a, const T& b)
{
    return Records::sameTuple(a.tied(), b.tied());
}

template <Records::Tied T>
std::size_t qHash(const T& v, std::size_t seed = 0)
{
    return Records::hashOf(v, seed);
}
