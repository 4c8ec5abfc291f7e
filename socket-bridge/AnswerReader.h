#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The most bytes of the parent's answer line, its line ending not counted.
inline constexpr std::size_t responseLimit = 64000;

// Reads the parent's answers from its end of a pipe, one line at a time. Bytes after a line stay
// for the next answer.
class AnswerReader {
public:
    explicit AnswerReader(int fd);

    // The next answer as UTF-8 text without its line ending ("\n" or "\r\n"; a last line without
    // one counts). Nothing at the end of input or when the answer is longer than responseLimit.
    std::optional<std::string> next();

private:
    std::optional<std::string> answer(std::string raw) const;

    int fd_;
    std::string pending_;
};
