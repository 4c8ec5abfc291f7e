#pragma once

#include <QString>

// Shows a file selected in a file manager window. The one in use is current(); tests put a fake
// there with setCurrent().
class FileReveal {
public:
    virtual ~FileReveal() = default;

    // False, with nothing shown, when the path is not absolute or neither it nor its folder
    // exists; otherwise whether the showing was handed on.
    bool reveal(const QString& path);

    static FileReveal& current();
    // Makes `reveal` the one in use (nothing: the desktop's own) and gives back the one before.
    static FileReveal* setCurrent(FileReveal* reveal);

protected:
    // `path` is absolute and clean; it or its folder exists.
    virtual bool show(const QString& path) = 0;
};
