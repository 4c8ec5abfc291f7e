#pragma once

#include "Ink.h"
#include "ServerWords.h"

#include <QFont>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QWidget>

class QVBoxLayout;

// The grouped form the server pages are built of: titled sections of rows in a rounded box, in a
// scrolling column.
namespace FormControls {

InkPair tintInk(ServerWords::Tint tint);

// Plain text (never markup) in a colour of the look; wraps unless told not to.
QLabel* text(const QString& text, const QFont& font, InkPair ink, bool wrap = true, QWidget* parent = nullptr);

// A symbol with a text beside it, in one tint.
QWidget* label(const QString& symbol, const QString& text, InkPair ink, qreal size = 13,
               QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);

// Left the label, right the value.
QWidget* labelled(QWidget* label, QWidget* value, QWidget* parent = nullptr);

// Checkable tool buttons in `container` read as one segmented choice: the chosen one filled.
void segmented(QWidget* container);

} // namespace FormControls

// One section: its header above a rounded box of rows, an optional footer below.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header = QString(), QWidget* parent = nullptr);
    void addRow(QWidget* row);
    void setFooter(QWidget* footer);

private:
    QVBoxLayout* box_;
    QWidget* frame_;
    QVBoxLayout* outer_;
    int rows_ = 0;
};

// The scrolling column of sections; rebuilt whole when what it shows changes.
class GroupedForm : public QScrollArea {
    Q_OBJECT
public:
    explicit GroupedForm(QWidget* parent = nullptr);
    void clear();
    void addSection(FormSection* section);
    QList<FormSection*> sections() const;

private:
    QWidget* column_;
    QVBoxLayout* layout_;
};
