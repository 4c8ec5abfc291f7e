/*
 * Builds the general settings form once, then keeps its controls in step with the login item
 * handed in, the store, and the saved set of companies to start at login. A user's action writes
 * to one of these, and update() carries the current values back into the widgets: after a store
 * change, after a login toggle and when the app becomes active. Setting a check box from code can
 * emit the same signal as a click, so update() blocks signals where that would write the value
 * back. The constructor makes the widgets before its first update(), which touches them without
 * null checks.
 */
#include "GeneralSettings.h"

#include "AppUpdate.h"
#include "DeveloperModeSwitch.h"
#include "Ink.h"
#include "LoginStartChoice.h"
#include "SettingsForm.h"
#include "Store.h"
#include "UserError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

GeneralSettings::GeneralSettings(Store& store, LoginItemControl loginItem, QWidget* parent)
    : QWidget(parent), store_(store), loginItem_(std::move(loginItem))
{
    // The callback may be empty, and calling an empty std::function throws, so it is tested first;
    // without it, opening at login counts as off.
    loginEnabled_ = loginItem_.enabled && loginItem_.enabled();
    // Read once here. From then on this set is the working copy, and a company's check box saves
    // it whole.
    companyIDs_ = LoginStartChoice::companyIDs();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* sections = nullptr;
    outer->addWidget(SettingsForm::tabForm(formHeight, sections));
    outer->addStretch(1);
    // Reused for the sections below: section() points it at the new section's layout, so rows
    // added afterwards land in the section made last.
    QVBoxLayout* rows = nullptr;

    // Opening at login.
    sections->addWidget(SettingsForm::section(QString(), rows));
    login_ = new QCheckBox(QStringLiteral("Open Quorvane at login"));
    rows->addWidget(login_);
    loginProblem_ = SettingsForm::caption(QString(), Ink::red);
    rows->addWidget(loginProblem_);
    // toggled also fires on setChecked(), which is why update() blocks this box's signals.
    connect(login_, &QCheckBox::toggled, this, &GeneralSettings::toggleLogin);

    // The companies to start at login.
    sections->addWidget(SettingsForm::section(QStringLiteral("Companies to Start at Login"), companyRows_));
    noCompany_ = new QLabel(QStringLiteral("Add a company to choose it here."));
    SettingsForm::paint(noCompany_, Ink::secondary);
    // This label stays at index 0 of the layout; rebuildCompanies() counts on that and clears from
    // index 1.
    companyRows_->addWidget(noCompany_);
    sections->addWidget(SettingsForm::caption(
        QStringLiteral("These companies start when macOS opens Quorvane at login."), Ink::secondary));

    // The coding agent and this app.
    sections->addWidget(SettingsForm::section(QString(), rows));
    agent_ = new QComboBox;
    agent_->addItem(QStringLiteral("Claude Code"), QStringLiteral("claude"));
    agent_->addItem(QStringLiteral("Codex"), QStringLiteral("codex"));
    agent_->setAccessibleName(QStringLiteral("Coding agent"));
    rows->addWidget(SettingsForm::row(QStringLiteral("Coding agent"), agent_));
    rows->addWidget(SettingsForm::row(QStringLiteral("This app"), QStringLiteral("Quorvane for Mac ") + AppUpdate::thisVersion()));
    // activated comes from the user's choice and not from setCurrentIndex(), so update() can set
    // the picker without writing to the store.
    connect(agent_, &QComboBox::activated, this, [this](int index) {
        store_.setCodingAgent(agent_->itemData(index).toString());
    });

    // The developer switch.
    sections->addWidget(SettingsForm::section(QString(), rows));
    auto* switchBox = new QWidget;
    auto* switchLayout = new QHBoxLayout(switchBox);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    developerSpinner_ = new QProgressBar;
    // An empty range makes the bar a busy indicator with no percentage.
    developerSpinner_->setRange(0, 0);
    developerSpinner_->setTextVisible(false);
    developerSpinner_->setFixedSize(32, 8);
    developer_ = new QCheckBox;
    developer_->setAccessibleName(DeveloperModeSwitch::title);
    switchLayout->addWidget(developerSpinner_);
    switchLayout->addWidget(developer_);
    rows->addWidget(SettingsForm::row(DeveloperModeSwitch::title, switchBox));
    developerProblem_ = SettingsForm::caption(QString(), Ink::red);
    rows->addWidget(developerProblem_);
    sections->addWidget(SettingsForm::caption(DeveloperModeSwitch::detail, Ink::secondary));
    // clicked, unlike toggled, is not emitted by setChecked(), so a refresh from the store cannot
    // flip the mode.
    connect(developer_, &QCheckBox::clicked, this, [this](bool on) {
        DeveloperModeSwitch::flip(store_, on);
        // The switch shows the setting as known until the engine answers.
        update();
    });

    // What closing the window does.
    sections->addWidget(SettingsForm::section(QString(), rows));
    rows->addWidget(SettingsForm::row(QStringLiteral("When you close the window"), QStringLiteral("Companies keep running")));
    rows->addWidget(SettingsForm::caption(
        QStringLiteral("Stop them by holding their point, under More or in the menu bar. Quitting Quorvane leaves them running too."),
        Ink::secondary));
    sections->addStretch(1);

    // An approval given elsewhere shows when the user comes back.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            // The status must be read before update(), which shows the stored loginEnabled_ and
            // does not ask the login item itself.
            readLoginStatus();
            update();
        }
    });
    connect(&store_, &Store::changed, this, &GeneralSettings::update);
    update();
}

