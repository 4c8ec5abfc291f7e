/*
 * Walks the input once, copying each valid sequence and putting U+FFFD in place of each invalid
 * prefix. The sign of the length from sequenceAt tells the two apart, and that length is never
 * zero, so each step moves forward.
 */
#include "Utf8Repair.h"

namespace {
constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool continuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

// How many bytes of a valid sequence start at `at`, or the length of the maximal invalid
// prefix there, negated.
int sequenceAt(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // A second byte below A0 after E0 would be an overlong form, and one above 9F after ED
        // would be a surrogate.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return -1;
    }
    int taken = 1;
    for (; taken < length; ++taken) {
        // Input may end inside a sequence: a final E2 82 gives -2, so both bytes become one
        // replacement character.
        if (at + taken >= bytes.size())
            return -taken;
        const auto byte = static_cast<unsigned char>(bytes[at + taken]);
        const bool fits = taken == 1 ? (byte >= low && byte <= high) : continuation(byte);
        if (!fits)
            return -taken;
    }
    return length;
}
}

std::string repairedUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const int length = sequenceAt(bytes, at);
        if (length > 0) {
            text.append(bytes.substr(at, static_cast<std::size_t>(length)));
            at += static_cast<std::size_t>(length);
        } else {
            text.append(replacement);
            at += static_cast<std::size_t>(-length);
        }
    }
    return text;
}
