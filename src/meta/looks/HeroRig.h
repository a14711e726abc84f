#pragma once
// The hero's rig built in code: one bone layout, one animation set, attachments from looks.
//
// Every hero skeleton carries the animations the hero and the skin preview play: Idle, Attack,
// Attack_1..3, Attack_LVL1..4, PowerUp, Die, Jump_1..3, and Start (the main menu's send-off). The "sword" slot holds the blade.

#include <string>
#include <utility>
#include <vector>

#include "engine/render/Shape.h"
#include "engine/skeleton/SkeletonData.h"
#include "meta/looks/HeroLook.h"

namespace HeroRig {

inline constexpr const char* kSwordSlot = "sword";
// Feet at the origin, about 100 rig units to the top of the head; the scale makes the hero as
// tall as a plain soldier of the character kit.
inline constexpr float kRigScale = 0.0085f;

// Weapon name → blade, for a look whose "sword" slot offers several named blades.
using WeaponSet = std::vector<std::pair<std::string, Blade>>;

// A single look in the default skin. With a weapon set the "sword" slot carries every blade of
// the set under its name and shows `setupWeapon`; without one it shows the look's own blade.
engine::SkeletonDataPtr Build(const std::string& name, const HeroLook& look, const WeaponSet& weapons = {},
                              const std::string& setupWeapon = {});

// Several looks as named skins of one skeleton ("Skin_1".."Skin_4"); the default skin holds
// only the shadow, so a skin must be chosen to see the hero.
engine::SkeletonDataPtr BuildSkinned(const std::string& name,
                                     const std::vector<std::pair<std::string, HeroLook>>& skins);

// Head and headgear of a look for a portrait: y up, centred, about one unit across.
std::vector<engine::Shape> Portrait(const HeroLook& look);


}  // namespace HeroRig