QCheckBox* GeneralSettings::companyToggle(const QString& companyId) const
{
    // Searches the live widget tree, so it needs no map that could go stale. Boxes without the
    // property, such as the login one, read as an empty id, so the id asked for must not be empty.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (box->property("companyId").toString() == companyId && box->parent())
            return box;
    return nullptr;
}

void GeneralSettings::readLoginStatus()
{
    loginEnabled_ = loginItem_.enabled && loginItem_.enabled();
}

void GeneralSettings::toggleLogin(bool on)
{
    // A problem from an earlier attempt goes away here; otherwise it would still show after a
    // success.
    problem_.reset();
    try {
        if (loginItem_.setEnabled)
            loginItem_.setEnabled(on);
    } catch (const UserError& error) {
        problem_ = error.userText();
    }
    // The real state is read back even after a failure, so a refused change puts the box back
    // where the login item stands instead of where the user clicked.
    readLoginStatus();
    update();
}

void GeneralSettings::rebuildCompanies()
{
    // One entry per company, id and name parted by a line break, as in "a1\nAcme". A rename, a new
    // order, an addition or a removal changes the list and rebuilds the boxes; other store changes
    // leave them alone. With no companies at the first call both lists are empty, and the label
    // stays visible as it was made.
    QStringList shown;
    for (const Company& company : store_.companies())
        shown << company.id + QLatin1Char('\n') + company.name;
    if (shown == shownCompanies_)
        return;
    shownCompanies_ = shown;

    while (companyRows_->count() > 1) {
        QLayoutItem* item = companyRows_->takeAt(1);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Taken out of the tree at once because deleteLater() waits for the event loop:
            // update() calls companyToggle() right after this, and it could otherwise find the old
            // box under the same id.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    for (const Company& company : store_.companies()) {
        auto* box = new QCheckBox(company.name);
        box->setAccessibleName(company.name);
        box->setProperty("companyId", company.id);
        // The handler outlives this loop, so it captures a copy of the id, not the company
        // reference.
        const QString id = company.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                companyIDs_.insert(id);
            else
                companyIDs_.erase(id);
            // Ids in the set that have no box now are saved along with the rest; an id leaves the
            // set when its own box is switched off.
            LoginStartChoice::setCompanyIDs(companyIDs_);
        });
        companyRows_->addWidget(box);
    }
    noCompany_->setVisible(store_.companies().empty());
}

// Hides QWidget::update(), so a plain update() in this class refreshes the values rather than
// asking for a repaint.
void GeneralSettings::update()
{
    {
        const QSignalBlocker blocker(login_);
        login_->setChecked(loginEnabled_);
    }
    loginProblem_->setVisible(problem_.has_value());
    loginProblem_->setText(problem_.value_or(QString()));

    rebuildCompanies();
    for (const Company& company : store_.companies())
        if (QCheckBox* box = companyToggle(company.id)) {
            // Without the blocker, filling in the saved choice would run the toggled handler and
            // save the set again.
            const QSignalBlocker blocker(box);
            box->setChecked(companyIDs_.count(company.id) > 0);
        }

    // The indexes follow the order of the addItem() calls. A stored agent other than "codex" shows
    // as the first entry.
    agent_->setCurrentIndex(store_.codingAgent() == QStringLiteral("codex") ? 1 : 0);

    {
        const QSignalBlocker blocker(developer_);
        developer_->setChecked(DeveloperModeSwitch::isOn(store_));
    }
    developer_->setEnabled(DeveloperModeSwitch::enabled(store_));
    developerSpinner_->setVisible(DeveloperModeSwitch::showsSpinner(store_));
    const std::optional<QString> devProblem = store_.developerModeProblem();
    developerProblem_->setVisible(devProblem.has_value());
    developerProblem_->setText(devProblem.value_or(QString()));
}
