#pragma once

#include "DevToolsInstaller.h"

// Test double: counts the installations asked for.
class FakeDevTools : public DevToolsInstaller {
public:
    int asked = 0;
    bool answer = true;

    bool install() override
    {
        ++asked;
        return answer;
    }
};
