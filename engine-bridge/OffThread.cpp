#include "OffThread.h"

namespace {

// Never destroyed: a pool's destructor waits for its threads, and a tool without a time-out (or
// a decode nobody will read) must not hold up the program's exit.
QThreadPool& keptPool(int threads)
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    return *pool;
}

} // namespace

QThreadPool& toolThreads()
{
    static QThreadPool& pool = keptPool(32);
    return pool;
}

QThreadPool& answerThreads()
{
    static QThreadPool& pool = keptPool(2);
    return pool;
}
