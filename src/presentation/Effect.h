#pragma once
// Kinds of lasting effect an occupant can carry; each has its own particle look.

enum class Effect : int {
    NONE = 0,
    BEE = 1,
};
