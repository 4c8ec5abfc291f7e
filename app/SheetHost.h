#pragma once

#include "PageSheet.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include <QDialog>
class QWidget;
class Store;
struct Company;

// Presents the main window's sheet as a window-modal dialog over it, for the current company
// only. A sheet with another id replaces the one shown; the user closing it clears the sheet, and
// a request with no sheet to show is cleared at once, so asking again opens it.
class SheetHost : public QObject {
    Q_OBJECT
public:
    // Asked to set the window's sheet (none closes it).
    using SetSheet = std::function<void(std::optional<PageSheet>)>;

    SheetHost(Store& store, QWidget* window, SetSheet setSheet);

    // Follows the window's sheet and the store's current company.
    void refresh(const std::optional<PageSheet>& sheet, const Company* current);
    QDialog* dialog() const { return dialog_; }

private:
    void dismiss();
    // The sheet's content for the company, none for a sheet whose view is not there.
    QWidget* content(const PageSheet& sheet, const Company& company);
    // Where the sheet stands: centred at the top of the window, under its title bar.
    void place();
    void clearLater(const PageSheet& asked);

    Store& store_;
    QWidget* window_;
    SetSheet setSheet_;
    QPointer<QDialog> dialog_;
    // The window's request as last seen.
    std::optional<PageSheet> asked_;
    QString shownId_;
};
