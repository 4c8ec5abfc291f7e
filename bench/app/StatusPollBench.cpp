// Times the GUI thread during one whole status poll of N companies: a small Node.js script stands
// in for the engine and prints a full status answer, which goes through the real engine run, its
// decode, the store's status read and every view watching the store. Each poll's answer differs
// from the last in one company's state, as when something happens. A turn is the time spent
// delivering the events the loop handles between two of its waits; the figures are the longest
// turn and the sum of all turns from the poll's start (the engine's launch included) until
// everything has settled, the median over several polls. The points hold still (reduced motion)
// unless asked otherwise, so that their frames are not counted.
//
// Lines: "run" is the engine run alone, "call" adds the decode, "store" the store's status read
// without views, then the views one at a time (+window: the main window on one company, +grid:
// the main window showing all), and "all" every view at once (the tray icon, menu and panel, the
// shown company list and the main window showing all companies).
#include "CompanyList.h"
#include "ControlStatus.h"
#include "Engine.h"
#include "LauncherWindow.h"
#include "MenuBarStatus.h"
#include "PointReduceMotion.h"
#include "StatusAnswer.h"
#include "Store.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <map>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Busy time of the GUI thread: every event the application delivers from the event loop is timed,
// and the loop's waits split the events into turns.
class TurnMeter {
public:
    TurnMeter()
    {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
            [this] { closeTurn(); });
    }

    void begin()
    {
        total_ = longest_ = current_ = 0;
        recording_ = true;
    }

    void end()
    {
        closeTurn();
        recording_ = false;
    }

    void add(double ms) { current_ += ms; }

    double total() const { return total_; }
    double longest() const { return longest_; }

private:
    void closeTurn()
    {
        if (recording_) {
            total_ += current_;
            longest_ = std::max(longest_, current_);
        }
        current_ = 0;
    }

    bool recording_ = false;
    double total_ = 0;
    double longest_ = 0;
    double current_ = 0;
};

TurnMeter* meter = nullptr;

class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (countPaints && event->type() == QEvent::Paint)
            ++paints[receiver->metaObject()->className()];
        if (depth_++ > 0 || !meter) {
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        QElapsedTimer clock;
        clock.start();
        const bool done = QApplication::notify(receiver, event);
        --depth_;
        meter->add(clock.nsecsElapsed() / 1e6);
        return done;
    }

    bool countPaints = false;
    std::map<QByteArray, int> paints;

private:
    int depth_ = 0;
};

TimedApplication* timedApp = nullptr;

void waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs `work` from inside the event loop and turns the loop until it is done and `settleMs` more.
template <typename Work>
void turnUntilDone(Work work, int settleMs)
{
    QEventLoop loop;
    bool done = false;
    QTimer::singleShot(0, [&] {
        auto task = [](Work w, bool* done, QEventLoop* loop) -> QCoro::Task<> {
            co_await w();
            *done = true;
            QTimer::singleShot(0, loop, &QEventLoop::quit);
        };
        task(work, &done, &loop);
    });
    loop.exec();
    if (done)
        waitFor(settleMs);
}

