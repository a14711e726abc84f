#pragma once
// The remote-configuration document and its values. A document is a flat JSON object from key
// to value (a boolean, an integer or a text; numbers and switches may also come as text, the
// way configuration consoles write them):
//   {"enableAOA": true, "AdInterval": 30, "Rating_AtLevels": "[3,7,20]"}
// Anything else (not an object, nested values, fractions) is no document.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class RemoteConfig {
public:
    static constexpr size_t kMaxDocumentBytes = 256 * 1024;

    // Pure: bytes → the document, or nullopt when they are not one.
    static std::optional<nlohmann::json> Parse(std::string_view bytes);

    // One value as the service hands it out.
    struct Value {
        nlohmann::json raw;  // null: the key has no value anywhere
        // 64-bit integer: integers, and texts that are one; nullopt otherwise.
        std::optional<int64_t> LongValue() const;
        // true/false, 1/0, and the texts "true"/"false"/"1"/"0"; nullopt otherwise.
        std::optional<bool> BooleanValue() const;
        // Texts as they are; other values as their JSON text.
        std::string StringValue() const;
    };

    // Pure: a text holding a JSON array of 32-bit integers; nullopt when it is anything else.
    static std::optional<std::vector<int>> ParseIntArray(std::string_view text);
};
