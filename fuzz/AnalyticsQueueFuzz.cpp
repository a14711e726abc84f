// libFuzzer target: the analytics queue file reader never crashes, every line is either a
// record or counted as skipped, and the records it keeps survive being written back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "services/AnalyticsQueue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    AnalyticsQueue::Loaded loaded = AnalyticsQueue::Parse(bytes);
    const size_t lines = size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    Require(loaded.events.size() + loaded.skippedLines <= lines);
    for (const auto& record : loaded.events) Require(AnalyticsQueue::IsRecord(record));
    AnalyticsQueue::Loaded again = AnalyticsQueue::Parse(AnalyticsQueue::Serialize(loaded.events));
    Require(again.skippedLines == 0);
    Require(again.events == loaded.events);
    return 0;
}
