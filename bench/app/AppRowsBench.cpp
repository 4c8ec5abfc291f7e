// Times the GUI thread's event-loop turns after a status of N companies reaches the store, with
// the tray (icon, menu and panel), the main window's company list and the grid of all points
// watching it: the first status, then one where a single company changes state.
#include "CompanyList.h"
#include "MenuBarStatus.h"
#include "PointGrid.h"
#include "Store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

ControlStatus statusOf(int n, int changed)
{
    ControlStatus status;
    status.v = 1;
    for (int i = 0; i < n; ++i) {
        Company c;
        c.id = QStringLiteral("company-%1").arg(i, 5, 10, QLatin1Char('0'));
        c.name = QStringLiteral("Company %1").arg(i);
        c.state = i == changed ? CompanyState::running : CompanyState::stopped;
        status.companies.push_back(std::move(c));
    }
    return status;
}

struct Turns {
    double total = 0;
    double longest = 0;
};

// Turns the loop until nothing is left to do, timing each turn.
Turns settle()
{
    Turns t;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const double ms = clock.nsecsElapsed() / 1e6;
        t.total += ms;
        t.longest = std::max(t.longest, ms);
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // No engine: the store's own reads fail quietly; the bench sets the status itself.
    qputenv("PATH", home.path().toUtf8());
    // The offscreen platform's complaints about pop-ups would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {10, 100, 1000, 10000};

    std::printf("%8s %14s %14s %14s %14s %10s\n", "N", "first total", "first longest", "next total", "next longest",
        "shrink");
    // The first widgets, fonts and points of a run cost more: one unprinted round of 10 first.
    sizes.insert(sizes.begin(), -10);
    for (int signedN : sizes) {
        const int n = std::abs(signedN);
        Store store;
        // QUORVANE_BENCH_ONLY=tray, =list or =grid watches with one of them alone.
        const QByteArray only = qgetenv("QUORVANE_BENCH_ONLY");
        std::optional<MenuBarStatus> tray;
        std::optional<CompanyList> list;
        std::optional<PointGrid> grid;
        if (only.isEmpty() || only == "tray")
            tray.emplace(store, std::function<void()>{}, std::function<void()>{});
        if (only.isEmpty() || only == "list") {
            list.emplace(store, CompanyList::OpenWindow{}, std::function<void()>{});
            list->show();
        }
        if (only.isEmpty() || only == "grid") {
            grid.emplace(store);
            grid->resize(480, 660);
            grid->show();
        }
        settle();
        store.status = statusOf(n, -1);
        const Turns first = settle();
        store.status = statusOf(n, n / 2);
        const Turns next = settle();
        QElapsedTimer clock;
        clock.start();
        store.status = statusOf(10, -1);
        settle();
        const double shrink = clock.nsecsElapsed() / 1e6;
        if (signedN < 0)
            continue;
        std::printf("%8d %11.1f ms %11.1f ms %11.1f ms %11.1f ms %7.1f ms\n", n, first.total, first.longest,
            next.total, next.longest, shrink);
        std::fflush(stdout);
    }
    return 0;
}
