// libFuzzer target: the settings file reader never crashes and keeps only keys the file holds.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "foundation/BuildSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    BuildSettings::Parsed parsed = BuildSettings::Parse(text);
    Require(parsed.values.is_object());
    if (parsed.values.empty()) return 0;
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    Require(doc.is_object());
    for (const auto& [key, value] : parsed.values.items()) Require(doc.contains(key));
    return 0;
}
