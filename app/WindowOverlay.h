#pragma once

// The panel floating over the main window: the company list, the More menu, the Live card or the
// update card.
enum class WindowOverlay { companies, more, live, update };
