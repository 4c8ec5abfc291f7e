/*
 * Shows a section for each company of the store, with its folder and a button that takes it off
 * the list. When the store changes, update() sums up the companies as text and rebuilds the
 * sections only if that summary differs from the last one. A press on the button runs remove(),
 * which calls the engine and then refreshes the store.
 */
#include "CompanySettings.h"

#include "Engine.h"
#include "Ink.h"
#include "SettingsForm.h"
#include "Store.h"
#include "UserError.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

CompanySettings::CompanySettings(Store& store, QWidget* parent) : QWidget(parent), store_(store)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(SettingsForm::tabForm(formHeight, sections_));
    outer->addStretch(1);
    connect(&store_, &Store::changed, this, &CompanySettings::update);
    // No summary can equal this entry, as a real one contains line breaks. The first update()
    // therefore builds the page even when the list of companies is empty.
    shown_ << QStringLiteral("-");
    update();
}

// Finds the button by the property that update() sets on it. Don't keep the pointer, because a
// rebuild makes new buttons.
QPushButton* CompanySettings::removeButton(const QString& companyId) const
{
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->property("companyId").toString() == companyId)
            return button;
    return nullptr;
}

// Takes the store and a copy of the id and uses nothing of the page, which may be rebuilt or
// deleted while the engine works. The store must outlive the call.
QCoro::Task<> CompanySettings::remove(Store* store, QString companyId)
{
    try {
        const QStringList words{QStringLiteral("remove"), companyId};
        co_await Engine::call<std::map<QString, bool>>(words);
    } catch (const UserError& error) {
        store->message = error.userText();
    }
    // Stands after the handler because co_await is not allowed inside a catch block; it runs after
    // success and failure alike.
    co_await store->refresh(false);
}

void CompanySettings::update()
{
    QStringList shown;
    // A live company "a" named "Shop" in "/x" gives "a\nShop\n/x\nlive". Anything new that the
    // sections show must be added here too, or a change to it alone brings no rebuild.
    for (const Company& company : store_.companies())
        shown << company.id + QLatin1Char('\n') + company.name + QLatin1Char('\n') + company.dir
                + (company.isLive() ? QStringLiteral("\nlive") : QString());
    if (shown == shown_)
        return;
    shown_ = shown;

    SettingsForm::clear(sections_);
    if (store_.companies().empty()) {
        auto* none = new QLabel(QStringLiteral("No company yet. Add one with the setup guide."));
        none->setObjectName(QStringLiteral("noCompany"));
        SettingsForm::paint(none, Ink::secondary);
        sections_->addWidget(none);
    }
    for (const Company& company : store_.companies()) {
        QVBoxLayout* rows = nullptr;
        sections_->addWidget(SettingsForm::section(company.name, rows));

        auto* folder = new QLabel;
        folder->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        folder->setToolTip(company.dir);
        // The label may show a path shortened in the middle to fit 360 pixels; the tooltip and the
        // fullText property hold the whole path.
        folder->setText(folder->fontMetrics().elidedText(company.dir, Qt::ElideMiddle, 360));
        folder->setProperty("fullText", company.dir);
        SettingsForm::paint(folder, Ink::secondary);
        rows->addWidget(SettingsForm::row(QStringLiteral("Folder"), folder));

        auto* remove = new QPushButton(QStringLiteral("Remove from This Computer’s List…"));
        remove->setProperty("companyId", company.id);
        remove->setAutoDefault(false);
        SettingsForm::destructive(remove);
        // A live company cannot be removed. The live state is part of the summary, so the button
        // is made anew when it changes.
        remove->setEnabled(!company.isLive());
        // Copied for the handler, since the company in the store may have changed or gone by the
        // time of the press.
        const QString id = company.id;
        Store* store = &store_;
        connect(remove, &QPushButton::clicked, this, [store, id] { CompanySettings::remove(store, id); });
        rows->addWidget(remove, 0, Qt::AlignLeft);
    }
    sections_->addStretch(1);
}
