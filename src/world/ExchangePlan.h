#pragma once
// How one exchange on a floor plays, as the battle's rules resolved it before the hero set off:
// who strikes first, or whether the occupant dodges the visit. The floor and the kinds only
// show it.

#include <cstdint>

struct ExchangePlan {
    enum class Opening : uint8_t {
        HERO,      // the hero (or his pet) strikes, the occupant answers if it still stands
        OCCUPANT,  // the occupant strikes first, the hero answers if he still stands
        DODGE,     // the occupant flies off: no blow at all
    };
    Opening opening = Opening::HERO;
};
