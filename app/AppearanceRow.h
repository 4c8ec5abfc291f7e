#pragma once

#include "PanelRow.h"

#include <functional>

// The More menu's row that switches the application's appearance: "Light appearance" while it
// is dark, "Dark appearance" while it is light. A press closes the menu, then switches.
class AppearanceRow : public PanelRow {
    Q_OBJECT
public:
    explicit AppearanceRow(std::function<void()> close, QWidget* parent = nullptr);

private:
    void follow();

    std::function<void()> close_;
};
