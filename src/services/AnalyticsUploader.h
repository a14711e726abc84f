#pragma once
// Uploads one analytics service's events in batches, the way an analytics SDK does: every event
// is first appended to an on-disk queue (it survives a crash or a quit), a batch is POSTed as
// JSON to the service's endpoint on a worker thread, and its events leave the queue only when
// the server answered 2xx — so a kill during an upload loses nothing (the server may see a
// batch twice; every event carries an id). Failures retry with a growing wait. The queue holds
// at most `maxQueued` events: the oldest are dropped and counted, and the count goes with the
// next batch. Nothing here ever throws towards the caller or blocks a frame: the file is written
// on a worker thread, one append per event (also with a full queue), and rewritten only after an
// upload and when it holds twice the queue. A queue file above kMaxQueueFileBytes is damage: it
// is removed with a warning. One that is no regular file (a pipe...) is never opened for
// writing: the queue then lives in memory, with a warning.
//
// Batch body: {"service":"platform","sent_at":<s>,"dropped":<n>,"events":[<queue records>]};
// the API key, when the service has one, goes in the "X-Api-Key" header.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/AnalyticsLog.h"

namespace engine {
class FileWriterThread;
}

class AnalyticsUploader {
public:
    struct Config {
        std::string service;   // "platform" or "product", written in each batch
        std::string endpoint;  // empty: nothing is queued or sent
        std::string apiKey;
        std::filesystem::path queueFile;  // empty: the queue lives in memory only
        size_t maxQueued = 2000;
        size_t batchSize = 50;
        float flushSeconds = 10.f;      // how long a partial batch waits
        float retryBaseSeconds = 5.f;   // first wait after a failure, doubled each time
        float retryMaxSeconds = 300.f;
        long connectTimeoutMs = 3000;
        long totalTimeoutMs = 10000;
    };

    AnalyticsUploader();
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    static AnalyticsUploader& Platform();
    static AnalyticsUploader& Product();

    // (Re)starts the uploader: loads what the queue file still holds. An upload in flight is
    // forgotten (its events are still in the queue).
    void Configure(Config config);
    // Stops uploading and forgets the queue in memory (the file stays).
    void Disable();
    bool Enabled() const { return !config_.endpoint.empty(); }
    // SDK logging: upload outcomes are logged at info level.
    void SetLogging(bool on) { logging_ = on; }

    void Enqueue(const AnalyticsEvent& event);
    // Adds one record made by the SDK itself (session start and end).
    void EnqueueName(const std::string& name);
    // Main thread, every frame: starts at most one upload when one is due.
    void Tick(float unscaledDeltaSeconds);

    size_t Queued() const { return queue_.size(); }
    uint64_t Dropped() const { return dropped_; }
    bool Uploading() const { return uploading_; }
    int ConsecutiveFailures() const { return failures_; }
    const std::deque<nlohmann::json>& Events() const { return queue_; }

    // Returns once the queue file holds every change asked so far (tests, tools).
    void WaitForFile();
    // 2000 records of at most AnalyticsQueue::kMaxLineBytes stay far below this.
    static constexpr size_t kMaxQueueFileBytes = size_t(64) << 20;

    // The wait after `failures` failed uploads in a row.
    float RetryDelay(int failures) const;

    static constexpr const char* CLASS_TAG = "[AnalyticsUploader] ";

private:
    // Appends to, or (`replace`) rewrites, the queue file on the writer thread.
    void WriteQueueFile(bool replace, std::string bytes);
    size_t CompactAtLines() const { return std::max<size_t>(2 * config_.maxQueued, 64); }
    void Add(nlohmann::json record);
    void Rewrite();
    void StartUpload();
    void Finish(uint64_t generation, const std::vector<std::string>& ids, uint64_t droppedSent, bool ok,
                const std::string& error);

    Config config_;
    std::deque<nlohmann::json> queue_;
    uint64_t dropped_ = 0;
    bool uploading_ = false;
    bool logging_ = false;
    int failures_ = 0;
    double clock_ = 0;
    double nextAttemptAt_ = 0;
    std::optional<double> oldestWaitingSince_;  // when the oldest unsent event began to wait
    uint64_t generation_ = 0;
    size_t linesInFile_ = 0;  // records the file holds, the dropped and sent ones included
    std::unique_ptr<engine::FileWriterThread> writer_;
};
