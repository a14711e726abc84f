/*
 * Holds one process-wide JSON object of checked settings and answers typed lookups from it. Load
 * picks a file, reads it and hands the text to Parse, which tests each entry against the rule
 * table and drops what fails. Keep then replaces the stored object and registers the secret values
 * with the log. The getters fall back to an empty result or the caller's default when a key is
 * absent or has another type, so lookups made before any load simply give their fallbacks.
 */
#include "foundation/BuildSettings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/Assets.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace {

// Built on first use, so a lookup from another file's static initialiser still finds a constructed
// object.
nlohmann::json& Values() {
    static nlohmann::json values = nlohmann::json::object();
    return values;
}

bool AllOf(std::string_view s, size_t length, const std::function<bool(char)>& ok) {
    if (s.size() != length) return false;
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}

// Accepts 1 to 256 printable ASCII characters without spaces, quotes or backslashes. Bytes of a
// non-ASCII UTF-8 character are 0x80 or above and fail.
bool IsToken(std::string_view s) {
    if (s.empty() || s.size() > 256) return false;
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '\\') return false;
    return true;
}

// Takes a bare name without scheme, port or path, because ':' and '/' are not admitted. "a.b-c"
// passes; "a..b", ".a" and "-a" fail.
bool IsHostName(std::string_view s) {
    if (s.empty() || s.size() > 253 || s.front() == '.' || s.back() == '.' || s.front() == '-') return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    return s.find("..") == std::string_view::npos;
}

bool IsPackageId(std::string_view s) {
    if (s.empty() || s.size() > 200 || s.find('.') == std::string_view::npos) return false;
    // True while the next character opens a segment. "com.example.game" passes, "com..game" fails
    // at the second dot, "com.1a" fails at the digit, and "com.game." fails at the end because a
    // segment is still awaited.
    bool start = true;
    for (char c : s) {
        if (c == '.') {
            if (start) return false;
            start = true;
            continue;
        }
        if (start && !std::isalpha(static_cast<unsigned char>(c))) return false;
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
        start = false;
    }
    return !start;
}

enum class Kind { Text, Texts, Number, Flag };

// The form text completes the warning "setting ... is not ...", so it must read as a noun phrase.
// The check runs after Parse has skipped null and empty values. The secret flag makes Keep
// register the value with the log.
struct Rule {
    const char* key;
    Kind kind;
    const char* form;  // said in the warning
    bool secret;
    std::function<bool(const nlohmann::json&)> check;
};

// The type test must come first: get_ref throws when the value is not a string.
bool TextThat(const nlohmann::json& v, const std::function<bool(std::string_view)>& ok) {
    return v.is_string() && ok(v.get_ref<const std::string&>());
}

// Both bounds are included, and whole numbers pass as well as fractions.
bool NumberIn(const nlohmann::json& v, double lo, double hi) {
    return v.is_number() && v.get<double>() >= lo && v.get<double>() <= hi;
}

