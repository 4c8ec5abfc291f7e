#pragma once

#include "FileReveal.h"

#include <QStringList>

// Test double: keeps each path that passed the checks instead of showing it.
class FakeReveal : public FileReveal {
public:
    QStringList shown;

protected:
    bool show(const QString& path) override
    {
        shown << path;
        return true;
    }
};
