// Arbitrary answer bytes through the UTF-8 repair: the text must be valid UTF-8, never shorter,
// and valid input must come back unchanged.
#include "Utf8Repair.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {
void require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// nlohmann's strict writer throws on invalid UTF-8, which makes it an independent check.
bool validUtf8(const std::string& text)
{
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = repairedUtf8(bytes);
    require(validUtf8(text));
    require(text.size() >= bytes.size());
    if (validUtf8(bytes))
        require(text == bytes);
    else
        require(text.find("\xEF\xBF\xBD") != std::string::npos);
    return 0;
}
