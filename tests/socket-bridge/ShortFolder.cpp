/*
 * Makes a uniquely named folder with mkdtemp and removes its whole tree on destruction, discarding
 * errors so the destructor cannot throw.
 */
#include "ShortFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

ShortFolder::ShortFolder()
{
    char pattern[] = "/tmp/tl.XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("cannot make a folder under /tmp");
    path_ = pattern;
}

ShortFolder::~ShortFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}
