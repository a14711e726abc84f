#pragma once
// The hero's skins. A value's name is the skin's name everywhere outside the registry: in the
// preference store, in the "OnSetSkin" event, in reward links and (lower-cased) in analytics.
// Never rename or reorder a value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/Utils.h"

enum class SkinType : int32_t {
    DEFAULT = 0,
    GAO_BLUE = 1,
    MIKU = 2,
    ICHIGO = 3,
    SONGOKU = 4,
    ZORO = 5,
    ANPAMAN = 6,
    GINTAMA = 7,
    INUYASA = 8,
    ALEXANDER_ANDERSON = 9,
    HASHIBIRA = 10,
    LEVI = 11,
    TANJIRO = 12,
    SASUKE = 13,
    SQUID_GAME = 14,
    AMONG_US = 15,
};

inline constexpr size_t kSkinTypeCount = 16;

// Indexed by value.
inline constexpr std::array<std::string_view, kSkinTypeCount> kSkinTypeNames{
    "DEFAULT", "GAO_BLUE", "MIKU",  "ICHIGO",  "SONGOKU",    "ZORO",  "ANPAMAN",    "GINTAMA",
    "INUYASA", "ALEXANDER_ANDERSON", "HASHIBIRA", "LEVI", "TANJIRO", "SASUKE", "SQUID_GAME", "AMONG_US",
};

template <> struct EnumNames<SkinType> {
    static constexpr std::array<std::string_view, kSkinTypeCount> names = kSkinTypeNames;
};

// Empty for a value outside the enumeration.
constexpr std::string_view ToString(SkinType type) {
    auto i = static_cast<size_t>(type);
    return i < kSkinTypeNames.size() ? kSkinTypeNames[i] : std::string_view{};
}

// Exact name (letter case matters, as in the store) → value.
constexpr std::optional<SkinType> SkinTypeFromName(std::string_view name) {
    for (size_t i = 0; i < kSkinTypeNames.size(); ++i)
        if (kSkinTypeNames[i] == name) return static_cast<SkinType>(i);
    return std::nullopt;
}

constexpr std::array<SkinType, kSkinTypeCount> AllSkinTypes() {
    std::array<SkinType, kSkinTypeCount> all{};
    for (size_t i = 0; i < kSkinTypeCount; ++i) all[i] = static_cast<SkinType>(i);
    return all;
}
