#pragma once

#include "ChangesRecords.h"

#include <QWidget>

#include <optional>
#include <set>
#include <vector>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SheetText;

// What goes to Live, before a publish: a search field over the change groups of the work built
// here, each group a row with its count that opens to show its file names.
class PublishChangeList : public QWidget {
    Q_OBJECT
public:
    explicit PublishChangeList(QWidget* parent = nullptr);

    // The groups of `side` that the search keeps, in their order.
    static std::vector<ChangeGroup> groups(const std::optional<ChangeSide>& side, const QString& search);
    // The names an open row shows: those holding the search as typed (lower-cased, not trimmed).
    static std::vector<QString> shownNames(const ChangeGroup& group, const QString& search);
    // How many names an open row lists before "and N more".
    static constexpr int shownNameCount = 200;

    // The work built here; none when there is none.
    void setSide(const std::optional<ChangeSide>& side);
    QString search() const;
    void setSearch(const QString& search);
    const std::set<QString>& open() const { return open_; }
    // Opens or closes the row of a group code, as a press on the row does.
    void toggle(const QString& code);

    QLineEdit* searchField() const { return field_; }
    // The texts of the list as shown, top to bottom, one per line.
    QStringList shownLines() const;

private:
    void rebuild();
    QWidget* groupRow(const ChangeGroup& group, QWidget* parent);

    std::optional<ChangeSide> side_;
    std::set<QString> open_;
    QLineEdit* field_;
    QScrollArea* scroll_;
    QStringList lines_;
};
