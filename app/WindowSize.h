#pragma once

// The main window's measures, in device-independent pixels.
namespace WindowSize {

constexpr int width = 440;
// The whole window; it draws its own title bar, so this is also the content's height.
constexpr int height = 620;
// The title-bar row at the top.
constexpr int bar = 52;
// The desktop adds no title bar to the frameless window.
constexpr int titleBar = 0;
constexpr int sheetMargin = 28;
constexpr int sheetWidth = width - 2 * sheetMargin;

} // namespace WindowSize
