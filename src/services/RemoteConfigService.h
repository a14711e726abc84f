#pragma once
// The remote-configuration service, with the shape of a platform SDK: in-app defaults, fetch,
// fetch-and-activate, and reading one key's active value. The document comes from the URL in
// the setting "remoteConfig.url" (libcurl, on a worker thread) or, failing that, the file in
// "remoteConfig.file" (read on a worker thread). The activated document is cached in the data
// directory ("remote-config.json"), so an offline start reads the last activated values.
// Completions run on the main thread.
//
// A failure (no answer, an HTTP error or a redirect, which is never followed, a document that is
// no flat object, an unreadable file or cache) is logged as one warning; the same failure again
// is not repeated.
//
// Fetch-and-activate right after a fetch (within kReuseSeconds) activates that fetch without
// downloading again, as a default cache policy would.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/RemoteConfig.h"

class RemoteConfigService {
public:
    using Done = std::function<void(bool ok)>;
    static constexpr const char* kCacheFileName = "remote-config.json";
    static constexpr double kReuseSeconds = 60.0;

    static RemoteConfigService& Get();
    ~RemoteConfigService();

    // Key → value in registration order; returns at once.
    void SetDefaultsAsync(const std::vector<std::pair<std::string, nlohmann::json>>& defaults);
    void FetchAsync(Done done);
    void FetchAndActivateAsync(Done done);
    // The active value, else the default, else a null value.
    RemoteConfig::Value GetValue(const std::string& key);

    // Forgets defaults, fetched and active documents (tests; the cache file stays).
    void ResetForTests();

private:
    RemoteConfigService() = default;
    void Download(std::function<void(std::optional<nlohmann::json>)> done);
    void LoadCache();
    void Activate();
    void ReportFailure(const std::string& what);  // main thread

    std::string lastFailure_;
    nlohmann::json defaults_ = nlohmann::json::object();
    std::optional<nlohmann::json> fetched_;
    double fetchedAt_ = -1e9;
    std::optional<nlohmann::json> active_;
    bool cacheLoaded_ = false;
    uint64_t generation_ = 0;
    std::mutex threadMutex_;
    std::thread fileReader_;
};
