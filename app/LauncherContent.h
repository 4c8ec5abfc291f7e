#pragma once

class Store;

// What the main window shows under its title bar.
enum class LauncherContent {
    // No status yet, or the point is not ready to draw.
    waiting,
    // The store knows no company.
    firstOpen,
    // All companies' points (only with more than one company).
    grid,
    // The current company's stage.
    company,
    nothing,
};

LauncherContent launcherContent(const Store& store);
