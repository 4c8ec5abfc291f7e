#pragma once

#include "Json.h"

#include <QString>

#include <vector>

// The answers of "help" and "log". "log" is read as std::optional<LogLines>: null means no log.

struct HelpAnswer {
    QString file;
    QString brief;

    static HelpAnswer fromJson(const Json::Fields& f);
};

struct LogLines {
    std::vector<QString> lines;

    static LogLines fromJson(const Json::Fields& f);
};
