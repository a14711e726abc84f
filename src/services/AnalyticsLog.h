#pragma once
// Where analytics events go: a local provider that appends one JSON line per event to
// "analytics.jsonl" beside the preference file (memory only while the store is in memory) and
// keeps every event it was handed in a list that tools print and tests read; and, when the
// service has an endpoint and collection is on, that service's upload queue (AnalyticsUploader).
// The log is rotated at kMaxLogBytes: the previous file is kept as "analytics.jsonl.1".
//
// Line format: {"service":"platform"|"product","name":...,"params":{...}}

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

using AnalyticsValue = std::variant<int64_t, std::string>;

struct AnalyticsEvent {
    std::string service;  // "platform" or "product"
    std::string name;
    std::map<std::string, AnalyticsValue> params;

    nlohmann::json ToJson() const;
    bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsLog {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kPreviousFileName = "analytics.jsonl.1";
    static constexpr size_t kMaxLogBytes = size_t(1) << 20;
    static void SetMaxLogBytesForTests(size_t bytes) { maxLogBytes = bytes; }
    static constexpr const char* kPlatform = "platform";
    static constexpr const char* kProduct = "product";

    // Records the event and appends its line to the file. Throws when the line cannot be
    // made or written; the managers catch it.
    static void Send(const AnalyticsEvent& event);

    // The events sent lately, oldest first, for tests and the tools' reports: at most
    // KeptEvents() (the oldest half goes when it is full), so a long session does not grow.
    // A limit of 0 keeps every event: simulate asks for it, since its report lists them all.
    static constexpr size_t kKeptEvents = 2000;
    static void SetKeptEvents(size_t limit) { keptEvents = limit; }
    static size_t KeptEvents() { return keptEvents; }
    static const std::vector<AnalyticsEvent>& SentEvents();
    static void ClearSentEvents();
    // The file events are appended to; empty while the preference store is in memory.
    static std::filesystem::path FilePath();

    // The collection switch of the platform services: when off, nothing is queued for upload
    // (the local log is still written; it never leaves the machine).
    static void SetCollectionEnabled(bool enabled) { collectionEnabled.store(enabled); }
    static bool CollectionEnabled() { return collectionEnabled.load(); }

    // Replaces the provider (tests simulate a failing SDK); null restores the local one.
    static void SetProviderForTests(std::function<void(const AnalyticsEvent&)> provider);

private:
    static inline std::atomic<bool> collectionEnabled{true};
    static inline size_t maxLogBytes = kMaxLogBytes;
    static inline size_t keptEvents = kKeptEvents;
    static void SendLocal(const AnalyticsEvent& event);
};
