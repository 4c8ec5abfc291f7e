#include "AppDelegate.h"

#include "AppAppearance.h"
#include "DockIcon.h"
#include "LoginStartup.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

AppDelegate::AppDelegate(Store::PointWarmer warmPoint, QObject* parent)
    : QObject(parent), store_(std::make_unique<Store>(std::move(warmPoint)))
{
}

AppDelegate::~AppDelegate()
{
    delete question_;
}

void AppDelegate::willFinishLaunching()
{
    AppAppearance::apply();
    DockIcon::apply();
}

void AppDelegate::didFinishLaunching(bool loginLaunch)
{
    if (loginLaunch) {
        // A start by the login item never asks; it starts the chosen companies while the item
        // is still on.
        if (LoginStartup::status() == LoginStartup::Status::enabled)
            store_->scheduleLoginStart();
        return;
    }
    // After the start has finished, so the first window is up before the question.
    QTimer::singleShot(0, this, &AppDelegate::askAboutLogin);
}

void AppDelegate::askAboutLogin()
{
    if (LoginStartup::answered() || question_)
        return;
    if (LoginStartup::status() == LoginStartup::Status::enabled) {
        LoginStartup::setAnswered(true);
        return;
    }
    auto* box = new QMessageBox;
    box->setWindowTitle(QStringLiteral("Quorvane"));
    box->setIcon(QMessageBox::NoIcon);
    box->setText(QStringLiteral("Open Quorvane at login?"));
    box->setInformativeText(QStringLiteral(
        "Quorvane can open when you sign in to this Mac. In Settings → General, choose which companies to start with it."));
    QPushButton* dontOpen = box->addButton(QStringLiteral("Don’t Open"), QMessageBox::RejectRole);
    QPushButton* openAtLogin = box->addButton(QStringLiteral("Open at Login"), QMessageBox::AcceptRole);
    box->setDefaultButton(dontOpen);
    box->setEscapeButton(dontOpen);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    question_ = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, openAtLogin](QAbstractButton* button) {
        answered(button == openAtLogin);
    });
    // Closed without a button (the window's close): counts as "Don’t Open".
    connect(box, &QDialog::rejected, this, [this] {
        if (!LoginStartup::answered())
            answered(false);
    });
    // Shown without waiting for it (open() would make it modal to no window but its own).
    box->show();
}

void AppDelegate::answered(bool openAtLogin)
{
    LoginStartup::setAnswered(true);
    if (!openAtLogin)
        return;
    try {
        LoginStartup::setEnabled(true);
    } catch (const UserError& failure) {
        store_->message = failure.userText();
    }
}
