#pragma once

#include <functional>

// Runs `work` on the next turn of the event loop, once the press being handled is over: closing
// a panel takes the button that was pressed with it, so a panel's row closes and acts from here.
// `work` must not touch the panel.
void afterPress(std::function<void()> work);
