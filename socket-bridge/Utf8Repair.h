#pragma once

#include <string>
#include <string_view>

// The bytes as UTF-8 text: each maximal run that cannot begin or continue a valid sequence
// becomes one replacement character U+FFFD; valid UTF-8 comes back unchanged. The result is
// never shorter than the input.
std::string repairedUtf8(std::string_view bytes);
