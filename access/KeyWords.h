#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QString>

#include <tuple>
#include <vector>

// The engine's answer to "words": a public key's words and fingerprint.
struct KeyWords {
    std::vector<QString> words;
    QString fingerprint;

    static KeyWords fromJson(const Json::Fields& f)
    {
        return {f.req<std::vector<QString>>("words"), f.req<QString>("fingerprint")};
    }
    auto tied() const { return std::tie(words, fingerprint); }
};
