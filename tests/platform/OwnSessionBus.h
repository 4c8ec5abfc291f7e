#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// A session bus of the test's own, without service activation, so no real desktop service starts.
class OwnSessionBus {
public:
    ~OwnSessionBus();

    // Starts the bus with its socket in `folder`; false with the reason when it cannot.
    bool start(const QString& folder, QString* problem);
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// Runs the event loop until `done` or the time is up: a ceiling, not a pause, since on a loaded
// machine the bus and its answers can be slow.
void waitUntil(const std::function<bool()>& done, int ms = 30000);

// A test on a bus of its own in a fresh folder named `folder`; skipped where there is no
// dbus-daemon. The named connections the test opens are closed after it.
class OwnBusTest : public ::testing::Test {
protected:
    OwnBusTest(const QString& folder, QStringList connections);

    void SetUp() override;
    void TearDown() override;

    QString root;
    OwnSessionBus bus;
    QString address;

private:
    QStringList connections_;
};
