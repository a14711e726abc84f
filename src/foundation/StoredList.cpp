/*
 * Saves lists of texts or whole numbers as JSON arrays in preference strings and reads them back.
 * Both readers share one parsing step and give a complete list or an empty one: a single element
 * of the wrong type discards the rest with a warning. The setters overwrite the whole array, so
 * adding an item means reading, appending and writing back.
 */
#include "foundation/StoredList.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "foundation/PPrefWrapper.h"

namespace StoredList {
namespace {

// The stored array, or null (with a warning when something unreadable was stored).
nlohmann::json Stored(const std::string& key) {
    if (!PPrefWrapper::HasKey(key)) return nullptr;
    std::string text = PPrefWrapper::GetString(key);
    // Malformed text gives a discarded value, which is not an array and so reaches the warning.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_array()) return j;
    engine::Log::Warning("Stored {} is not a JSON array: '{}'", key, text);
    return nullptr;
}

void Warn(const std::string& key, const char* what) { engine::Log::Warning("Stored {} holds {}; read as empty", key, what); }

}  // namespace

std::vector<std::string> Texts(const std::string& key) {
    std::vector<std::string> out;
    nlohmann::json j = Stored(key);
    if (j.is_null()) return out;
    for (const auto& item : j) {
        if (!item.is_string()) {
            Warn(key, "something other than texts");
            return {};
        }
        out.push_back(item.get<std::string>());
    }
    return out;
}

void SetTexts(const std::string& key, const std::vector<std::string>& values) {
    PPrefWrapper::SetString(key, nlohmann::json(values).dump());
}

std::vector<int> Numbers(const std::string& key) {
    std::vector<int> out;
    nlohmann::json j = Stored(key);
    if (j.is_null()) return out;
    for (const auto& item : j) {
        // The range is tested in 64 bits before the cast to int: 2147483648 empties the list, and
        // so does 3.0, which parses as a float.
        if (!item.is_number_integer() || item.get<int64_t>() < INT32_MIN || item.get<int64_t>() > INT32_MAX) {
            Warn(key, "something other than whole numbers");
            return {};
        }
        out.push_back(int(item.get<int64_t>()));
    }
    return out;
}

void SetNumbers(const std::string& key, const std::vector<int>& values) {
    PPrefWrapper::SetString(key, nlohmann::json(values).dump());
}

}  // namespace StoredList
