#pragma once
// The codex kinds. A kind may cover several EntityType values. The numbers are stored under
// "ShowedEnemyInfo" and the names form the phrase keys "ENEMY_<NAME>" and
// "ENEMY_<NAME>_DETAIL": never rename or reorder a value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Utils.h"

enum class EnemyType : int32_t {
    SWORD = 0,
    ARCHER = 1,
    WIZARD = 2,
    DRAGON = 3,
    SHIELD = 4,
    PET_DRAGON = 5,
    PRIEST = 6,
    BONUS_ARMOR = 7,
    DUAL_SWORD = 8,
    DUAL_DRAGON = 9,
    WERE_WOLF = 10,
    STAR_STRIKE = 11,
    GOBLIN = 12,
    BONE_ARCHER = 13,
    VAMPIRE = 14,
    NINE_TAIL = 15,
    LICH_KING = 16,
    BUTTERFLY = 17,
    SPIDER = 18,
    BEE = 19,
};

inline constexpr size_t kEnemyTypeCount = 20;

inline constexpr std::array<std::string_view, kEnemyTypeCount> kEnemyTypeNames{
    "SWORD",       "ARCHER",     "WIZARD",  "DRAGON",      "SHIELD",    "PET_DRAGON", "PRIEST",
    "BONUS_ARMOR", "DUAL_SWORD", "DUAL_DRAGON", "WERE_WOLF", "STAR_STRIKE", "GOBLIN", "BONE_ARCHER",
    "VAMPIRE",     "NINE_TAIL",  "LICH_KING", "BUTTERFLY",  "SPIDER",    "BEE",
};

template <> struct EnumNames<EnemyType> {
    static constexpr std::array<std::string_view, kEnemyTypeCount> names = kEnemyTypeNames;
};

// Empty for a value outside the enumeration (a stored number no entry knows).
constexpr std::string_view ToString(EnemyType type) {
    auto i = static_cast<size_t>(type);
    return i < kEnemyTypeNames.size() ? kEnemyTypeNames[i] : std::string_view{};
}

inline std::string EnemyNameKey(EnemyType type) { return "ENEMY_" + std::string(ToString(type)); }
inline std::string EnemyDetailKey(EnemyType type) { return EnemyNameKey(type) + "_DETAIL"; }
