/*
 * Turns an animation's enum value into its name by indexing a fixed table, so the table must keep
 * the enum's order.
 */
#include "presentation/AnimationDefine.h"

#include <array>

const std::string& AnimationDefine::GetAnimation(ActionAnimation actionAnimation) {
    static const std::array<std::string, kCount> kNames{
        "None",          "Idle",         "Attack",           "Attack_1",         "Attack_2",
        "Attack_3",      "Die",          "Jump_1",           "Jump_2",           "Jump_3",
        "PowerUp",       "Shield_Pawn_Attack", "Shield_Pawn_Idle", "Shield_Pawn_Die", "Buff",
        "Egg_Appear",    "Armor",        "Idle_LVL1",        "Idle_LVL2",        "Attack_LVL1",
        "Attack_LVL2",   "Die_LVL1",     "Die_LVL2",         "Attack2",          "Broken",
        "Attack_LVL3",   "Attack_LVL4",
    };
    static const std::string kUnknown;
    int i = static_cast<int>(actionAnimation);
    // The range check sends -1 or kCount to kUnknown; both results are statics, so the returned
    // reference stays valid.
    return i >= 0 && i < kCount ? kNames[size_t(i)] : kUnknown;
}