struct Figures {
    double longest = 0;
    double total = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

enum class Watch { run, call, store, tray, list, window, grid, all };

const char* watchName(Watch w)
{
    switch (w) {
    case Watch::run: return "run";
    case Watch::call: return "call";
    case Watch::store: return "store";
    case Watch::tray: return "+tray";
    case Watch::list: return "+list";
    case Watch::window: return "+window";
    case Watch::grid: return "+grid";
    case Watch::all: return "all";
    }
    return "";
}

// Stops the store's own poll timer so that only the bench's polls run.
void stopOwnPolls(Store& store)
{
    for (QTimer* timer : store.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        if (timer->interval() == 2000)
            timer->stop();
}

class Bench {
public:
    Bench(QString answerPath, QString callsPath, int polls)
        : answerPath_(std::move(answerPath)), callsPath_(std::move(callsPath)), polls_(polls)
    {
    }

    void writeAnswer(int n, int changed)
    {
        QFile file(answerPath_);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(benchStatusAnswer(n, changed));
    }

    int calls() const
    {
        QFile file(callsPath_);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(file.readAll().count('\n'));
    }

    // The company in the middle changes, out of sight from 100 companies on; with
    // QUORVANE_BENCH_CHANGED=first the first one, which every view shows (its repaints and the
    // short transitions of its state word and caption then count too).
    static int changed(int n)
    {
        return qgetenv("QUORVANE_BENCH_CHANGED") == "first" ? 0 : n / 2;
    }

    Figures measure(int n, Watch watch)
    {
        writeAnswer(n, -1);
        std::unique_ptr<Store> store;
        std::unique_ptr<MenuBarStatus> tray;
        std::unique_ptr<CompanyList> list;
        std::unique_ptr<LauncherWindow> window;
        if (watch >= Watch::store) {
            store = std::make_unique<Store>();
            stopOwnPolls(*store);
            if (watch == Watch::tray || watch == Watch::all)
                tray = std::make_unique<MenuBarStatus>(*store, std::function<void()>{}, std::function<void()>{});
            if (watch == Watch::list || watch == Watch::all) {
                list = std::make_unique<CompanyList>(*store, CompanyList::OpenWindow{}, std::function<void()>{});
                list->show();
            }
            if (watch == Watch::window || watch == Watch::grid || watch == Watch::all) {
                window = std::make_unique<LauncherWindow>(*store, [](const QString&) {});
                window->show();
            }
            // The start-up probe and first read, then whatever the first status set going.
            Store* s = store.get();
            turnUntilDone([s] { return s->refresh(); }, 300);
            if (watch == Watch::grid || watch == Watch::all)
                store->showingAll = true;
            waitFor(300);
        }

        // QUORVANE_BENCH_PAINTS=1 also says which widgets each poll repaints.
        const bool countPaints = qEnvironmentVariableIntValue("QUORVANE_BENCH_PAINTS") == 1;
        timedApp->paints.clear();
        timedApp->countPaints = countPaints;
        std::vector<double> longest;
        std::vector<double> total;
        for (int poll = 0; poll < polls_; ++poll) {
            writeAnswer(n, poll % 2 == 0 ? changed(n) : -1);
            const int before = calls();
            meter_.begin();
            switch (watch) {
            case Watch::run:
                turnUntilDone([] { return ignore(Engine::run({QStringLiteral("status")})); }, 100);
                break;
            case Watch::call:
                turnUntilDone([] { return ignore(Engine::call<ControlStatus>({QStringLiteral("status")})); }, 100);
                break;
            default: {
                Store* s = store.get();
                turnUntilDone([s] { return s->refresh(true); }, 150);
                break;
            }
            }
            meter_.end();
            if (calls() != before + 1)
                std::fprintf(stderr, "  (%d engine calls in one poll)\n", calls() - before);
            longest.push_back(meter_.longest());
            total.push_back(meter_.total());
        }
        timedApp->countPaints = false;
        if (store && qEnvironmentVariableIntValue("QUORVANE_BENCH_PRESENCE") == 1) {
            QElapsedTimer clock;
            clock.start();
            for (const Company& c : store->companies())
                (void)store->presence(c);
            std::fprintf(stderr, "  presence of every company: %.2f ms\n", clock.nsecsElapsed() / 1e6);
        }
        for (const auto& [name, count] : timedApp->paints)
            std::fprintf(stderr, "  %s painted %.1f times a poll\n", name.constData(), double(count) / polls_);
        return {median(longest), median(total)};
    }

private:
    template <typename T>
    static QCoro::Task<> ignore(QCoro::Task<T> task)
    {
        try {
            T value = co_await std::move(task);
            // Freed on a worker, as the store frees the status an answer replaces.
            QThreadPool::globalInstance()->start(
                [held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "  the call failed: %s\n", e.what());
        }
    }

    QString answerPath_;
    QString callsPath_;
    int polls_;
    TurnMeter& meter_ = *meter;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    const QString answerPath = home.filePath(QStringLiteral("answer.json"));
    const QString callsPath = home.filePath(QStringLiteral("calls"));
    const QString script = home.filePath(QStringLiteral("engine.js"));
    {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("const fs = require('fs');\n"
                   "fs.appendFileSync(process.env.BENCH_CALLS, process.argv.slice(2).join(' ') + '\\n');\n"
                   "if (process.argv[2] === 'status') process.stdout.write(fs.readFileSync(process.env.BENCH_ANSWER));\n"
                   "else process.stdout.write('{\"error\": \"tavrel knows status.\"}\\n');\n");
    }
    qputenv("QUORVANE_ENGINE", script.toLocal8Bit());
    qputenv("QUORVANE_NODE", QUORVANE_BENCH_NODE);
    qputenv("BENCH_ANSWER", answerPath.toLocal8Bit());
    qputenv("BENCH_CALLS", callsPath.toLocal8Bit());
    // The offscreen platform's complaints about pop-ups would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    TimedApplication app(argc, argv);
    timedApp = &app;
    TurnMeter turns;
    meter = &turns;

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {10, 100, 200, 1000};
    const int polls = qEnvironmentVariableIntValue("QUORVANE_BENCH_POLLS") > 0
        ? qEnvironmentVariableIntValue("QUORVANE_BENCH_POLLS")
        : 7;
    // QUORVANE_BENCH_WATCH=all (or run, call, store, +tray, +list, +window, +grid) measures one line.
    const QByteArray only = qgetenv("QUORVANE_BENCH_WATCH");

    // The points hold still, so their frames do not count as the poll's work
    // (QUORVANE_BENCH_MOTION=1 lets them move).
    if (qEnvironmentVariableIntValue("QUORVANE_BENCH_MOTION") != 1)
        PointReduceMotion::instance().setOn(true);

    Bench bench(answerPath, callsPath, polls);
    // The first processes, windows and paints of a run cost more: one unprinted round first.
    bench.measure(10, Watch::all);
    std::printf("GUI-thread turns of one status poll, median of %d polls (ms)\n", polls);
    std::printf("%8s %8s %10s %10s\n", "N", "watch", "longest", "total");
    for (int n : sizes) {
        for (Watch w : {Watch::run, Watch::call, Watch::store, Watch::tray, Watch::list, Watch::window, Watch::grid,
                 Watch::all}) {
            if (!only.isEmpty() && only != watchName(w))
                continue;
            const Figures f = bench.measure(n, w);
            std::printf("%8d %8s %10.2f %10.2f\n", n, watchName(w), f.longest, f.total);
            std::fflush(stdout);
        }
    }
    return 0;
}
