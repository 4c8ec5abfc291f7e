#pragma once

#include "CompanyRecords.h"
#include "CompanyFacts.h"
#include "PageSheet.h"

#include <QWidget>

#include <functional>

class PublishSheet;
class RunSheet;
class Store;
class UpdateSheet6;

// Turns the main window's sheet request into the sheet that serves it, for one company: the
// update sheet, a run sheet for the way back or for Live's state, or the publish sheet. It hands
// every sheet the actions that close it or switch to another, and the facts of the moment each
// time the store changes.
class PageSheetView : public QWidget {
    Q_OBJECT
public:
    using Close = std::function<void()>;
    using Open = std::function<void(PageSheet)>;

    // None when the request has no sheet here (see sheetFor).
    static PageSheetView* make(Store& store, const PageSheet& sheet, const Company& company, Close close, Open open,
                               QWidget* parent = nullptr);

    const PageSheet& sheet() const { return sheet_; }
    const Company& company() const { return company_; }
    QWidget* view() const { return view_; }

    // The texts of the two way-back forms and of Live's state, as the run sheets show them.
    struct RunTexts {
        QString title;
        QString text;
        QString action;
    };
    static RunTexts wayBackTexts(const QString& version, bool takesBackPublish);
    static QString getLiveText(const std::optional<ChangeSide>& newerOnLive);
    static QStringList wayBackWords(const QString& companyId);

private:
    PageSheetView(Store& store, const PageSheet& sheet, const Company& company, Close close, Open open,
                  QWidget* parent);
    // The sheet's view, none for a request whose view is not here.
    QWidget* sheetFor();
    void follow();

    Store& store_;
    PageSheet sheet_;
    Company company_;
    Close close_;
    Open open_;
    CompanyFacts facts_;
    QWidget* view_ = nullptr;
    RunSheet* runSheet_ = nullptr;
    UpdateSheet6* updateSheet_ = nullptr;
    PublishSheet* publishSheet_ = nullptr;
};
