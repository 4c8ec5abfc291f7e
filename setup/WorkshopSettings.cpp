/*
 * Shows the Quorvane folder in use and lets the user choose another or none. Both buttons end in
 * set, which sends the value to the engine and then refreshes the store. A click never changes the
 * labels itself: update rewrites them from the store's status on Store::changed, so the tab shows
 * what the store reports rather than what was asked for.
 */
#include "WorkshopSettings.h"

#include "Engine.h"
#include "Ink.h"
#include "SettingsForm.h"
#include "Store.h"
#include "UserError.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

std::optional<QString> WorkshopSettings::chooseWithDialog(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Use This Folder"));
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// An empty chooseFolder falls back to the directory dialog; a caller can pass its own function to
// supply the folder without one.
WorkshopSettings::WorkshopSettings(Store& store, ChooseFolder chooseFolder, QWidget* parent)
    : QWidget(parent), store_(store), chooseFolder_(chooseFolder ? std::move(chooseFolder) : ChooseFolder(&chooseWithDialog))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Filled in by tabForm through its second argument, as `rows` is by section; the widgets below
    // are added to these layouts.
    QVBoxLayout* sections = nullptr;
    outer->addWidget(SettingsForm::tabForm(formHeight, sections));
    outer->addStretch(1);
    QVBoxLayout* rows = nullptr;
    sections->addWidget(SettingsForm::section(QString(), rows));

    folder_ = new QLabel;
    SettingsForm::paint(folder_, Ink::secondary);
    rows->addWidget(SettingsForm::row(QStringLiteral("Quorvane folder"), folder_));
    sources_ = new QLabel;
    SettingsForm::paint(sources_, Ink::secondary);
    sourcesRow_ = SettingsForm::row(QStringLiteral("Its sources"), sources_);
    rows->addWidget(sourcesRow_);

    auto* buttons = new QHBoxLayout;
    choose_ = new QPushButton(QStringLiteral("Choose…"));
    noFolder_ = new QPushButton(QStringLiteral("No Folder"));
    for (QPushButton* button : {choose_, noFolder_}) {
        // In a dialog, push buttons are auto-default, and Enter could press one of them.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    rows->addLayout(buttons);
    sections->addWidget(SettingsForm::caption(
        QStringLiteral("Newest here runs from this folder, with test data of its own. Without a folder, companies run on the version they have installed."),
        Ink::secondary));
    sections->addStretch(1);

    connect(choose_, &QPushButton::clicked, this, &WorkshopSettings::choose);
    // Captures the store rather than the widget, since set may still be waiting after this tab is
    // destroyed. The store must outlive that wait.
    Store* storePtr = &store_;
    connect(noFolder_, &QPushButton::clicked, this, [storePtr] { set(storePtr, QStringLiteral("none")); });
    connect(&store_, &Store::changed, this, &WorkshopSettings::update);
    update();
}

void WorkshopSettings::choose()
{
    const std::optional<QString> folder = chooseFolder_(window());
    // Cancelling, or an empty path, leaves the present folder in place.
    if (folder && !folder->isEmpty())
        set(&store_, *folder);
}

// Static, with `value` taken by value: the coroutine outlives the click that started it, so it
// must not depend on the widget or on a caller's string.
QCoro::Task<> WorkshopSettings::set(Store* store, QString value)
{
    try {
        const QStringList words{QStringLiteral("frame"), value};
        co_await Engine::call<std::map<QString, std::optional<QString>>>(words);
    } catch (const UserError& error) {
        store->message = error.userText();
    }
    // Stands after the handler because C++ allows no co_await inside a catch block. It runs after
    // success and after a UserError alike; any other exception skips it.
    co_await store->refresh(false);
}

// Hides QWidget::update in this class, so a plain update() here rewrites the labels instead of
// asking for a repaint. Without a status the folder reads "None", and the sources row and the No
// Folder button are hidden.
void WorkshopSettings::update()
{
    const std::optional<ControlStatus>& status = store_.status();
    const std::optional<QString> frame = status ? status->frame : std::nullopt;
    const std::optional<QString> version = status ? status->frameVersion : std::nullopt;
    const QString text = frame.value_or(QStringLiteral("None"));
    folder_->setToolTip(frame ? *frame : QString());
    // Keeps the uncut text on the label, since the text shown is cut in the middle to 360 pixels.
    folder_->setProperty("fullText", text);
    folder_->setText(folder_->fontMetrics().elidedText(text, Qt::ElideMiddle, 360));
    sourcesRow_->setVisible(version.has_value());
    sources_->setText(version ? QStringLiteral("Version ") + *version : QString());
    noFolder_->setVisible(frame.has_value());
}
