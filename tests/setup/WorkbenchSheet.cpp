// Shows every workbench page on the demo engine in developer mode, light and dark, and writes
// workbench-<page>-<light|dark>.png into the folder given as the only argument. The demo keeps
// its state in a temporary folder of its own.
#include "Ink.h"
#include "Store.h"
#include "Workbench.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Takes pictures from a single store and a single window. It points the environment at a temporary
// home, then waits in turn for a status, for developer mode and for one company to run from the
// sources. After that it assigns each page to store.workbench and grabs the window. Eight pages in
// two looks give sixteen files. A wrong argument count returns 2, and no status within the time
// limit returns 1.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: workbench_sheet <folder>\n");
        return 2;
    }
    // Declared before the application and the store, so it is destroyed, and its folder removed,
    // after both are gone. The variables are set before either exists, so processes started later
    // inherit them.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("QUORVANE_DEMO_STEP_MS", "200");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    Store store;
    // Polls with the event loop running and returns false after 30 seconds.
    const auto waitFor = [](const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); };
    if (!waitFor([&] { return store.status().has_value() && store.statusRefresh.idle(); })) {
        std::fprintf(stderr, "the demo engine gave no status\n");
        return 1;
    }
    store.writeDeveloperMode(true);
    waitFor([&] { return store.developerMode() && store.statusRefresh.idle(); });
    // One company runs on the sources, so the page shows a loaded row with its studio.
    const QString loaded = QStringLiteral("demo-bookshop");
    // A company missing from the list gives a null pointer, and loading is skipped.
    if (const Company* company = store.listedCompany(loaded))
        store.load(*company, true);
    // The company is looked up again on each poll, so no pointer is kept across status reads.
    waitFor([&] {
        const Company* c = store.listedCompany(loaded);
        return c && c->inWorkshop() && c->state == CompanyState::running && store.busy().empty();
    });

    Workbench bench(store);
    bench.resize(1080, 720);
    bench.show();
    const std::vector<std::pair<QString, std::optional<WorkbenchPage>>> pages{
        {QStringLiteral("none"), std::nullopt},
        {QStringLiteral("log"), WorkbenchPage::log(QStringLiteral("demo-bakery"))},
        {QStringLiteral("log-empty"), WorkbenchPage::log(QStringLiteral("demo-eye-clinic"))},
        {QStringLiteral("sources"), WorkbenchPage::sources()},
        {QStringLiteral("try"), WorkbenchPage::tryChange(QStringLiteral("demo-bakery"))},
        {QStringLiteral("server"), WorkbenchPage::server(QStringLiteral("demo-server"))},
        {QStringLiteral("owner"), WorkbenchPage::ownerPassword()},
        {QStringLiteral("gone"), WorkbenchPage::server(QStringLiteral("no-such-server"))},
    };
    for (const Appearance look : {Appearance::dark, Appearance::light}) {
        Ink::setAppearance(look);
        QApplication::setPalette(Ink::palette(look));
        for (const auto& [name, page] : pages) {
            // The empty choice is assigned too: in the light pass, "none" has to clear the "gone"
            // page left by the dark pass.
            if (page)
                store.workbench = *page;
            else
                store.workbench = std::optional<WorkbenchPage>();
            // The log view's first read.
            QTest::qWait(name.startsWith(QLatin1String("log")) ? 2500 : 400);
            // For example, "log-empty" in the dark look becomes workbench-log-empty-dark.png. The
            // ".png" ending also tells save() which format to write.
            const QString file = out + QStringLiteral("/workbench-") + name
                + (look == Appearance::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
            bench.grab().save(file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
