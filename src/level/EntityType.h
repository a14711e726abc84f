#pragma once
// Every kind of floor occupant, and the side an entity fights for.
//
// The value names are part of the level-sheet format and several rules test them for a
// substring ("BONUS", "PET", "SPELL", "DUAL_SWORD", "ARMOR", "BONE_ARCHER", "BOMBER"): never
// rename or reorder a value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/Utils.h"

enum class EntityType : int32_t {
    NONE = 0,
    SWORD_1 = 1,
    SWORD_2 = 2,
    SWORD_3 = 3,
    BONUS_SWORD_3 = 4,
    ARCHER = 5,
    WIZARD = 6,
    ENEMY_SHIELD_1 = 7,
    ENEMY_SHIELD_2 = 8,
    ENEMY_SHIELD_3 = 9,
    DRAGON = 10,
    BONUS_SWORD_4 = 11,
    PRIEST_1 = 12,
    PET_DRAGON_1 = 13,
    PET_DRAGON_2 = 14,
    PET_DRAGON_3 = 15,
    BONUS_ARMOR_1 = 16,
    BONUS_ARMOR_2 = 17,
    BONUS_ARMOR_3 = 18,
    DUAL_SWORD_1 = 19,
    DUAL_DRAGON_1 = 20,
    WERE_WOLF_1 = 21,
    SPELL_STAR_STRIKE = 22,
    GOBLIN_1 = 23,
    BONE_ARCHER_1 = 24,
    BONE_ARCHER_2 = 25,
    BONE_ARCHER_3 = 26,
    VAMPIRE_1 = 27,
    VAMPIRE_2 = 28,
    VAMPIRE_3 = 29,
    BOMBER_1 = 30,
    BOMBER_2 = 31,
    BOMBER_3 = 32,
    NINE_TAIL = 33,
    LICH_KING = 34,
    LICH_KING_BONE_1 = 35,
    LICH_KING_BONE_2 = 36,
    LICH_KING_BONE_3 = 37,
    BUTTERFLY = 38,
    SPIDER = 39,
    BEE = 40,
};

enum class Faction : int32_t {
    PLAYER = 0,
    ENEMY = 1,
    BONUS = 2,
    PET = 3,
    SPELL = 4,
};

inline constexpr size_t kEntityTypeCount = 41;

// Indexed by value.
inline constexpr std::array<std::string_view, kEntityTypeCount> kEntityTypeNames{
    "NONE",           "SWORD_1",          "SWORD_2",          "SWORD_3",          "BONUS_SWORD_3",
    "ARCHER",         "WIZARD",           "ENEMY_SHIELD_1",   "ENEMY_SHIELD_2",   "ENEMY_SHIELD_3",
    "DRAGON",         "BONUS_SWORD_4",    "PRIEST_1",         "PET_DRAGON_1",     "PET_DRAGON_2",
    "PET_DRAGON_3",   "BONUS_ARMOR_1",    "BONUS_ARMOR_2",    "BONUS_ARMOR_3",    "DUAL_SWORD_1",
    "DUAL_DRAGON_1",  "WERE_WOLF_1",      "SPELL_STAR_STRIKE", "GOBLIN_1",        "BONE_ARCHER_1",
    "BONE_ARCHER_2",  "BONE_ARCHER_3",    "VAMPIRE_1",        "VAMPIRE_2",        "VAMPIRE_3",
    "BOMBER_1",       "BOMBER_2",         "BOMBER_3",         "NINE_TAIL",        "LICH_KING",
    "LICH_KING_BONE_1", "LICH_KING_BONE_2", "LICH_KING_BONE_3", "BUTTERFLY",      "SPIDER",
    "BEE",
};

inline constexpr std::array<std::string_view, 5> kFactionNames{"PLAYER", "ENEMY", "BONUS", "PET", "SPELL"};

template <> struct EnumNames<EntityType> {
    static constexpr std::array<std::string_view, kEntityTypeCount> names = kEntityTypeNames;
};
template <> struct EnumNames<Faction> {
    static constexpr std::array<std::string_view, 5> names = kFactionNames;
};

// Empty for a value outside the enumeration.
constexpr std::string_view ToString(EntityType type) {
    auto i = static_cast<size_t>(type);
    return i < kEntityTypeNames.size() ? kEntityTypeNames[i] : std::string_view{};
}
constexpr std::string_view ToString(Faction faction) {
    auto i = static_cast<size_t>(faction);
    return i < kFactionNames.size() ? kFactionNames[i] : std::string_view{};
}

// Exact name (letter case matters) → value. Utils::ToEnum is the case-blind variant.
constexpr std::optional<EntityType> EntityTypeFromName(std::string_view name) {
    for (size_t i = 0; i < kEntityTypeNames.size(); ++i)
        if (kEntityTypeNames[i] == name) return static_cast<EntityType>(i);
    return std::nullopt;
}

constexpr bool NameContains(EntityType type, std::string_view part) {
    return ToString(type).find(part) != std::string_view::npos;
}

// The side level setup gives an occupant of this type: the first of "BONUS", "PET", "SPELL"
// found in the name decides, otherwise the occupant is an enemy.
constexpr Faction FactionAtCreation(EntityType type) {
    if (NameContains(type, "BONUS")) return Faction::BONUS;
    if (NameContains(type, "PET")) return Faction::PET;
    if (NameContains(type, "SPELL")) return Faction::SPELL;
    return Faction::ENEMY;
}
