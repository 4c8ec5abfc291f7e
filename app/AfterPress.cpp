/*
 * Queues the work on the application object's event loop; an empty function does nothing.
 */
#include "AfterPress.h"

#include <QCoreApplication>
#include <QMetaObject>

void afterPress(std::function<void()> work)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [work = std::move(work)] {
            if (work)
                work();
        },
        Qt::QueuedConnection);
}
