#pragma once
// The on-disk queue of analytics events waiting for upload: one JSON object per line,
//   {"id":"<16 hex>","time":<seconds since 1970 UTC>,"name":"...","params":{...}}
// Lines that do not read as such a record (a line cut short by a crash, a hand edit) are
// skipped and counted, never fatal.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class AnalyticsQueue {
public:
    struct Loaded {
        std::deque<nlohmann::json> events;
        size_t skippedLines = 0;
    };
    static constexpr size_t kMaxLineBytes = 16 * 1024;

    // Pure: the file's bytes → the records, in file order.
    static Loaded Parse(std::string_view bytes);
    static bool IsRecord(const nlohmann::json& record);
    static std::string Serialize(const std::deque<nlohmann::json>& events);
};
