#pragma once

#include <optional>
#include <string>
#include <string_view>

// The line the parent gets for one request: a compact JSON object with "group" (the client's
// session id) and "request" (the client's value as parsed and written again), with its line
// feed. Nothing when the request is not JSON whose top level is an object or an array.
std::optional<std::string> requestLine(std::string_view request, long long group);
