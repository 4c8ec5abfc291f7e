#pragma once

#include "InkPair.h"

#include <QObject>
#include <QPalette>

// Tells the views when the application's appearance turns, so they repaint.
class InkSignal : public QObject {
    Q_OBJECT
signals:
    void changed(Appearance appearance);
};

// The named colours of the application. Each resolves by the appearance the application sets,
// which is dark until the shell says otherwise.
struct Ink {
    static constexpr InkPair window = pair(0xF4F4F6, 0x0E0E12);
    static constexpr InkPair rail = pair(0xEDEDF0, 0x141418);
    static constexpr InkPair block = pair(0xFFFFFF, 0x15151A);
    static constexpr InkPair blockLine = pair(0xE3E3E8, 0x26262D);
    static constexpr InkPair raised = pair(0xF1F1F4, 0x22222A);
    static constexpr InkPair primary = pair(0x141418, 0xF5F5F7);
    static constexpr InkPair secondary = pair(0x5E5E68, 0xA0A0AA);
    static constexpr InkPair tertiary = pair(0x9A9AA4, 0x6A6A74);
    static constexpr InkPair link = pair(0x1F57D6, 0x8DB4FF);
    static constexpr InkPair green = pair(0x16A34A, 0x34D399);
    static constexpr InkPair built = pair(0xC2410C, 0xF59E5B);
    static constexpr InkPair newer = pair(0x0284C7, 0x5CC8F5);
    static constexpr InkPair update = pair(0x5B3FE0, 0xB9A3FF);
    static constexpr InkPair trial = pair(0x6D4AE8, 0xB39DFF);
    static constexpr InkPair amber = pair(0xB45309, 0xF5B83D);
    static constexpr InkPair red = pair(0xDC2626, 0xF87171);
    static constexpr InkPair solid = pair(0x141418, 0xF5F5F7);
    static constexpr InkPair onSolid = pair(0xFFFFFF, 0x141418);
    static constexpr InkPair onUpdate = pair(0xFFFFFF, 0x1A1530);

    // The application's appearance. Setting it emits signal()->changed when it differs.
    static Appearance appearance();
    static bool isDark() { return appearance() == Appearance::dark; }
    static void setAppearance(Appearance appearance);
    static void setDark(bool dark) { setAppearance(dark ? Appearance::dark : Appearance::light); }
    static InkSignal* signal();

    // A palette of these colours for the stock widgets (dialogs, fields, menus), so they follow
    // the same appearance.
    static QPalette palette(Appearance appearance);
};

// The colours of floating panels.
struct Panel {
    static constexpr InkPair fill = pair(0xE9E9EE, 0x26272D);
    static constexpr InkPair ground = pair(0xFBFBFD, 0x23242A);
    static constexpr InkPair line = pair(0xD9D9DF, 0x3A3B42);
};

// The desktop's standard colours as the look uses them, in their light and dark values.
struct SystemInk {
    static constexpr InkPair accent = pair(0x007AFF, 0x0A84FF);
    static constexpr InkPair controlBackground = pair(0xFFFFFF, 0x1E1E1E);
    static constexpr InkPair label = pair(0x000000, 0xFFFFFF, 0.85);
    static constexpr InkPair red = pair(0xFF3B30, 0xFF453A);
    static constexpr InkPair orange = pair(0xFF9500, 0xFF9F0A);
    static constexpr InkPair green = pair(0x28CD41, 0x32D74B);
    static constexpr InkPair blue = pair(0x007AFF, 0x0A84FF);
    static constexpr InkPair indigo = pair(0x5856D6, 0x5E5CE6);
    static constexpr InkPair teal = pair(0x30B0C7, 0x40C8E0);
    static constexpr InkPair pink = pair(0xFF2D55, 0xFF375F);
    static constexpr InkPair purple = pair(0xAF52DE, 0xBF5AF2);
    static constexpr InkPair mint = pair(0x00C7BE, 0x63E6E2);
    static constexpr InkPair cyan = pair(0x32ADE6, 0x64D2FF);
    static constexpr InkPair brown = pair(0xA2845E, 0xAC8E68);
};