// A setting needs a row here to be accepted; Parse reports a key without one as unknown and drops
// it. The table is built once and stays constant, so pointers from RuleFor remain valid.
const std::vector<Rule>& Rules() {
    using namespace SettingKey;
    auto upperAlnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    auto lowerHex = [](char c) { return (c >= 'a' && c <= 'f') || (c >= '0' && c <= '9'); };
    auto docChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
    static const std::vector<Rule> rules = {
        {AdMediationSdkKey, Kind::Text, "a token without spaces or quotes", true,
         [](auto& v) { return TextThat(v, IsToken); }},
        {RewardedAdUnitId, Kind::Text, "a token without spaces or quotes", true,
         [](auto& v) { return TextThat(v, IsToken); }},
        {AppOpenAdUnitIds, Kind::Texts, "an array of tokens", true,
         [](auto& v) {
             if (!v.is_array()) return false;
             // One bad element rejects the whole array, so the stored list is never a partial one.
             for (auto& e : v)
                 if (!TextThat(e, IsToken)) return false;
             return true;
         }},
        {AttributionApiKey, Kind::Text, "32 upper-case letters and digits", true,
         [=](auto& v) { return TextThat(v, [=](std::string_view s) { return AllOf(s, 32, upperAlnum); }); }},
        {ProductAnalyticsApiKey, Kind::Text, "32 lower-case hexadecimal characters", true,
         [=](auto& v) { return TextThat(v, [=](std::string_view s) { return AllOf(s, 32, lowerHex); }); }},
        {ProductAnalyticsEndpoint, Kind::Text, "a secure web address", true,
         [](auto& v) { return TextThat(v, BuildSettings::IsSecureAddress); }},
        {PlatformAnalyticsEndpoint, Kind::Text, "a secure web address", true,
         [](auto& v) { return TextThat(v, BuildSettings::IsSecureAddress); }},
        {AnalyticsCollection, Kind::Flag, "true or false", false, [](auto& v) { return v.is_boolean(); }},
        {RemoteConfigUrl, Kind::Text, "a secure web address", true,
         [](auto& v) { return TextThat(v, BuildSettings::IsSecureAddress); }},
        {RemoteConfigFile, Kind::Text, "a file path", false,
         [](auto& v) {
             // JSON can carry a NUL as an escape, and a C-string file call would end the path
             // there.
             return TextThat(v, [](std::string_view s) { return !s.empty() && s.find('\0') == std::string_view::npos; });
         }},
        {DesignSheetFile, Kind::Text, "a file path", false,
         [](auto& v) {
             return TextThat(v, [](std::string_view s) { return !s.empty() && s.find('\0') == std::string_view::npos; });
         }},
        {PackageId, Kind::Text, "a package identifier like com.example.game", true,
         [](auto& v) { return TextThat(v, IsPackageId); }},
        {DesignAccessCode, Kind::Text, "a 4-digit code", true,
         [](auto& v) {
             // The code must be a JSON string: "0042" keeps its leading zeros, while the number 42
             // is rejected.
             return TextThat(v, [](std::string_view s) { return AllOf(s, 4, [](char c) { return c >= '0' && c <= '9'; }); });
         }},
        {DesignDocumentId, Kind::Text, "44 letters, digits, '-' or '_'", true,
         [=](auto& v) { return TextThat(v, [=](std::string_view s) { return AllOf(s, 44, docChar); }); }},
        {DesignHost, Kind::Text, "a host name", true, [](auto& v) { return TextThat(v, IsHostName); }},
        {PlatformServicesStatus, Kind::Text, "a status word", false,
         [](auto& v) { return TextThat(v, IsToken); }},
        {AdsFillRate, Kind::Number, "a number from 0 to 1", false, [](auto& v) { return NumberIn(v, 0, 1); }},
        {AdsFailure, Kind::Text, "none, initialize, load or display", false,
         [](auto& v) {
             // Comparing a JSON value of another type with a text gives false, so no type test is
             // needed.
             return v == "none" || v == "initialize" || v == "load" || v == "display";
         }},
        {AdsLoadSeconds, Kind::Number, "a number of seconds from 0 to 60", false,
         [](auto& v) { return NumberIn(v, 0, 60); }},
        {RewardedVideoSeconds, Kind::Number, "a number of seconds from 1 to 120", false,
         [](auto& v) { return NumberIn(v, 1, 120); }},
    };
    return rules;
}

// Compares the characters of the keys, not their pointers, and returns null for an unknown key.
const Rule* RuleFor(std::string_view key) {
    for (const auto& r : Rules())
        if (key == r.key) return &r;
    return nullptr;
}

// Replaces the earlier values entirely and does not merge. The argument must come from Parse or be
// empty: the conversions below throw on an array element that is not a string, and the rules have
// already excluded those.
void Keep(const BuildSettings::Parsed& parsed) {
    Values() = parsed.values;
    for (auto& [key, value] : parsed.values.items()) {
        const Rule* rule = RuleFor(key);
        if (!rule || !rule->secret) continue;
        if (value.is_string()) engine::Log::AddSecret(value.get<std::string>());
        else if (value.is_array())
            for (auto& e : value) engine::Log::AddSecret(e.get<std::string>());
    }
}

std::filesystem::path AssetsDir() { return engine::ResolveAssetRoot().path; }

}  // namespace

