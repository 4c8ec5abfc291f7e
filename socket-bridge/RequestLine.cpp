#include "RequestLine.h"

#include <nlohmann/json.hpp>

std::optional<std::string> requestLine(std::string_view request, long long group)
{
    // The reader stops at a NUL as if the input ended there, so a value followed by one would
    // pass; JSON text never holds a NUL.
    if (request.find('\0') != std::string_view::npos)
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
