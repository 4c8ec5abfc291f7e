// Arbitrary client bytes, in reads of varying size, through the request reader and the line
// for the parent: nothing may crash or hang, and what passes must be a well-formed line.
#include "RequestBuffer.h"
#include "RequestLine.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {
void require(bool holds)
{
    if (!holds)
        __builtin_trap();
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the read size: from one byte at a time to nearly a whole read area.
    const std::size_t step = 1 + std::size_t{data[0]} * 16;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    RequestBuffer buffer;
    RequestBuffer::State state = RequestBuffer::State::incomplete;
    while (!rest.empty() && state == RequestBuffer::State::incomplete) {
        const std::string_view chunk = rest.substr(0, step);
        rest.remove_prefix(chunk.size());
        state = buffer.add(chunk);
    }
    if (state != RequestBuffer::State::complete)
        return 0;
    const std::string_view request = buffer.request();
    require(request.size() < limit && request.find('\n') == std::string_view::npos);

    const auto line = requestLine(request, 4242);
    if (!line)
        return 0;
    require(line->size() >= 2 && line->back() == '\n');
    require(line->find('\n') == line->size() - 1);
    const auto parsed = nlohmann::json::parse(*line, nullptr, false);
    require(parsed.is_object() && parsed.size() == 2);
    require(parsed.contains("group") && parsed["group"] == 4242);
    require(parsed.contains("request"));
    const auto& value = parsed["request"];
    require(value.is_object() || value.is_array());
    require(value == nlohmann::json::parse(request, nullptr, false));
    return 0;
}
