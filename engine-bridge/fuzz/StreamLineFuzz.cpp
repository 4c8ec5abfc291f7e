// Arbitrary lines of a streamed run through the lenient line reader: a line reads or is skipped,
// and nothing it holds can break the reader.
#include "StreamLine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<StreamLine> read = StreamLine::parse(line)) {
        // What a run looks at of a line it took.
        (void)read->kind.has_value();
        (void)read->error.has_value();
    }
    return 0;
}
