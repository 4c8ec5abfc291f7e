/*
 * Hashes the kind and id together, the two fields operator== compares, so equal pages hash alike.
 */
#include "WorkbenchPage.h"

#include <QHashFunctions>

std::size_t qHash(const WorkbenchPage& page, std::size_t seed)
{
    return qHashMulti(seed, static_cast<int>(page.kind()), page.id());
}
