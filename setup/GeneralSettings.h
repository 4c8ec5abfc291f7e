#pragma once

#include "LoginItemControl.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <set>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class Store;

// The general tab: opening at login, the companies started at login, the coding agent, the
// developer switch and two information rows.
class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int formHeight = 520;

    GeneralSettings(Store& store, LoginItemControl loginItem, QWidget* parent = nullptr);

    QCheckBox* loginToggle() const { return login_; }
    // The toggle of one company; nothing when it has none.
    QCheckBox* companyToggle(const QString& companyId) const;
    QLabel* loginProblemLine() const { return loginProblem_; }
    QLabel* noCompanyLine() const { return noCompany_; }
    QComboBox* agentPicker() const { return agent_; }
    QCheckBox* developerSwitch() const { return developer_; }
    QLabel* developerProblemLine() const { return developerProblem_; }

private:
    void toggleLogin(bool on);
    void readLoginStatus();
    void update();
    void rebuildCompanies();

    Store& store_;
    LoginItemControl loginItem_;
    bool loginEnabled_ = false;
    std::set<QString> companyIDs_;
    std::optional<QString> problem_;
    QStringList shownCompanies_;

    QCheckBox* login_ = nullptr;
    QLabel* loginProblem_ = nullptr;
    QVBoxLayout* companyRows_ = nullptr;
    QLabel* noCompany_ = nullptr;
    QComboBox* agent_ = nullptr;
    QCheckBox* developer_ = nullptr;
    QProgressBar* developerSpinner_ = nullptr;
    QLabel* developerProblem_ = nullptr;
};
