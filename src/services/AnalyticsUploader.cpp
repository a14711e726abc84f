/*
 * Keeps a queue of event records in memory, mirrors it to a file and posts it in batches. Enqueue
 * builds a record and Add puts it in both places; Tick decides when a batch is due, StartUpload
 * sends copies of the oldest records, and Finish removes them on success or sets the next attempt
 * on failure. Configure has to run first, since without an endpoint nothing is queued. A
 * generation number ties each request to the configuration that sent it, so a late answer cannot
 * touch a newer queue.
 */
#include "services/AnalyticsUploader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/AtomicFile.h"
#include "engine/FileWriterThread.h"
#include "engine/Log.h"
#include "engine/net/HttpClient.h"
#include "foundation/Utils.h"
#include "services/AnalyticsQueue.h"

namespace {

// Pads with zeros to 16 digits, so 255 gives 00000000000000ff. Finish finds the uploaded records
// by this id, so two records in a queue must not share one.
std::string NewId() {
    return fmt::format("{:016x}", Utils::Random()());
}

}  // namespace

namespace {

// Non-blocking and only onto a regular file: a pipe put in its place never holds us.
std::string AppendToFile(const std::filesystem::path& file, const std::string& bytes) {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    std::string error;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) error = "it is not a regular file";
    // A write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated; a result of zero counts as an error, which keeps the loop from
    // spinning.
    for (size_t done = 0; error.empty() && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = std::strerror(errno);
        else done += size_t(n);
    }
    ::close(fd);
    return error;
}

}  // namespace

// The queue file's writes run on the writer thread, in the order they were asked for. A rewrite
// holds the whole queue, so the appends queued before it are dropped. Failures are logged once,
// until a write works again.
void AnalyticsUploader::WriteQueueFile(bool replace, std::string bytes) {
    if (!writer_) writer_ = std::make_unique<engine::FileWriterThread>();
    // The job owns copies of the path and the bytes, so Configure can change config_ while jobs
    // still wait.
    writer_->Put(
        [replace, file = config_.queueFile, bytes = std::move(bytes)](const std::string& lastError) {
            std::string error;
            if (replace) engine::WriteFileAtomically(file, bytes, &error);
            else error = AppendToFile(file, bytes);
            if (!error.empty() && error != lastError)
                engine::Log::Warning("{}cannot write {}: {}", CLASS_TAG, file.filename().string(), error);
            return error;
        },
        replace);
}

AnalyticsUploader::AnalyticsUploader() = default;
AnalyticsUploader::~AnalyticsUploader() = default;

void AnalyticsUploader::WaitForFile() {
    if (writer_) writer_->WaitIdle();
}

AnalyticsUploader& AnalyticsUploader::Platform() {
    static AnalyticsUploader uploader;
    return uploader;
}

AnalyticsUploader& AnalyticsUploader::Product() {
    static AnalyticsUploader uploader;
    return uploader;
}

