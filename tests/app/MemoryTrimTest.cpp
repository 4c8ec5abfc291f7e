#include "MemoryTrim.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The process's resident anonymous memory in MB.
double anonymousMb()
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // A file of /proc has no size: it is read whole.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("Anonymous:"))
            return line.mid(10).simplified().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// What a compile or a torn-down window leaves: 64 MB of small blocks freed but for every 32nd,
// so the free pages lie between blocks still in use and the allocator keeps them all.
std::vector<std::unique_ptr<char[]>> scatteredFreeHeap()
{
    constexpr std::size_t block = 2048;
    constexpr std::size_t count = 64 * 1024 * 1024 / block;
    std::vector<std::unique_ptr<char[]>> blocks(count);
    for (auto& b : blocks) {
        b.reset(new char[block]);
        std::fill(b.get(), b.get() + block, char(1));
    }
    std::vector<std::unique_ptr<char[]>> kept;
    for (std::size_t i = 0; i < count; i += 32)
        kept.push_back(std::move(blocks[i]));
    return kept;
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

} // namespace

// A window that goes away (hidden into the tray, or closed) hands the heap's freed pages back a
// moment later; while windows stay up nothing is given back behind their back.
TEST(MemoryTrim, AWindowThatGoesAwayGivesTheFreedHeapBack)
{
    const std::vector<std::pair<const char*, std::function<void(QWidget&)>>> ways = {
        {"hidden", [](QWidget& w) { w.hide(); }},
        {"closed", [](QWidget& w) { w.close(); }},
    };
    for (const auto& [name, goAway] : ways) {
        SCOPED_TRACE(name);
        QWidget window;
        window.resize(200, 200);
        window.show();
        QCoreApplication::processEvents();
        // Made after the show, so only the window's going away can ask for the trim.
        MemoryTrim trim;
        MemoryTrim::now();
        const double before = anonymousMb();
        const auto kept = scatteredFreeHeap();
        const double scattered = anonymousMb();
        ASSERT_GT(scattered - before, 40) << "the freed blocks should still be resident";

        QCoreApplication::processEvents();
        EXPECT_GT(anonymousMb(), scattered - 8) << "nothing is given back while the window shows";
        goAway(window);
        EXPECT_TRUE(waitFor([&] { return anonymousMb() < scattered - 40; }, 30000))
            << "still " << anonymousMb() << " MB of " << scattered;
    }
}

// A window's first paint can leave much freed (the point's shader compiled for the view): a few
// seconds after a window shows, that is handed back too.
TEST(MemoryTrim, AWindowShownGivesBackWhatItsFirstPaintLeft)
{
    MemoryTrim trim;
    MemoryTrim::now();
    const double before = anonymousMb();
    QWidget window;
    window.resize(200, 200);
    const auto kept = scatteredFreeHeap();
    const double scattered = anonymousMb();
    ASSERT_GT(scattered - before, 40);
    window.show();
    EXPECT_TRUE(waitFor([&] { return anonymousMb() < scattered - 40; }, 30000))
        << "still " << anonymousMb() << " MB of " << scattered;
}

// The program's trimmer is reached from anywhere (a window changing its content asks it), and a
// request comes true once its moment has come.
TEST(MemoryTrim, AnAskFromAnywhereReachesTheProgramsTrimmer)
{
    MemoryTrim::ask(); // none yet: nothing happens
    MemoryTrim trim;
    MemoryTrim::now();
    const double before = anonymousMb();
    const auto kept = scatteredFreeHeap();
    const double scattered = anonymousMb();
    ASSERT_GT(scattered - before, 40);
    MemoryTrim::ask(200);
    EXPECT_TRUE(waitFor([&] { return anonymousMb() < scattered - 40; }, 30000));
}
