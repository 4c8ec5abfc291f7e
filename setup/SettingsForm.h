#pragma once

#include "InkPair.h"

#include <QString>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The pieces of the settings window's grouped forms: sections with an optional header, rows of a
// label and a value, caption lines and the form of one tab.
namespace SettingsForm {

// A tab's grouped form: a fixed height, scrolling when its sections do not fit.
QWidget* tabForm(int height, QVBoxLayout*& sections);
// A section box with its header (none when empty); rows go into `rows`.
QGroupBox* section(const QString& header, QVBoxLayout*& rows);
// A label and a value side by side, the value at the trailing edge.
QWidget* row(const QString& label, QWidget* value);
QWidget* row(const QString& label, const QString& value);
// A line in caption size and the given colour, wrapping.
QLabel* caption(const QString& text, InkPair ink);
void paint(QLabel* label, InkPair ink);
// A button of the destructive role: its title in red, greyed like any other while disabled.
void destructive(QPushButton* button);
// The colour a label is painted with.
QColor inkOf(const QLabel* label);
// Removes and deletes every item of the layout, widgets included.
void clear(QBoxLayout* layout);

} // namespace SettingsForm
