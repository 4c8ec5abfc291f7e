#pragma once

#include <functional>

// The program's login item as the settings change it. The shell, which owns the login item,
// hands these in; setEnabled throws a UserError with the sentence for the user.
struct LoginItemControl {
    std::function<bool()> enabled;
    std::function<void(bool on)> setEnabled;
};
