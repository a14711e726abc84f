#pragma once
// What one hero look is made of: palette, hair, headgear, body gear and blade. The rig turns a
// look into skeleton attachments; every look shares the same bones and animations.

#include "engine/Math.h"

enum class HairStyle { SHORT, SPIKY, LONG, TWIN_TAILS, CURLY, NONE };

enum class HeroHeadgear {
    NONE,
    HELMET,         // steel dome with a gold rim and nose guard
    PLUMED_HELMET,  // the helmet with a plume on top
    CROWN,
    BANDANA,
    HEADBAND,
    DOG_EARS,       // pointed beast ears in the hair colour
    GLASSES,        // round lenses (goggles)
    VISOR,          // a wide glass visor over the whole face
    BUN,            // round bun on top
};

enum class BladeShape { SHORT, LONG, BROAD, FLAME, KATANA, CLEAVER, SPEAR, STAFF };

struct Blade {
    BladeShape shape = BladeShape::SHORT;
    float length = 26.f;  // rig units from the guard to the tip
    engine::Color steel = engine::Color::Hex(0xC9D3DE);
    engine::Color guard = engine::Color::Hex(0x8A5A2B);
    engine::Color glow = engine::Color(1, 1, 1, 0);  // alpha 0: none
};

struct HeroLook {
    engine::Color skin = engine::Color::Hex(0xF7D3B5);
    engine::Color hair = engine::Color::Hex(0x6B3E26);
    engine::Color eyes = engine::Color::Hex(0x2B2140);
    engine::Color tunic = engine::Color::Hex(0x3A7BD5);
    engine::Color tunicShade = engine::Color::Hex(0x24539C);
    engine::Color trim = engine::Color::Hex(0xF2C14E);
    engine::Color pants = engine::Color::Hex(0x4A4E69);
    engine::Color boots = engine::Color::Hex(0x6B4226);
    HairStyle hairStyle = HairStyle::SHORT;
    HeroHeadgear headgear = HeroHeadgear::NONE;
    engine::Color gear = engine::Color::Hex(0xB8C4CF);        // main colour of the headgear
    engine::Color gearAccent = engine::Color::Hex(0xF2C14E);  // rim, gems, plume
    bool armour = false;
    engine::Color armourColor = engine::Color::Hex(0xB8C4CF);
    bool cape = false;
    engine::Color capeColor = engine::Color::Hex(0x1E3F8A);
    engine::Color capeLining = engine::Color::Hex(0xF2C14E);
    bool aura = false;  // soft glow behind the body
    engine::Color auraColor = engine::Color::Hex(0xFFE08A, 0.35f);
    Blade blade;
};
