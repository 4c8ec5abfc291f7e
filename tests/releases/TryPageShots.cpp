// Pictures of the "Try a change" page in its main states, dark and light, walked with the demo
// engine: try_page_shots <folder>. Not a test; run it under a display of its own.

#include "AwaitTask.h"
#include "Engine.h"
#include "Ink.h"
#include "Store.h"
#include "TestHome.h"
#include "TryDrawer.h"
#include "TryWork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QTest>

#include <cstdio>

namespace {

const QString bakery = QStringLiteral("demo-bakery");

void settle(int ms = 300)
{
    QTest::qWait(ms);
}

void shoot(TryDrawer& page, const QString& folder, const QString& name)
{
    for (const bool dark : {true, false}) {
        Ink::setDark(dark);
        QApplication::setPalette(Ink::palette(dark ? Appearance::dark : Appearance::light));
        settle(150);
        const QString file = QDir(folder).filePath(name + (dark ? "-dark.png" : "-light.png"));
        page.grab().save(file);
        std::printf("%s\n", qPrintable(file));
    }
    Ink::setDark(true);
    QApplication::setPalette(Ink::palette(Appearance::dark));
}

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 30000);
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::install();
    qputenv("QUORVANE_ENGINE", QUORVANE_DEMO_ENGINE);
    qputenv("QUORVANE_NODE", QUORVANE_TEST_NODE);
    qputenv("QUORVANE_DEMO_STEP_MS", "250");
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quorvane");
    QApplication::setApplicationName("Quorvane");
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QApplication::setPalette(Ink::palette(Appearance::dark));

    awaitTask(Engine::run({QStringLiteral("try-change"), QStringLiteral("--quick-look"), QStringLiteral("on")}));
    Store store;
    if (!waitFor([&] { return store.listedCompany(bakery) != nullptr; }))
        return 3;
    store.selected = bakery;
    awaitTask(store.refresh(false));
    // The main window loads the company's page, places among it; the room way needs them.
    awaitTask(store.loadPlaces(bakery));

    TryDrawer page(store, bakery);
    page.resize(560, 940);
    page.show();
    waitFor([&] { return store.liveFolders.contains(bakery) && store.trials.contains(bakery); });
    settle(600);
    shoot(page, folder, "1-folders-quick");
    if (qEnvironmentVariableIsSet("TRY_SHOTS_DEBUG"))
        for (QLabel* l : page.findChildren<QLabel*>())
            std::printf("%-40s size %dx%d hint %dx%d hfw %d wrap %d\n", qPrintable(l->text().left(40)), l->width(), l->height(),
                l->sizeHint().width(), l->sizeHint().height(), l->heightForWidth(l->width()), l->wordWrap());

    // Live data for a folder whose database files differ.
    TryRules rules = page.rules();
    auto pressNamed = [&](const QString& name) {
        if (auto* button = page.findChild<QAbstractButton*>(name)) {
            button->click();
            settle();
            return true;
        }
        std::printf("no %s\n", qPrintable(name));
        return false;
    };
    for (const FrameFolder& f : rules.folders())
        if (f.name == QStringLiteral("price-list"))
            pressNamed(QStringLiteral("folder:") + f.dir);
    pressNamed(QStringLiteral("data:live"));
    shoot(page, folder, "2-live-data-refused");

    // The test room for the reviewed change, asked and then in the room.
    for (const FrameFolder& f : page.rules().folders())
        if (f.name == QStringLiteral("winter-hours"))
            pressNamed(QStringLiteral("folder:") + f.dir);
    pressNamed(QStringLiteral("way:room"));
    shoot(page, folder, "3-room-ask");
    pressNamed(QStringLiteral("ask"));
    waitFor([&] { return !store.tryActivities.contains(bakery) && store.tryRequests() && !store.tryRequests()->empty(); });
    settle();
    shoot(page, folder, "4-room-asked");
    QTest::qWait(250 * 4 * 6 + 500);
    awaitTask(store.loadLiveFolders(bakery));
    settle();
    shoot(page, folder, "5-room-in-test-room");
    pressNamed(QStringLiteral("signIn"));
    waitFor([&] { return !store.tryActivities.contains(bakery); });
    settle();
    shoot(page, folder, "6-sign-in-unavailable");

    // The company's Test room: nothing answers at the demo's address.
    pressNamed(QStringLiteral("companyTest"));
    waitFor([&] { return store.tryProblems.contains(bakery); });
    settle();
    shoot(page, folder, "7-company-test-unreachable");

    // A quick look of the reviewed change on the Test copy, and the trial it leaves.
    pressNamed(QStringLiteral("way:quick"));
    pressNamed(QStringLiteral("data:test"));
    pressNamed(QStringLiteral("startQuickLook"));
    waitFor([&] { return !store.tryRun(bakery).steps().empty(); });
    settle(200);
    shoot(page, folder, "8-quick-look-starting");
    waitFor([&] { return !store.tryActivities.contains(bakery); });
    settle();
    shoot(page, folder, "9-trial-active");
    pressNamed(QStringLiteral("backToReleased"));
    waitFor([&] { return !store.tryActivities.contains(bakery); });
    settle();
    return 0;
}
