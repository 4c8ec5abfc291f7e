#pragma once

#include "AppsWords.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QPushButton;
class QVBoxLayout;

// The sheet of Deploy… and Back…: the part and the commit, then the request handed to the page.
class CommitPicker : public QDialog {
    Q_OBJECT
public:
    CommitPicker(const AppStack& stack, bool back, std::function<void(const ServerAppsAsk&)> done, QWidget* parent = nullptr);

    QString part() const { return part_; }
    QString sha() const { return sha_; }
    void choosePart(const QString& part);
    void chooseSha(const QString& sha);
    void confirm();

private:
    void rebuildCommits();
    void refresh();

    AppStack stack_;
    bool back_;
    std::function<void(const ServerAppsAsk&)> done_;
    QString part_ = QStringLiteral("both");
    QString sha_;
    QButtonGroup* parts_ = nullptr;
    QWidget* commits_ = nullptr;
    QVBoxLayout* commitsLayout_ = nullptr;
    QPushButton* confirm_ = nullptr;
};
