#include "meta/SkinHelper.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "foundation/EventSystemServiceStatic.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/GameConstant.h"
#include "meta/SkinType.h"

namespace {
constexpr const char* kUnlockedKey = GameConstant::PPrefKey::UnlockedSkin;
constexpr const char* kLastKey = GameConstant::PPrefKey::LastSkin;

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Names come from links and buttons as raw bytes; the store keeps UTF-8 text, so bytes that
// are not UTF-8 become U+FFFD once, here, and the name compares equal to its stored form.
std::string AsUtf8(const std::string& name) {
    // Without the replace handler, dump would throw on bytes that are not UTF-8. Parsing the
    // quoted text then undoes the JSON escaping.
    std::string quoted = nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(quoted).get<std::string>();
}

// The stored list; null when the key is absent or its text is broken (warned).
std::optional<std::vector<std::string>> ReadStored() {
    if (!PPrefWrapper::HasKey(kUnlockedKey)) return std::nullopt;
    std::string text = PPrefWrapper::GetString(kUnlockedKey);
    auto parsed = SkinHelper::ParseUnlocked(text);
    if (!parsed) engine::Log::Warning("Stored UnlockedSkin is not a JSON array of names: '{}'", text);
    return parsed;
}
}  // namespace

SkinHelper::SkinHelper() : defaultSkinName(ToString(SkinType::DEFAULT)) { LoadFromSave(); }

void SkinHelper::LoadFromSave() {
    if (!PPrefWrapper::HasKey(kUnlockedKey)) {
        unlockedSkin.clear();
        Unlock(defaultSkinName);
        SetLastSkin(defaultSkinName);
        return;
    }
    if (auto stored = ReadStored()) {
        unlockedSkin = std::move(*stored);
    } else {
        // Broken text (warned once): own the default skin only, and write that list back now, so
        // no later read meets the broken text again.
        unlockedSkin = {defaultSkinName};
        PPrefWrapper::SetString(kUnlockedKey, ToJson(unlockedSkin));
    }
}

// Stored names come first, then those known only in memory: stored [A, B] with memory [B, C] gives
// [A, B, C]. Absent or broken text leaves memory as it is.
void SkinHelper::MergeStored() {
    auto stored = ReadStored();
    if (!stored) return;
    for (std::string& name : unlockedSkin)
        if (!Contains(*stored, name)) stored->push_back(std::move(name));
    unlockedSkin = std::move(*stored);
}

bool SkinHelper::HasUnlockSkin(const std::string& skinName) {
    std::string name = AsUtf8(skinName);
    if (Contains(unlockedSkin, name)) return true;
    // The store is read only after a miss in memory, which picks up unlocks saved by another
    // helper.
    MergeStored();
    return Contains(unlockedSkin, name);
}

void SkinHelper::Unlock(const std::string& skinName) {
    std::string name = AsUtf8(skinName);
    MergeStored();
    if (Contains(unlockedSkin, name)) return;
    unlockedSkin.push_back(std::move(name));
    Save();
}

std::string SkinHelper::GetLastSkin() const { return PPrefWrapper::GetString(kLastKey, ""); }

// Ownership is not checked here. The name is stored before the event goes out, so listeners
// calling GetLastSkin get the new one; the event carries it as a std::string.
void SkinHelper::SetLastSkin(const std::string& skinName) {
    std::string name = AsUtf8(skinName);
    PPrefWrapper::SetString(kLastKey, name);
    EventSystemServiceStatic::DispatchAll(GameConstant::EventName::OnSetSkin, {std::any(name)});
}

void SkinHelper::Save() {
    MergeStored();
    PPrefWrapper::SetString(kUnlockedKey, ToJson(unlockedSkin));
}

std::string SkinHelper::ToJson(const std::vector<std::string>& names) {
    return nlohmann::json(names).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<std::string>> SkinHelper::ParseUnlocked(const std::string& text) {
    // With exceptions off, broken text yields a discarded value, which fails the array test below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_array()) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& item : j) {
        // One item that is not a string rejects the whole list, while repeated names are merely
        // dropped: ["A", "A"] gives [A], ["A", 3] gives null.
        if (!item.is_string()) return std::nullopt;
        auto name = item.get<std::string>();
        if (!Contains(names, name)) names.push_back(std::move(name));
    }
    return names;
}
