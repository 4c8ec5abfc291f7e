// Arbitrary engine answers through the strict reader and the records that several callers ask
// for: every input either decodes or fails with the reader's own errors, never worse.
#include "ControlStatus.h"
#include "Engine.h"
#include "FolderRecords.h"
#include "HelpLogRecords.h"
#include "OpenAnswer.h"
#include "SetupRecords.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

template <typename T>
void tryDecode(const QByteArray& bytes)
{
    try {
        (void)Engine::decode<T>(bytes);
    } catch (const EngineError&) {
    } catch (const DecodeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    tryDecode<ControlStatus>(bytes);
    tryDecode<std::optional<LogLines>>(bytes);
    tryDecode<OpenAnswer>(bytes);
    tryDecode<std::vector<SetupCheck>>(bytes);
    tryDecode<FrameFolders>(bytes);
    tryDecode<LiveFolders>(bytes);
    tryDecode<HelpAnswer>(bytes);
    tryDecode<std::map<QString, bool>>(bytes);
    return 0;
}
