#pragma once

#include "CancelToken.h"
#include "TryRules.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class Store;

// The "Try a change" page of one company: its work folders, the ways to try one (a quick look on
// this computer, or a try in the shared test room), the data a quick look runs on, and the
// company's own Test room. The workbench shows it for its tryChange page. Everything it shows is
// derived from the store and the page's own choices (TryRules); its actions run in TryWork and
// keep running when the page goes.
class TryDrawer : public QWidget {
    Q_OBJECT
public:
    TryDrawer(Store& store, const QString& companyId, QWidget* parent = nullptr);
    ~TryDrawer() override;

    // Shows another company: clears the data choice and a pending Test room check, keeps the
    // picked folder, way and chosen folder, and reads the new company's folders and trial.
    void setCompany(const QString& companyId);
    const QString& companyId() const { return id_; }

    // What the close button does; by default it clears the workbench's page.
    void setCloseAction(std::function<void()> close);
    // The folder chooser; tests put their own answer here. None: cancelled.
    void setDirectoryChooser(std::function<std::optional<QString>(QWidget*)> choose);

    const TryPageState& pageState() const { return page_; }
    TryRules rules() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void fitChoices();
    void rebuildChoices();
    void rebuildFooter();
    QString choicesKey() const;
    QString footerKey() const;

    void addFolderRows(QVBoxLayout* column);
    void addWayColumn(QVBoxLayout* column);
    void addQuickDataPicker(QVBoxLayout* column);
    void addCompanyTest(QVBoxLayout* column);
    void addFooterMain(QVBoxLayout* column);
    void addRoomFooter(QVBoxLayout* column);
    void addPending(QVBoxLayout* column, const QString& text);

    void pickFolder(const QString& dir);
    void pickWay(const QString& way);
    void pickData(QuickData data);
    void chooseFolder();
    void askCompanyTest();
    void clearProblem();

    Store& store_;
    QString id_;
    TryPageState page_;
    std::function<void()> close_;
    std::function<std::optional<QString>(QWidget*)> chooseDirectory_;
    CancelToken companyTestCancel_;
    bool loadedOnce_ = false;

    QScrollArea* scroll_ = nullptr;
    QWidget* choices_ = nullptr;
    QWidget* footer_ = nullptr;
    QString choicesKey_;
    QString footerKey_;
};
