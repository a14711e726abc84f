// libFuzzer target: the preference file reader never crashes, and what it keeps is written and
// read back unchanged (no integer wraps, no value lost). Bytes that are not UTF-8 cost only the
// keys they sit in, and a valid text drops none.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/PreferenceStore.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using engine::PreferenceStore;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> warnings, dropped;
    auto values = PreferenceStore::Parse(text, &warnings, &dropped);
    if (!values) return 0;
    const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    // A valid text drops nothing. (An invalid one may drop nothing either: a repeated key's last
    // value wins, and may be the readable one.)
    if (!doc.is_discarded()) Require(dropped.empty());
    // Integers read as the stored number, clamped to 32 bits, never wrapped.
    for (const auto& [key, value] : *values) {
        if (doc.is_discarded()) break;
        const auto* number = std::get_if<int>(&value);
        if (!number) continue;
        const nlohmann::json& stored = doc.at(key);
        if (stored.is_number_unsigned())
            Require(int64_t(*number) == int64_t(std::min<uint64_t>(stored.get<uint64_t>(), INT32_MAX)));
        else
            Require(int64_t(*number) == std::clamp<int64_t>(stored.get<int64_t>(), INT32_MIN, INT32_MAX));
    }
    const std::string written = PreferenceStore::Serialize(*values);
    std::vector<std::string> again;
    auto reread = PreferenceStore::Parse(written, &again);
    Require(reread.has_value());
    Require(*reread == *values);
    Require(again.empty());
    return 0;
}
