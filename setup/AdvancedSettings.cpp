/*
 * Lays out the advanced settings tab: the Cloudflare section on top, then a Help group whose
 * button opens the engine's log folder in the file manager.
 */
#include "AdvancedSettings.h"

#include "CloudflareSection.h"
#include "DesktopOpener.h"
#include "EngineLocation.h"
#include "SettingsForm.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

AdvancedSettings::AdvancedSettings(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // tabForm() points this at the layout that takes the sections, so it has to run before the
    // first one is added.
    QVBoxLayout* sections = nullptr;
    outer->addWidget(SettingsForm::tabForm(formHeight, sections));
    outer->addStretch(1);

    cloudflare_ = new CloudflareSection;
    sections->addWidget(cloudflare_);

    QVBoxLayout* rows = nullptr;
    sections->addWidget(SettingsForm::section(QStringLiteral("Help"), rows));
    showLogs_ = new QPushButton(QStringLiteral("Show Logs in Finder"));
    // Without this, Return could press the button when the tab sits in a dialog.
    showLogs_->setAutoDefault(false);
    rows->addWidget(showLogs_, 0, Qt::AlignLeft);
    sections->addStretch(1);

    // Whether a file manager came up is not worth a word.
    connect(showLogs_, &QPushButton::clicked, this, [] { DesktopOpener::current().openLocalPath(logsFolder()); });
}

QString AdvancedSettings::logsFolder()
{
    return EngineLocation::logsFolder();
}
