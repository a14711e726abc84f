/*
 * Keeps three layers of configuration: defaults, the last fetched document and the active one that
 * GetValue reads first. A fetch only fills fetched_; Activate makes it active and writes it to the
 * cache file. The layers carry no lock, so they belong to the main thread, and the file reader
 * posts its result there instead of touching them.
 */
#include "services/RemoteConfigService.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/PreferenceStore.h"
#include "engine/Time.h"
#include "engine/net/HttpClient.h"
#include "foundation/BuildSettings.h"

namespace {

std::filesystem::path CachePath() {
    const auto& prefs = engine::PreferenceStore::Get().FilePath();
    if (prefs.empty()) return {};
    return prefs.parent_path() / RemoteConfigService::kCacheFileName;
}

}  // namespace

RemoteConfigService& RemoteConfigService::Get() {
    engine::MainThread::Pending();  // the queue outlives the service, whose reader posts to it
    static RemoteConfigService service;
    return service;
}

RemoteConfigService::~RemoteConfigService() {
    std::lock_guard lock(threadMutex_);
    if (fileReader_.joinable()) fileReader_.join();
}

void RemoteConfigService::ResetForTests() {
    {
        std::lock_guard lock(threadMutex_);
        if (fileReader_.joinable()) fileReader_.join();
    }
    // Makes downloads still under way stale: their results are dropped and their callbacks never
    // run.
    ++generation_;
    defaults_ = nlohmann::json::object();
    fetched_.reset();
    fetchedAt_ = -1e9;
    active_.reset();
    cacheLoaded_ = false;
}

void RemoteConfigService::LoadCache() {
    if (cacheLoaded_) return;
    // Set before reading, so a missing or invalid cache file is tried only once.
    cacheLoaded_ = true;
    std::filesystem::path file = CachePath();
    std::string bytes;
    if (file.empty() || !engine::ReadWholeFile(file, bytes, RemoteConfig::kMaxDocumentBytes)) return;
    if (auto doc = RemoteConfig::Parse(bytes)) active_ = std::move(*doc);
}

void RemoteConfigService::SetDefaultsAsync(const std::vector<std::pair<std::string, nlohmann::json>>& defaults) {
    LoadCache();
    for (const auto& [key, value] : defaults) defaults_[key] = value;
}

RemoteConfig::Value RemoteConfigService::GetValue(const std::string& key) {
    LoadCache();
    // With 30 active and a default of 45 the result is 30. Testing with contains keeps operator[]
    // from inserting a null for an unknown key.
    if (active_ && active_->contains(key)) return {(*active_)[key]};
    if (defaults_.contains(key)) return {defaults_[key]};
    return {};
}

void RemoteConfigService::Download(std::function<void(std::optional<nlohmann::json>)> done) {
    const uint64_t generation = generation_;
    auto finish = [this, generation, done = std::move(done)](std::optional<nlohmann::json> doc) {
        if (generation == generation_) done(std::move(doc));
    };
    // The URL takes precedence, and a failed download does not fall back to the file.
    if (std::string url = BuildSettings::Text(SettingKey::RemoteConfigUrl); !url.empty()) {
        auto request = engine::HttpRequest::Get(url);
        request.connectTimeoutMs = 3000;
        request.totalTimeoutMs = 8000;
        request.maxResponseBytes = RemoteConfig::kMaxDocumentBytes;
        engine::HttpClient::Get().Send(std::move(request), [finish](const engine::HttpResponse& r) {
            finish(r.ok ? RemoteConfig::Parse(r.body) : std::nullopt);
        });
        return;
    }
    if (std::string path = BuildSettings::Text(SettingKey::RemoteConfigFile); !path.empty()) {
        std::lock_guard lock(threadMutex_);
        // An earlier reader must be joined before its handle is reused, so a second fetch can wait
        // here for the first.
        if (fileReader_.joinable()) fileReader_.join();
        fileReader_ = std::thread([path, finish] {
            std::string bytes;
            std::optional<nlohmann::json> doc;
            if (engine::ReadWholeFile(path, bytes, RemoteConfig::kMaxDocumentBytes)) doc = RemoteConfig::Parse(bytes);
            engine::MainThread::Post([finish, doc = std::move(doc)]() mutable { finish(std::move(doc)); });
        });
        return;
    }
    engine::MainThread::Post([finish] { finish(std::nullopt); });  // no source configured
}

void RemoteConfigService::FetchAsync(Done done) {
    Download([this, done = std::move(done)](std::optional<nlohmann::json> doc) {
        bool ok = doc.has_value();
        // A failed fetch leaves the previous document and its time in place.
        if (ok) {
            fetched_ = std::move(doc);
            fetchedAt_ = engine::Time::unscaledTime;
        }
        if (done) done(ok);
    });
}

void RemoteConfigService::Activate() {
    if (!fetched_) return;
    // Copied, not moved, so the same fetch can be activated again within the reuse window.
    active_ = fetched_;
    if (std::filesystem::path file = CachePath(); !file.empty()) {
        std::string error;
        // The replace handler substitutes invalid UTF-8, for which dump would otherwise throw.
        if (!engine::WriteFileAtomically(file, active_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), &error))
            engine::Log::Warning("[RemoteConfigService] cannot cache the configuration: {}", error);
    }
}

void RemoteConfigService::FetchAndActivateAsync(Done done) {
    // Loaded first, so that a later lazy load cannot overwrite the newly activated document with
    // the cached one.
    LoadCache();
    // A document fetched at second 100 is reused at 130, but at 160 its age is 60 and it is
    // downloaded again.
    if (fetched_ && engine::Time::unscaledTime - fetchedAt_ < kReuseSeconds) {
        Activate();
        engine::MainThread::Post([done] {
            if (done) done(true);
        });
        return;
    }
    FetchAsync([this, done = std::move(done)](bool ok) {
        // Activation comes before the callback, which can therefore read the new values.
        if (ok) Activate();
        if (done) done(ok);
    });
}
