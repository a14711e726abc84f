// libFuzzer target: the remote-configuration reader never crashes, a document is a flat object,
// every value reads through the service's accessors, and integer arrays read back unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "services/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto doc = RemoteConfig::Parse(bytes)) {
        Require(doc->is_object());
        for (const auto& [key, raw] : doc->items()) {
            Require(!raw.is_object() && !raw.is_array());
            RemoteConfig::Value value{raw};
            (void)value.LongValue();
            (void)value.BooleanValue();
            const std::string text = value.StringValue();
            if (raw.is_string()) Require(text == raw.get<std::string>());
            if (raw.is_string()) (void)RemoteConfig::ParseIntArray(text);
        }
    }
    if (auto numbers = RemoteConfig::ParseIntArray(bytes)) {
        const std::string written = nlohmann::json(*numbers).dump();
        auto again = RemoteConfig::ParseIntArray(written);
        Require(again && *again == *numbers);
    }
    return 0;
}
