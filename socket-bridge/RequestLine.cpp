#include "RequestLine.h"

#include <nlohmann/json.hpp>

namespace {

// Deeper than any request a client means: the JSON writer recurses once per level, and a request
// nested some ten thousand levels deep within the size limit would overflow its stack.
constexpr int deepestNesting = 512;

// Whether no array or object of the text lies deeper than the limit; brackets inside strings do
// not count.
bool shallowEnough(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepestNesting)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> requestLine(std::string_view request, long long group)
{
    // The reader stops at a NUL as if the input ended there, so a value followed by one would
    // pass; JSON text never holds a NUL.
    if (request.find('\0') != std::string_view::npos || !shallowEnough(request))
        return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(request.begin(), request.end(), nullptr,
                                                 /*allow_exceptions=*/false);
    // A failed parse gives a discarded value, which is neither.
    if (!value.is_object() && !value.is_array())
        return std::nullopt;
    nlohmann::json line = nlohmann::json::object();
    line["group"] = group;
    line["request"] = std::move(value);
    try {
        return line.dump() + '\n';
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}
