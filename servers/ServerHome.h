#pragma once

#include "ServerLine.h"
#include "ServerRecords.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class GroupedForm;
#include "MasterKeySheet.h"
class ProgressSpinner;
class QPushButton;
class QStackedWidget;
class QToolButton;
#include "ServerApps.h"
class Store;

// The server's tile: a dark rounded square with a rack on it.
class ServerMark : public QWidget {
    Q_OBJECT
public:
    explicit ServerMark(qreal size = 22, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
};

// The Overview's header: the tile, the name over its subline, and the survey's badge.
class ServerHero : public QWidget {
    Q_OBJECT
public:
    ServerHero(const ServerLine& server, const std::optional<ServerSurvey>& survey, QWidget* parent = nullptr);
};

// One server's page of the workbench window: its Overview, and for a server with a deploy gate
// its Apps page. Reads the server's details and figures each time it is shown; a survey starts
// only from its button. The page's title (windowTitle) is the server's name.
class ServerHome : public QWidget {
    Q_OBJECT
public:
    ServerHome(Store& store, const QString& serverId, QWidget* parent = nullptr);

    QString serverId() const { return serverId_; }
    // 0 the Overview, 1 the Apps page.
    int page() const { return page_; }
    void setPage(int page);
    // Opens the master key sheet over the page.
    void showKeys();
    MasterKeySheet* keysSheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void update();
    void buildOverview(const ServerLine& server);
    std::optional<ServerLine> line() const;

    Store& store_;
    QString serverId_;
    int page_ = 0;
    QPointer<MasterKeySheet> sheet_;

    QWidget* picker_ = nullptr;
    QToolButton* overviewChoice_ = nullptr;
    QToolButton* appsChoice_ = nullptr;
    QPushButton* keysButton_ = nullptr;
    QPushButton* surveyButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    QStackedWidget* faces_ = nullptr;
    GroupedForm* overview_ = nullptr;
    QPointer<ServerApps> apps_;
    // What the Overview was last built from, so it is rebuilt only when that changes.
    bool built_ = false;
    std::optional<ServerLine> shownLine_;
    std::optional<ServerSurvey> shownSurvey_;
    std::optional<ServerNowData> shownNow_;
};
