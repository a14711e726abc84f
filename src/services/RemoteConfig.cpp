/*
 * Validates a configuration document as a whole, then converts single values on demand. Parse
 * accepts or rejects all of it, while the Value methods return nullopt for a type that does not
 * fit, leaving the fallback to the caller.
 */
#include "services/RemoteConfig.h"

#include <charconv>
#include <limits>

std::optional<nlohmann::json> RemoteConfig::Parse(std::string_view bytes) {
    if (bytes.size() > kMaxDocumentBytes) return std::nullopt;
    // The last argument turns exceptions off; malformed text comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    for (auto& [key, value] : doc.items()) {
        if (key.empty()) return std::nullopt;
        // One null, fraction or nested value rejects the entire document.
        if (!(value.is_boolean() || value.is_number_integer() || value.is_string())) return std::nullopt;
    }
    return doc;
}

std::optional<int64_t> RemoteConfig::Value::LongValue() const {
    if (raw.is_number_unsigned()) {
        auto v = raw.get<uint64_t>();
        // A larger number would turn negative in the cast: 9223372036854775808 is refused.
        if (v > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return int64_t(v);
    }
    if (raw.is_number_integer()) return raw.get<int64_t>();
    if (raw.is_string()) {
        const auto& s = raw.get_ref<const std::string&>();
        int64_t v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars stops at the first character that does not fit, so "30s" yields 30 but is
        // refused because `end` is not at the end of the text.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return v;
    }
    return std::nullopt;
}

std::optional<bool> RemoteConfig::Value::BooleanValue() const {
    if (raw.is_boolean()) return raw.get<bool>();
    if (raw.is_number_integer()) {
        auto v = raw.get<int64_t>();
        if (v == 0 || v == 1) return v == 1;
        return std::nullopt;
    }
    if (raw.is_string()) {
        const auto& s = raw.get_ref<const std::string&>();
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
    }
    return std::nullopt;
}

std::string RemoteConfig::Value::StringValue() const {
    // A missing value reads as empty text, where dump would give "null".
    if (raw.is_null()) return {};
    if (raw.is_string()) return raw.get<std::string>();
    return raw.dump();
}

std::optional<std::vector<int>> RemoteConfig::ParseIntArray(std::string_view text) {
    nlohmann::json a = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (a.is_discarded() || !a.is_array()) return std::nullopt;
    std::vector<int> out;
    for (auto& e : a) {
        if (!e.is_number_integer()) return std::nullopt;
        // Tested before the signed read, where 18446744073709551615 would become -1 and pass the
        // range check.
        if (e.is_number_unsigned() && e.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
        auto v = e.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        out.push_back(int(v));
    }
    return out;
}
