#pragma once

#include "Store.h"

#include <QObject>
#include <QPointer>

#include <memory>

#include <QMessageBox>

// Owns the one store for the life of the program, applies the saved appearance and the icon
// before the first window opens, and after the start either starts the companies chosen for
// login (a start by the login item) or asks once whether the program should open at login.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(Store::PointWarmer warmPoint = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    Store& store() const { return *store_; }

    void willFinishLaunching();
    // `loginLaunch`: the login item started the program.
    void didFinishLaunching(bool loginLaunch);
    // Closing the last window leaves the program in the tray.
    static bool shouldTerminateAfterLastWindowClosed() { return false; }

    // The first-run question while it is shown.
    QMessageBox* loginQuestion() const { return question_; }

private:
    void askAboutLogin();
    void answered(bool openAtLogin);

    std::unique_ptr<Store> store_;
    QPointer<QMessageBox> question_;
};
