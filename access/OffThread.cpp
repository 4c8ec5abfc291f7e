#include "OffThread.h"

QThreadPool& toolThreads()
{
    // Never destroyed: a pool's destructor waits for its threads, and a tool without a time-out
    // must not hold up the program's exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(32);
        return p;
    }();
    return *pool;
}