bool BuildSettings::IsSecureAddress(std::string_view url) {
    auto hostOf = [](std::string_view rest) {
        // Without any of these characters the end is npos and the whole rest is the host. For
        // "a.example/x?y" it is "a.example".
        size_t end = rest.find_first_of("/?#");
        return rest.substr(0, end);
    };
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return false;
    if (url.rfind("https://", 0) == 0) {
        auto host = hostOf(url.substr(8));
        // Text before an '@' is user information and not the host, so an address with one is
        // refused here.
        return !host.empty() && host.find('@') == std::string_view::npos;
    }
    if (url.rfind("http://", 0) == 0) {
        auto host = hostOf(url.substr(7));
        size_t colon = host.rfind(':');
        std::string_view name = host;
        // A bracketed IPv6 host has colons of its own, so it is cut after the ']' and not at the
        // last colon: "[::1]:8080" gives "[::1]". Without a ']' npos + 1 wraps to 0 and the name
        // is empty, which matches nothing.
        if (!host.empty() && host.front() == '[') name = host.substr(0, host.find(']') + 1);
        else if (colon != std::string_view::npos) name = host.substr(0, colon);
        return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
    }
    return false;
}

BuildSettings::Parsed BuildSettings::Parse(std::string_view text) {
    Parsed out;
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // turns into a warning.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        out.warnings.push_back("the settings are not a JSON object; every setting keeps its default");
        return out;
    }
    for (auto& [key, value] : doc.items()) {
        const Rule* rule = RuleFor(key);
        if (!rule) {
            out.warnings.push_back("unknown setting \"" + key + "\" ignored");
            continue;
        }
        // An empty value means unset and gives no warning, so a file can list keys that are not
        // filled in. Zero and false are real values and go on to the check.
        if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty()) ||
            (value.is_array() && value.empty()))
            continue;  // left unset
        if (!rule->check(value)) {
            out.warnings.push_back("setting \"" + key + "\" is not " + rule->form + "; ignored");
            continue;
        }
        out.values[key] = value;
    }
    return out;
}

std::filesystem::path BuildSettings::FileFor(const std::filesystem::path& dataDir) {
    // A non-empty variable wins without an existence test, so a wrong path ends in Load's
    // missing-file warning and the other places are not tried.
    if (const char* env = std::getenv("SPIRESIEGE_SETTINGS"); env && *env) return env;
    std::error_code ec;
    // The error_code overload reports a failed lookup as false where the other would throw, and
    // the search moves on to the assets.
    if (!dataDir.empty() && std::filesystem::exists(dataDir / "settings.json", ec)) return dataDir / "settings.json";
    return AssetsDir() / "settings.json";
}

void BuildSettings::Load(const std::filesystem::path& dataDir) {
    std::filesystem::path file = FileFor(dataDir);
    std::string text;
    const engine::FileRead read = engine::ReadDataFile(file, text, kMaxFileBytes);
    if (read.status == engine::FileRead::Status::Missing) {
        engine::Log::Warning("[BuildSettings] no settings file at {}; services run with their defaults", file.string());
        // Clears what an earlier load kept, so old values do not survive a failed one.
        Keep({});
        return;
    }
    if (!read.ok()) {
        engine::Log::Warning("[BuildSettings] cannot read the settings file {}: {}; services run with their defaults",
                             file.string(), read.reason);
        Keep({});
        return;
    }
    Parsed parsed = Parse(text);
    for (const auto& w : parsed.warnings) engine::Log::Warning("[BuildSettings] {}: {}", file.string(), w);
    Keep(parsed);
}

// Goes through text so that the values meet the same rules as a file. The warnings are discarded,
// so a mistyped test value just reads as unset.
void BuildSettings::SetForTests(const nlohmann::json& values) { Keep(Parse(values.dump())); }

// True only for a value that passed its check; empty and rejected entries are not stored.
bool BuildSettings::Has(std::string_view key) { return Values().contains(std::string(key)); }

std::string BuildSettings::Text(std::string_view key) {
    auto it = Values().find(std::string(key));
    return it != Values().end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The conversion throws if an element is not a string. The table's one array rule admits only
// strings; an array rule with other elements would need its own getter.
std::vector<std::string> BuildSettings::Texts(std::string_view key) {
    auto it = Values().find(std::string(key));
    if (it == Values().end() || !it->is_array()) return {};
    return it->get<std::vector<std::string>>();
}

// A value of another type counts as unset, as in the other getters.
double BuildSettings::Number(std::string_view key, double defaultValue) {
    auto it = Values().find(std::string(key));
    return it != Values().end() && it->is_number() ? it->get<double>() : defaultValue;
}

bool BuildSettings::Flag(std::string_view key, bool defaultValue) {
    auto it = Values().find(std::string(key));
    return it != Values().end() && it->is_boolean() ? it->get<bool>() : defaultValue;
}
