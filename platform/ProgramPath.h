#pragma once

#include <QString>

// Where a program is: a name is looked up in PATH, a path must be absolute and executable.
class ProgramPath {
public:
    ProgramPath() = delete;

    // The absolute path, or empty when there is no such program.
    static QString find(const QString& program);
};
