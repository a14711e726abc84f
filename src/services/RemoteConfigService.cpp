/*
 * Keeps the defaults, the last fetched document and the active document apart, and answers each
 * key from the active document before the defaults. Download picks a source and hands a parsed
 * document, or nothing, to FetchAsync, which stores it as fetched; Activate then copies it to
 * active and writes the cache file. The cache is read lazily, by the first call that sets
 * defaults, reads a value or fetches and activates. The file reader's thread only reads and
 * parses: it leaves the service's fields to a callback posted to the main thread.
 */
#include "services/RemoteConfigService.h"

#include <fmt/format.h>

#include "engine/AtomicFile.h"
#include "engine/GameDirs.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Threads.h"
#include "engine/Time.h"
#include "engine/net/HttpClient.h"
#include "foundation/BuildSettings.h"

namespace {

std::filesystem::path CachePath() {
    const std::filesystem::path dir = engine::GameDirs::Current().cache;
    if (dir.empty()) return {};
    return dir / RemoteConfigService::kCacheFileName;
}

// The address as a log line shows it: without its query, which may carry a key.
std::string ShownAddress(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

}  // namespace

void RemoteConfigService::ReportFailure(const std::string& what) {
    // The start-up fetch and its fetch-and-activate usually fail alike: one line says it.
    if (what == lastFailure_) return;
    lastFailure_ = what;
    engine::Log::Warning("[RemoteConfigService] {}; the game uses the last activated values or its defaults", what);
}

RemoteConfigService& RemoteConfigService::Get() {
    engine::MainThread::Pending();  // the queue outlives the service, whose reader posts to it
    static RemoteConfigService service;
    return service;
}

RemoteConfigService::~RemoteConfigService() {
    std::lock_guard lock(threadMutex_);
    // A std::thread destroyed while still joinable ends the process, so a read in progress is
    // waited for here.
    if (fileReader_.joinable()) fileReader_.join();
}

void RemoteConfigService::ResetForTests() {
    {
        std::lock_guard lock(threadMutex_);
        if (fileReader_.joinable()) fileReader_.join();
    }
    // A download started before the reset still holds the old number, so its completion is dropped
    // instead of filling the emptied service.
    ++generation_;
    defaults_ = nlohmann::json::object();
    fetched_.reset();
    fetchedAt_ = -1e9;
    active_.reset();
    cacheLoaded_ = false;
    lastFailure_.clear();
}

void RemoteConfigService::LoadCache() {
    if (cacheLoaded_) return;
    // Set before the read, so a missing or damaged cache is tried once and not again at every
    // GetValue.
    cacheLoaded_ = true;
    std::filesystem::path file = CachePath();
    std::string bytes;
    if (file.empty()) return;
    const engine::FileRead read = engine::ReadDataFile(file, bytes, RemoteConfig::kMaxDocumentBytes);
    if (read.status == engine::FileRead::Status::Missing) return;
    if (!read.ok()) return ReportFailure(fmt::format("cannot read the cached configuration {}: {}", file.string(), read.reason));
    if (auto doc = RemoteConfig::Parse(bytes)) active_ = std::move(*doc);
    else ReportFailure(fmt::format("the cached configuration {} is damaged; ignored", file.string()));
}

void RemoteConfigService::SetDefaultsAsync(const std::vector<std::pair<std::string, nlohmann::json>>& defaults) {
    LoadCache();
    for (const auto& [key, value] : defaults) defaults_[key] = value;
}

RemoteConfig::Value RemoteConfigService::GetValue(const std::string& key) {
    LoadCache();
    // The choice is made per key: a key the active document lacks still falls back to its default.
    if (active_ && active_->contains(key)) return {(*active_)[key]};
    if (defaults_.contains(key)) return {defaults_[key]};
    return {};
}

void RemoteConfigService::Download(std::function<void(std::optional<nlohmann::json>)> done) {
    const uint64_t generation = generation_;
    auto finish = [this, generation, done = std::move(done)](std::optional<nlohmann::json> doc) {
        // When a reset came in between, the caller's callback does not run at all, not even with a
        // failure.
        if (generation == generation_) done(std::move(doc));
    };
    if (std::string url = BuildSettings::Text(SettingKey::RemoteConfigUrl); !url.empty()) {
        auto request = engine::HttpRequest::Get(url);
        request.connectTimeoutMs = 3000;
        request.totalTimeoutMs = 8000;
        request.maxResponseBytes = RemoteConfig::kMaxDocumentBytes;
        // A redirect could hand the game another host's values, which would then be cached for
        // every later start: none is followed, the answer counts as a failure.
        request.maxRedirects = 0;
        const std::string where = ShownAddress(url);
        engine::HttpClient::Get().Send(std::move(request), [this, finish, where](const engine::HttpResponse& r) {
            std::optional<nlohmann::json> doc;
            if (!r.ok) {
                bool redirect = r.status >= 300 && r.status <= 399;
                ReportFailure(fmt::format("cannot fetch the configuration from {}: {}{}", where, r.error,
                                          redirect ? " (a redirect, not followed)" : ""));
            } else if (!(doc = RemoteConfig::Parse(r.body))) {
                ReportFailure(fmt::format("the configuration from {} is not a flat JSON object; ignored", where));
            }
            finish(std::move(doc));
        });
        return;
    }
    if (std::string path = BuildSettings::Text(SettingKey::RemoteConfigFile); !path.empty()) {
        std::lock_guard lock(threadMutex_);
        // Assigning to a joinable std::thread would end the process, so a second download first
        // waits for the earlier read, blocking its caller meanwhile.
        if (fileReader_.joinable()) fileReader_.join();
        auto readFile = [this, path, finish] {
            std::string bytes;
            std::optional<nlohmann::json> doc;
            std::string failure;
            const engine::FileRead read = engine::ReadDataFile(path, bytes, RemoteConfig::kMaxDocumentBytes);
            if (!read.ok()) failure = fmt::format("cannot read the configuration file {}: {}", path, read.reason);
            else if (!(doc = RemoteConfig::Parse(bytes)))
                failure = fmt::format("the configuration file {} is not a flat JSON object; ignored", path);
            engine::MainThread::Post([this, finish, failure, doc = std::move(doc)]() mutable {
                if (!failure.empty()) ReportFailure(failure);
                finish(std::move(doc));
            });
        };
        // Without threads the file is read inside this call, but the result is still posted, so
        // callers see the same order either way.
        if constexpr (engine::kHasThreads) fileReader_ = std::thread(std::move(readFile));
        else readFile();
        return;
    }
    engine::MainThread::Post([finish] { finish(std::nullopt); });  // no source configured
}

void RemoteConfigService::FetchAsync(Done done) {
    Download([this, done = std::move(done)](std::optional<nlohmann::json> doc) {
        bool ok = doc.has_value();
        // A failed fetch leaves the earlier document and its time alone, so that document can
        // still be activated while it is recent enough.
        if (ok) {
            fetched_ = std::move(doc);
            fetchedAt_ = engine::Time::unscaledTime;
        }
        if (done) done(ok);
    });
}

void RemoteConfigService::Activate() {
    if (!fetched_) return;
    // Copied rather than moved: a second fetch-and-activate within the reuse time needs the
    // fetched document again.
    active_ = fetched_;
    if (std::filesystem::path file = CachePath(); !file.empty()) {
        std::string error;
        // With the default handler, dump throws on a string that is not valid UTF-8; replace
        // writes a substitute character instead. If writing fails, the new values stay active for
        // this run.
        if (!engine::WriteFileAtomically(file, active_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), &error))
            engine::Log::Warning("[RemoteConfigService] cannot cache the configuration: {}", error);
    }
}

void RemoteConfigService::FetchAndActivateAsync(Done done) {
    // Loading must come before activating. Otherwise a later GetValue would load the cache for the
    // first time and put an older document over the activated one, if writing the new one had
    // failed.
    LoadCache();
    // A document fetched at 100 s is reused up to just before 160 s; from 160 s on it is
    // downloaded again.
    if (fetched_ && engine::Time::unscaledTime - fetchedAt_ < kReuseSeconds) {
        Activate();
        // Posted rather than called, so the callback does not run inside this call.
        engine::MainThread::Post([done] {
            if (done) done(true);
        });
        return;
    }
    FetchAsync([this, done = std::move(done)](bool ok) {
        if (ok) Activate();
        if (done) done(ok);
    });
}
