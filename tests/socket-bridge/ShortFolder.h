#pragma once

#include <string>

// A private folder directly under /tmp, short enough for socket paths (104 bytes at most),
// removed with everything in it when the test is done.
class ShortFolder {
public:
    ShortFolder();
    ~ShortFolder();
    ShortFolder(const ShortFolder&) = delete;
    ShortFolder& operator=(const ShortFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
