#pragma once
// How one exchange on a floor plays, as the battle's rules resolved it before the hero set off:
// who strikes first, or whether the occupant dodges the visit, and each blow the hero and the
// occupant trade with what it leaves. The floor and the kinds only show it.

#include <cstdint>
#include <deque>
#include <optional>

struct ExchangePlan {
    enum class Opening : uint8_t {
        HERO,      // the hero (or his pet) strikes, the occupant answers if a blow says so
        OCCUPANT,  // the occupant strikes first, the hero answers if he still stands
        DODGE,     // the occupant flies off: no blow at all
    };
    // A blow between the hero and the occupant.
    struct Blow {
        bool onHero = false;  // the occupant strikes the hero, else the hero the occupant
        int32_t amount = 0;   // what the struck one's loss text shows
        int32_t shows = 0;    // the struck one's strength afterwards
        int32_t shield = 0;   // the occupant's shield afterwards
        int32_t armor = 0;    // the hero's armour afterwards
        bool fells = false;   // the struck one falls
    };

    // What the hero is paid once the exchange is over: strength (a kill's worth, an item's
    // value, the stars' total) or armour (an armour item's value, which replaces his armour).
    struct Gain {
        int32_t amount = 0;  // 0: nothing is paid
        bool armor = false;
    };

    Opening opening = Opening::HERO;
    // False when no rules resolved the exchange (no model kept): the scene then plays the
    // blows by the strengths it shows.
    bool resolved = false;
    std::deque<Blow> blows;  // in the order they land
    std::optional<Gain> gain;  // set when the rules resolved the turn
};
