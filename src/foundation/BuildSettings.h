#pragma once
// Keys, identifiers and provider switches fixed per build, in one JSON file (a flat object).
// The file read is the first that exists of: $SPIRESIEGE_SETTINGS, <data dir>/settings.json,
// <assets>/settings.json. Values that do not have their key's form are dropped with a warning
// that names the key only; secret values are never logged (Log::AddSecret hides them in every
// line). Read on the main thread; Load runs once at start.
//
//   std::string code = BuildSettings::Text(SettingKey::DesignAccessCode);  // "" when unset

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace SettingKey {
// name                        key text                         form
inline constexpr const char* AdMediationSdkKey = "adMediation.sdkKey";            // token, secret
inline constexpr const char* RewardedAdUnitId = "adMediation.rewardedAdUnitId";   // token, secret
inline constexpr const char* AppOpenAdUnitIds = "appOpenAd.adUnitIds";            // array of tokens, secret
inline constexpr const char* AttributionApiKey = "attribution.apiKey";            // 32 of A-Z 0-9, secret
inline constexpr const char* ProductAnalyticsApiKey = "productAnalytics.apiKey";  // 32 of 0-9 a-f, secret
inline constexpr const char* ProductAnalyticsEndpoint = "productAnalytics.endpoint";    // secure address, secret
inline constexpr const char* PlatformAnalyticsEndpoint = "platformAnalytics.endpoint";  // secure address, secret
inline constexpr const char* AnalyticsCollection = "analytics.collect";           // bool (default true)
inline constexpr const char* RemoteConfigUrl = "remoteConfig.url";                // secure address, secret
inline constexpr const char* RemoteConfigFile = "remoteConfig.file";              // path
inline constexpr const char* PackageId = "app.packageId";                         // reverse domain, secret
inline constexpr const char* DesignAccessCode = "design.accessCode";              // 4 digits, secret
inline constexpr const char* DesignDocumentId = "design.documentId";              // 44 of A-Z a-z 0-9 - _, secret
inline constexpr const char* DesignHost = "design.host";                          // host name, secret
inline constexpr const char* DesignSheetFile = "design.sheetFile";                // path (design mode reads it)
inline constexpr const char* PlatformServicesStatus = "platformServices.status";  // "available" or a failure status
inline constexpr const char* AdsFillRate = "ads.fillRate";                        // number 0..1 (default 1)
inline constexpr const char* AdsFailure = "ads.failure";                          // none|initialize|load|display
inline constexpr const char* AdsLoadSeconds = "ads.loadSeconds";                  // number 0..60
inline constexpr const char* RewardedVideoSeconds = "ads.rewardedSeconds";        // number 1..120
}  // namespace SettingKey

class BuildSettings {
public:
    struct Parsed {
        nlohmann::json values = nlohmann::json::object();  // only values of the right form
        std::vector<std::string> warnings;                   // name keys, never values
    };
    // Pure: the file's text → the values kept and why others were dropped.
    static Parsed Parse(std::string_view text);

    // Reads the settings file (see above) and keeps its values; logs the warnings. A file that
    // is no regular file or is above kMaxFileBytes is refused with one warning, like a missing
    // one: the services run with their defaults.
    static void Load(const std::filesystem::path& dataDir);
    // The shipped file is under a kilobyte; no hand-made one comes near this.
    static constexpr size_t kMaxFileBytes = 1u << 20;
    // The file Load would read.
    static std::filesystem::path FileFor(const std::filesystem::path& dataDir);

    static std::string Text(std::string_view key);
    static std::vector<std::string> Texts(std::string_view key);
    static double Number(std::string_view key, double defaultValue);
    static bool Flag(std::string_view key, bool defaultValue);
    static bool Has(std::string_view key);

    // Tests: replace every value (after the same checks as a file); empty object clears.
    static void SetForTests(const nlohmann::json& values);

    // The secure-address form: https, or http to this machine (127.0.0.1, localhost, [::1]).
    static bool IsSecureAddress(std::string_view url);
};