void AnalyticsUploader::Configure(Config config) {
    config_ = std::move(config);
    // Makes Finish ignore the answer to any request still in flight, which would otherwise clear
    // uploading_ and change counters that now belong to the new configuration.
    ++generation_;
    queue_.clear();
    dropped_ = 0;
    uploading_ = false;
    failures_ = 0;
    clock_ = 0;
    nextAttemptAt_ = 0;
    oldestWaitingSince_.reset();
    linesInFile_ = 0;
    WaitForFile();  // what the last configuration still had to write is written first
    if (!Enabled() || config_.queueFile.empty()) return;
    std::string bytes;
    const engine::FileRead read = engine::ReadDataFile(config_.queueFile, bytes, kMaxQueueFileBytes);
    if (read.status == engine::FileRead::Status::TooLarge) {
        // No queue of kept events comes near this: it is damage, and would cost every start.
        std::error_code ec;
        std::filesystem::remove(config_.queueFile, ec);
        engine::Log::Warning("{}{}: {}; its events are dropped{}", CLASS_TAG, config_.queueFile.filename().string(),
                             read.reason, ec ? " (and it cannot be removed: " + ec.message() + ")" : std::string());
        // With the path cleared, later events stay in memory and are not appended to the oversized
        // file.
        if (ec) config_.queueFile.clear();
        return;
    }
    if (!read.ok()) {
        // No file yet is the normal first start: the path is kept, and the first append creates
        // the file.
        if (read.status == engine::FileRead::Status::Missing) return;
        engine::Log::Warning("{}cannot read {}: {}; events are queued in memory only", CLASS_TAG,
                             config_.queueFile.filename().string(), read.reason);
        config_.queueFile.clear();
        return;
    }
    AnalyticsQueue::Loaded loaded = AnalyticsQueue::Parse(bytes);
    if (loaded.skippedLines)
        engine::Log::Warning("{}{} unreadable lines of {} skipped", CLASS_TAG, loaded.skippedLines,
                             config_.queueFile.filename().string());
    queue_ = std::move(loaded.events);
    // Skipped lines count too, because they take up room in the file until the next rewrite.
    linesInFile_ = queue_.size() + loaded.skippedLines;
    // With 2300 records and a maximum of 2000, the oldest 300 go and are counted as dropped.
    if (queue_.size() > config_.maxQueued) {
        dropped_ += queue_.size() - config_.maxQueued;
        queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(queue_.size() - config_.maxQueued));
    }
    // Without this rewrite, the next start would skip or drop the same lines and count them again.
    if (loaded.skippedLines || dropped_) Rewrite();
    // The clock has just been set to 0, so loaded events wait a full flushSeconds from now unless
    // they already fill a batch.
    if (!queue_.empty()) oldestWaitingSince_ = 0;
}

void AnalyticsUploader::Disable() { Configure(Config{}); }

// With the defaults the waits are 5, 10, 20, 40, 80 and 160 seconds, then 300, since the seventh
// would be 320. The exponent stops at 20 so that a long run of failures cannot overflow the float.
float AnalyticsUploader::RetryDelay(int failures) const {
    if (failures <= 0) return 0.f;
    float d = config_.retryBaseSeconds * std::pow(2.f, float(std::min(failures - 1, 20)));
    return std::min(d, config_.retryMaxSeconds);
}

void AnalyticsUploader::Enqueue(const AnalyticsEvent& event) {
    if (!Enabled()) return;
    nlohmann::json params = nlohmann::json::object();
    for (const auto& param : event.params) std::visit([&](const auto& v) { params[param.first] = v; }, param.second);
    Add({{"id", NewId()}, {"time", Utils::GetLocalTimeStamp()}, {"name", event.name}, {"params", std::move(params)}});
}

// The service can stay empty because a record does not store it; StartUpload writes
// config_.service once per batch.
void AnalyticsUploader::EnqueueName(const std::string& name) { Enqueue(AnalyticsEvent{"", name, {}}); }

void AnalyticsUploader::Add(nlohmann::json record) {
    // Text that is not UTF-8 gets replacement characters here, where a plain dump would throw. The
    // line is made first because the record is moved into the queue next.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    queue_.push_back(std::move(record));
    if (!oldestWaitingSince_) oldestWaitingSince_ = clock_;
    if (queue_.size() > config_.maxQueued) {
        queue_.pop_front();
        ++dropped_;
    }
    if (config_.queueFile.empty()) return;
    // One append per event, also with a full queue: the dropped oldest stay in the file (a load
    // keeps only the newest maxQueued) until the file holds twice the queue and is compacted.
    WriteQueueFile(false, std::move(line));
    // With the default maximum of 2000 the rewrite comes at 4000 lines and leaves 2000, so a full
    // queue is rewritten once per 2000 events. For small queues the threshold is at least 64
    // lines.
    if (++linesInFile_ >= CompactAtLines()) Rewrite();
}

void AnalyticsUploader::Rewrite() {
    if (config_.queueFile.empty()) return;
    WriteQueueFile(true, AnalyticsQueue::Serialize(queue_));
    // Updated at once although the write happens later: jobs run in order, so appends counted from
    // here on land after the rewrite.
    linesInFile_ = queue_.size();
}

