/*
 * Holds the one current appearance of the process and announces its changes. A change goes through
 * setAppearance(), which stores the value and then emits changed; a widget connected to signal()
 * repaints and resolves its colours against appearance() again. palette() stands apart: it works
 * from the appearance it is given and does not read the stored one.
 */
#include "Ink.h"

#include <QCoreApplication>

namespace {

Appearance current = Appearance::dark;

} // namespace

Appearance Ink::appearance()
{
    return current;
}

void Ink::setAppearance(Appearance appearance)
{
    if (appearance == current)
        return;
    // Stored before the emit, because slots that resolve colours read it back through
    // appearance().
    current = appearance;
    emit signal()->changed(appearance);
}

InkSignal* Ink::signal()
{
    // Made on first use; lives as long as the program.
    static InkSignal* const one = new InkSignal;
    return one;
}

QPalette Ink::palette(Appearance a)
{
    const auto c = [a](const InkPair& p) { return p.resolve(a); };
    QPalette pal;
    pal.setColor(QPalette::Window, c(Ink::window));
    pal.setColor(QPalette::WindowText, c(Ink::primary));
    pal.setColor(QPalette::Base, c(SystemInk::controlBackground));
    pal.setColor(QPalette::AlternateBase, c(Ink::raised));
    pal.setColor(QPalette::Text, c(Ink::primary));
    pal.setColor(QPalette::PlaceholderText, c(Ink::tertiary));
    pal.setColor(QPalette::Button, c(Ink::raised));
    pal.setColor(QPalette::ButtonText, c(Ink::primary));
    pal.setColor(QPalette::BrightText, c(Ink::onSolid));
    pal.setColor(QPalette::ToolTipBase, c(Panel::ground));
    pal.setColor(QPalette::ToolTipText, c(Ink::primary));
    pal.setColor(QPalette::Highlight, c(SystemInk::accent));
    pal.setColor(QPalette::HighlightedText, QColor(Qt::white));
    pal.setColor(QPalette::Link, c(Ink::link));
    pal.setColor(QPalette::LinkVisited, c(Ink::link));
    pal.setColor(QPalette::Light, c(Ink::block));
    pal.setColor(QPalette::Midlight, c(Ink::raised));
    pal.setColor(QPalette::Mid, c(Ink::blockLine));
    pal.setColor(QPalette::Dark, c(Panel::line));
    pal.setColor(QPalette::Shadow, QColor(0, 0, 0, 80));
    // Must follow the calls above: without a group, setColor() sets the role in all groups, so
    // these disabled colours would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, c(Ink::tertiary));
    return pal;
}
