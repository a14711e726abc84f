#include "services/AnalyticsUploader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/net/HttpClient.h"
#include "foundation/Utils.h"
#include "services/AnalyticsQueue.h"

namespace {

std::string NewId() {
    return fmt::format("{:016x}", Utils::Random()());
}

}  // namespace

// The queue file's writer: appends and rewrites run on one thread, in the order they were asked
// for, so no frame waits for the disk. A rewrite holds the whole queue, so the appends queued
// before it are dropped. Failures are logged once, until a write works again.
struct AnalyticsUploader::FileWriter {
    struct Op {
        bool replace = false;
        std::filesystem::path file;
        std::string bytes;
    };
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Op> ops;
    bool busy = false, stop = false;
    std::string lastError;
    std::thread thread{[this] { Run(); }};

    ~FileWriter() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    void Put(Op op) {
        {
            std::lock_guard lock(mutex);
            if (op.replace) ops.clear();
            ops.push_back(std::move(op));
        }
        wake.notify_all();
    }
    void WaitIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [&] { return ops.empty() && !busy; });
    }
    void Run() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return stop || !ops.empty(); });
            if (ops.empty()) return;
            Op op = std::move(ops.front());
            ops.pop_front();
            busy = true;
            lock.unlock();
            std::string error = op.replace ? Replace(op) : Append(op);
            lock.lock();
            busy = false;
            if (!error.empty() && error != lastError)
                engine::Log::Warning("{}cannot write {}: {}", CLASS_TAG, op.file.filename().string(), error);
            lastError = error;
            idle.notify_all();
        }
    }
    static std::string Replace(const Op& op) {
        std::string error;
        engine::WriteFileAtomically(op.file, op.bytes, &error);
        return error;
    }
    static std::string Append(const Op& op) {
        // Non-blocking and only onto a regular file: a pipe put in its place never holds us.
        int fd = ::open(op.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) return std::strerror(errno);
        struct stat st {};
        std::string error;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) error = "it is not a regular file";
        for (size_t done = 0; error.empty() && done < op.bytes.size();) {
            ssize_t n = ::write(fd, op.bytes.data() + done, op.bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) error = std::strerror(errno);
            else done += size_t(n);
        }
        ::close(fd);
        return error;
    }
};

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
        if (ec) config_.queueFile.clear();
        return;
    }
    if (!read.ok()) {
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
    linesInFile_ = queue_.size() + loaded.skippedLines;
    if (queue_.size() > config_.maxQueued) {
        dropped_ += queue_.size() - config_.maxQueued;
        queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(queue_.size() - config_.maxQueued));
    }
    if (loaded.skippedLines || dropped_) Rewrite();
    if (!queue_.empty()) oldestWaitingSince_ = 0;
}

void AnalyticsUploader::Disable() { Configure(Config{}); }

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

void AnalyticsUploader::EnqueueName(const std::string& name) { Enqueue(AnalyticsEvent{"", name, {}}); }

void AnalyticsUploader::Add(nlohmann::json record) {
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
    Writer().Put({false, config_.queueFile, std::move(line)});
    if (++linesInFile_ >= CompactAtLines()) Rewrite();
}

AnalyticsUploader::FileWriter& AnalyticsUploader::Writer() {
    if (!writer_) writer_ = std::make_unique<FileWriter>();
    return *writer_;
}

void AnalyticsUploader::Rewrite() {
    if (config_.queueFile.empty()) return;
    Writer().Put({true, config_.queueFile, AnalyticsQueue::Serialize(queue_)});
    linesInFile_ = queue_.size();
}

void AnalyticsUploader::Tick(float unscaledDeltaSeconds) {
    clock_ += unscaledDeltaSeconds;
    if (!Enabled() || uploading_ || queue_.empty() || clock_ < nextAttemptAt_) return;
    bool full = queue_.size() >= config_.batchSize;
    bool waitedLongEnough = oldestWaitingSince_ && clock_ - *oldestWaitingSince_ >= config_.flushSeconds;
    if (full || waitedLongEnough || failures_ > 0) StartUpload();
}

void AnalyticsUploader::StartUpload() {
    size_t n = std::min(queue_.size(), config_.batchSize);
    nlohmann::json events = nlohmann::json::array();
    std::vector<std::string> ids;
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
    std::erase_if(queue_, [&](const nlohmann::json& e) { return sent.count(e.at("id").get<std::string>()) > 0; });
    dropped_ -= std::min(dropped_, droppedSent);
    // What is left goes on at once, batch after batch.
    if (queue_.empty()) oldestWaitingSince_.reset();
    else oldestWaitingSince_ = clock_ - config_.flushSeconds;
    Rewrite();
    if (logging_) engine::Log::Info("{}{} events uploaded", CLASS_TAG, ids.size());
}
