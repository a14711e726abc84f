#pragma once
// Animation identifiers. An identifier's text is the animation's name in the skeleton data,
// exactly as written (case and underscores included); the numbers are fixed.

#include <string>

class AnimationDefine {
public:
    enum class ActionAnimation : int {
        None = 0,
        Idle = 1,
        Attack = 2,
        Attack_1 = 3,
        Attack_2 = 4,
        Attack_3 = 5,
        Die = 6,
        Jump_1 = 7,
        Jump_2 = 8,
        Jump_3 = 9,
        PowerUp = 10,
        Shield_Pawn_Attack = 11,
        Shield_Pawn_Idle = 12,
        Shield_Pawn_Die = 13,
        Buff = 14,
        Egg_Appear = 15,
        Armor = 16,
        Idle_LVL1 = 17,
        Idle_LVL2 = 18,
        Attack_LVL1 = 19,
        Attack_LVL2 = 20,
        Die_LVL1 = 21,
        Die_LVL2 = 22,
        Attack2 = 23,
        Broken = 24,
        Attack_LVL3 = 25,
        Attack_LVL4 = 26,
    };
    static constexpr int kCount = 27;

    // The animation name of a value; empty for a number outside the enumeration (so no
    // skeleton has it and the caller reports a missing animation).
    static const std::string& GetAnimation(ActionAnimation actionAnimation);
};