void AnalyticsUploader::Tick(float unscaledDeltaSeconds) {
    // Time advances even when nothing can be sent, since both the flush wait and the retry wait
    // are measured on this clock.
    clock_ += unscaledDeltaSeconds;
    if (!Enabled() || uploading_ || queue_.empty() || clock_ < nextAttemptAt_) return;
    bool full = queue_.size() >= config_.batchSize;
    bool waitedLongEnough = oldestWaitingSince_ && clock_ - *oldestWaitingSince_ >= config_.flushSeconds;
    // After a failure even a partial batch goes as soon as the retry wait is over, without waiting
    // for flushSeconds again.
    if (full || waitedLongEnough || failures_ > 0) StartUpload();
}

void AnalyticsUploader::StartUpload() {
    size_t n = std::min(queue_.size(), config_.batchSize);
    nlohmann::json events = nlohmann::json::array();
    std::vector<std::string> ids;
    // Records are copied, not taken out, so a failed upload has nothing to put back.
    for (size_t i = 0; i < n; ++i) {
        events.push_back(queue_[i]);
        ids.push_back(queue_[i].at("id").get<std::string>());
    }
    nlohmann::json body = {{"service", config_.service}, {"sent_at", Utils::GetLocalTimeStamp()},
                           {"dropped", dropped_}, {"events", std::move(events)}};
    std::vector<std::string> headers{"Content-Type: application/json"};
    if (!config_.apiKey.empty()) headers.push_back("X-Api-Key: " + config_.apiKey);
    auto request = engine::HttpRequest::Post(config_.endpoint,
                                             body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                             std::move(headers));
    request.connectTimeoutMs = config_.connectTimeoutMs;
    request.totalTimeoutMs = config_.totalTimeoutMs;
    request.maxResponseBytes = 64 * 1024;
    request.maxRedirects = 0;
    // Set before Send, so that Finish is the last to change it however soon the answer comes.
    uploading_ = true;
    const uint64_t generation = generation_;
    const uint64_t droppedSent = dropped_;
    AnalyticsUploader* self = this;  // process-wide object: outlives every request
    engine::HttpClient::Get().Send(std::move(request), [self, generation, ids, droppedSent](const engine::HttpResponse& r) {
        self->Finish(generation, ids, droppedSent, r.ok, r.error);
    });
}

void AnalyticsUploader::Finish(uint64_t generation, const std::vector<std::string>& ids, uint64_t droppedSent, bool ok,
                               const std::string& error) {
    if (generation != generation_) return;  // configured anew meanwhile
    uploading_ = false;
    if (!ok) {
        ++failures_;
        nextAttemptAt_ = clock_ + RetryDelay(failures_);
        if (logging_)
            engine::Log::Info("{}upload of {} events failed ({}); next try in {:.0f} s", CLASS_TAG, ids.size(), error,
                              RetryDelay(failures_));
        return;
    }
    failures_ = 0;
    nextAttemptAt_ = 0;
    std::set<std::string> sent(ids.begin(), ids.end());
    // Matching by id rather than removing the first n matters because Add may have dropped records
    // from the front while the request ran.
    std::erase_if(queue_, [&](const nlohmann::json& e) { return sent.count(e.at("id").get<std::string>()) > 0; });
    // Subtracts only what the batch reported: if 5 were sent and 2 more were dropped meanwhile, 2
    // remain for the next batch. The minimum keeps the unsigned count from wrapping.
    dropped_ -= std::min(dropped_, droppedSent);
    // What is left goes on at once, batch after batch.
    if (queue_.empty()) oldestWaitingSince_.reset();
    else oldestWaitingSince_ = clock_ - config_.flushSeconds;
    // Takes the uploaded records out of the file too, or the next start would load and send them
    // again.
    Rewrite();
    if (logging_) engine::Log::Info("{}{} events uploaded", CLASS_TAG, ids.size());
}
