#include "TestHome.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

// One main for every test binary: a private home first, then a QApplication (offscreen unless
// the test run set a platform), so widget, timer and process tests all have an event loop.
int main(int argc, char** argv)
{
    TestHome::install();
    // The stand-in engine's node and folder, unless the test run gave others.
    if (qEnvironmentVariableIsEmpty("QUORVANE_TEST_NODE"))
        qputenv("QUORVANE_TEST_NODE", QUORVANE_TEST_NODE_DEFAULT);
    if (qEnvironmentVariableIsEmpty("QUORVANE_TEST_SUPPORT"))
        qputenv("QUORVANE_TEST_SUPPORT", QUORVANE_TEST_SUPPORT_DEFAULT);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quorvane");
    QApplication::setApplicationName("Quorvane");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
