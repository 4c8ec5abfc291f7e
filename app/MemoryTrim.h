#pragma once

#include <QObject>
#include <QTimer>

// Gives the heap's free pages back to the system. The allocator keeps what the program frees for
// reuse and hands little of it back by itself: after the shader's compile at start, a closed or
// hidden window or a changed content most of it would stay resident for good. Main thread only.
class MemoryTrim : public QObject {
    Q_OBJECT
public:
    // One heap for all threads: a thread that allocated much once (the shader's compile on a
    // worker) would otherwise keep a heap of its own that nothing else reuses. Call first in
    // main, before any thread starts.
    static void limitHeaps();

    // Watches the application's windows: a window hidden, closed or no longer on screen asks for
    // a trim, and so does one shown, a little later, for what its first paint left (the body's
    // shader compiled for the view). The program makes one; while it lives, ask() reaches it.
    explicit MemoryTrim(QObject* parent = nullptr);
    ~MemoryTrim() override;

    // Asks for one trim `delayMs` from now; requests that come before it are served by it.
    void soon(int delayMs = defaultDelayMs);
    // The same of the program's trimmer, if it has one.
    static void ask(int delayMs = defaultDelayMs);

    // Trims at once.
    static void now();

    static constexpr int defaultDelayMs = 1500;
    static constexpr int afterShowMs = 4000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer timer_;
};
