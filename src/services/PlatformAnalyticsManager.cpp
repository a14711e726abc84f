/*
 * Sends platform analytics events and runs the start-up check that other services wait for. Both
 * LogEvent overloads go through Send, which hands an event to AnalyticsLog and catches whatever is
 * thrown. Initialize reads the settings, configures the uploader and then runs the check, on a
 * worker where threads exist. Only a successful check sets servicesReady, which the worker and the
 * main thread share as an atomic. Update drives the uploader with elapsed time.
 */
#include "services/PlatformAnalyticsManager.h"

#ifndef __EMSCRIPTEN__
#endif
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/GameDirs.h"
#include "engine/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/Threads.h"
#include "engine/Time.h"
#include "foundation/BuildSettings.h"
#include "services/AnalyticsUploader.h"

namespace {

// A null param means an event without parameters. When two parameters share a name, the later one
// wins.
void Send(const std::string& form, const std::string& eventName, const std::vector<PlatformAnalyticsManager::Parameter>* param) {
    const std::string tag = std::string(PlatformAnalyticsManager::CLASS_TAG) + "LogEvent(" + form + ") -> ";
    try {
        engine::Log::Debug("{}eventName = {}", tag, eventName);
        AnalyticsEvent event{AnalyticsLog::kPlatform, eventName, {}};
        if (param)
            for (const auto& p : *param) event.params[p.name] = p.value;
        AnalyticsLog::Send(event);
    } catch (const std::exception& e) {
        engine::Log::Error("{}Exception: {}", tag, e.what());
    } catch (...) {
        engine::Log::Error("{}Exception: unknown error", tag);
    }
}

}  // namespace

void PlatformAnalyticsManager::LogEvent(const std::string& eventName) {
    Send("string eventName", eventName, nullptr);
}

void PlatformAnalyticsManager::LogEvent(const std::string& eventName, const std::vector<Parameter>& param) {
    Send("string eventName, params Parameter[] param", eventName, &param);
}

namespace {

// The running dependency check; joined before the next one and at process end.
struct CheckThread {
    // Guards the thread handle, which both Initialize and WaitForCheck join.
    std::mutex mutex;
    std::thread thread;
    // Destroying a std::thread that is still joinable ends the process, so the destructor waits
    // for the check.
    ~CheckThread() {
        if (thread.joinable()) thread.join();
    }
};

CheckThread& Check() {
    static CheckThread check;
    return check;
}

}  // namespace

std::string PlatformAnalyticsManager::CheckDependencies(const std::string& forcedStatus,
                                                        const std::filesystem::path& dataDir) {
    // A forced status skips both tests below, so forcing "Available" reports success even without
    // secure transfers.
    if (!forcedStatus.empty()) return forcedStatus;
    if (!engine::HttpClient::SecureTransfers()) return "UnavailableMissing (secure transfers)";
    // A data directory the game cannot write (read-only media, a full disk) costs the queue
    // files, which then live in memory: the services themselves still run.
    if (!dataDir.empty() && access(dataDir.c_str(), W_OK) != 0)
        engine::Log::Warning("{}The data directory {} cannot be written; analytics are queued in memory only",
                             CLASS_TAG, dataDir.string());
    return kAvailable;
}

void PlatformAnalyticsManager::Initialize() {
    engine::Log::Info("{}Initialize", CLASS_TAG);
    servicesReady.store(false);
    // Settings are read here, on the main thread; the worker only gets copies.
    std::string forced = BuildSettings::Text(SettingKey::PlatformServicesStatus);
    bool collect = BuildSettings::Flag(SettingKey::AnalyticsCollection, true);
    // The analytics files live in the state folder: that is the one that must be writable.
    std::filesystem::path dataDir = engine::GameDirs::Current().state;
    // Switching collection off takes effect at once, while switching it on waits until the check
    // has succeeded.
    if (!collect) AnalyticsLog::SetCollectionEnabled(false);
    AnalyticsUploader::Config upload;
    upload.service = AnalyticsLog::kPlatform;
    upload.endpoint = BuildSettings::Text(SettingKey::PlatformAnalyticsEndpoint);
    if (!dataDir.empty()) upload.queueFile = dataDir / "analytics-queue-platform.jsonl";
    AnalyticsUploader::Platform().Configure(std::move(upload));
    CheckThread& check = Check();
    std::lock_guard lock(check.mutex);
    // Assigning to a joinable std::thread would terminate the process, so an earlier check is
    // finished first; the caller blocks for as long as that takes.
    if (check.thread.joinable()) check.thread.join();
    // Captures by value, since the worker can still be running after Initialize has returned and
    // its locals are gone.
    auto run = [forced, collect, dataDir] {
        std::string status = CheckDependencies(forced, dataDir);
        // On failure servicesReady is not set, so routines waiting for it, such as the link
        // subscription in DeepLinkManager, stay suspended.
        if (status != kAvailable) {
            engine::Log::Error("{}Could not resolve all platform dependencies: {}", CLASS_TAG, status);
            return;
        }
        AnalyticsLog::SetCollectionEnabled(collect);
        InitializePushMessaging();
        // Set last, so a reader that sees true also finds the collection switch and push messaging
        // already handled.
        servicesReady.store(true);
    };
    // Without threads the check runs inside this call with the mutex still held, so nothing in it
    // may call WaitForCheck.
    if constexpr (engine::kHasThreads) check.thread = std::thread(std::move(run));
    else run();
}

void PlatformAnalyticsManager::WaitForCheck() {
    CheckThread& check = Check();
    std::lock_guard lock(check.mutex);
    if (check.thread.joinable()) check.thread.join();
}

void PlatformAnalyticsManager::InitializePushMessaging() {
    engine::Log::Info("{}InitializePushMessaging", CLASS_TAG);
    // A desktop has no push service: the handlers are in place, nothing ever arrives.
}

void PlatformAnalyticsManager::OnTokenReceived(const std::string&) {
    engine::Log::Info("{}OnTokenReceived -> Received a registration token", CLASS_TAG);
}

void PlatformAnalyticsManager::OnMessageReceived(const std::string& from) {
    engine::Log::Info("{}OnMessageReceived -> Received a new message from: {}", CLASS_TAG, from);
}

void PlatformAnalyticsManager::Update() { AnalyticsUploader::Platform().Tick(engine::Time::unscaledDeltaTime); }
