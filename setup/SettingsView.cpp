/*
 * Holds the settings tabs and keeps the conditional ones in step with the store. The constructor
 * makes the two fixed tabs, then `update` runs once by hand and again on each change the store
 * signals. `developer_` and `advanced_` are both the pages and the record of whether their tabs
 * are shown, so a change that does not concern them leaves the tabs alone.
 */
#include "SettingsView.h"

#include "AdvancedSettings.h"
#include "CompanySettings.h"
#include "GeneralSettings.h"
#include "Ink.h"
#include "Store.h"
#include "Symbols.h"

#include <QGuiApplication>
#include <QIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QIcon symbol(const QString& name)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return QIcon(Symbols::pixmap(name, 13, QFont::Normal, Ink::secondary.color(), QColor(), ratio));
}

const QString developerLabel = QStringLiteral("Developer");
const QString advancedLabel = QStringLiteral("Advanced");

} // namespace

SettingsView::SettingsView(Store& store, LoginItemControl loginItem, WorkshopSettings::ChooseFolder chooseFolder,
    QWidget* parent)
    : QWidget(parent), store_(store), chooseFolder_(std::move(chooseFolder))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget;
    tabs_->setFixedWidth(width);
    tabs_->setDocumentMode(true);
    layout->addWidget(tabs_, 0, Qt::AlignHCenter | Qt::AlignTop);

    general_ = new GeneralSettings(store_, std::move(loginItem));
    companies_ = new CompanySettings(store_);
    tabs_->addTab(general_, symbol(QStringLiteral("gearshape")), QStringLiteral("General"));
    tabs_->addTab(companies_, symbol(QStringLiteral("building.2")), QStringLiteral("Companies"));

    connect(&store_, &Store::changed, this, &SettingsView::update);
    update();
}

bool SettingsView::showsDeveloper(const Store& store)
{
    // With developer mode off the tab still shows until a status with a frame has arrived, and
    // goes away once it has.
    return store.developerMode() || !store.status() || !store.status()->frame;
}

bool SettingsView::showsAdvanced(const Store& store)
{
    return store.developerMode();
}

QStringList SettingsView::tabLabels() const
{
    QStringList labels;
    for (int i = 0; i < tabs_->count(); ++i)
        labels << tabs_->tabText(i);
    return labels;
}

void SettingsView::update()
{
    if (showsDeveloper(store_) && !developer_) {
        developer_ = new WorkshopSettings(store_, chooseFolder_);
        // Index 2 is right behind General (0) and Companies (1), so Developer also lands before an
        // Advanced tab that is already there.
        tabs_->insertTab(2, developer_, symbol(QStringLiteral("hammer")), developerLabel);
    } else if (!showsDeveloper(store_) && developer_) {
        // QTabWidget gives up the page without deleting it, so it is deleted here. The pointer is
        // cleared at once, so that an update before the deferred deletion can already make a new
        // page.
        tabs_->removeTab(tabs_->indexOf(developer_));
        developer_->deleteLater();
        developer_ = nullptr;
    }
    if (showsAdvanced(store_) && !advanced_) {
        advanced_ = new AdvancedSettings;
        tabs_->addTab(advanced_, symbol(QStringLiteral("slider.horizontal.3")), advancedLabel);
    } else if (!showsAdvanced(store_) && advanced_) {
        tabs_->removeTab(tabs_->indexOf(advanced_));
        advanced_->deleteLater();
        advanced_ = nullptr;
    }
}
