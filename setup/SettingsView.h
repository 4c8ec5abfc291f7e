#pragma once

#include "AdvancedSettings.h"
#include "LoginItemControl.h"
#include "WorkshopSettings.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class CompanySettings;
class GeneralSettings;
class QTabWidget;
class Store;

// The settings window's content: the General and Companies tabs always, the Developer tab while
// developer mode is on or no sources folder is known, the Advanced tab while developer mode is on.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 560;

    SettingsView(Store& store, LoginItemControl loginItem, WorkshopSettings::ChooseFolder chooseFolder = {},
        QWidget* parent = nullptr);

    // Which of the conditional tabs the store's state shows.
    static bool showsDeveloper(const Store& store);
    static bool showsAdvanced(const Store& store);

    // The labels of the tabs shown, in order.
    QStringList tabLabels() const;
    QTabWidget* tabs() const { return tabs_; }
    GeneralSettings* general() const { return general_; }
    CompanySettings* companies() const { return companies_; }
    WorkshopSettings* developer() const { return developer_; }
    AdvancedSettings* advanced() const { return advanced_; }

private:
    void update();

    Store& store_;
    WorkshopSettings::ChooseFolder chooseFolder_;
    QTabWidget* tabs_ = nullptr;
    GeneralSettings* general_ = nullptr;
    CompanySettings* companies_ = nullptr;
    QPointer<WorkshopSettings> developer_;
    QPointer<AdvancedSettings> advanced_;
};
