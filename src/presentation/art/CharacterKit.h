#pragma once
// The character art kit: skeleton data for a look, built from the humanoid or item rig in
// assets/skeletons/ plus vector attachments made from the look's parameters, and a catalogue
// with a look for every occupant kind and for the hero's levels.

#include <span>
#include <string>
#include <string_view>

#include "engine/skeleton/SkeletonData.h"
#include "presentation/art/CharacterLook.h"

class CharacterKit {
public:
    static constexpr const char* kHumanoidRig = "skeletons/humanoid.json";
    static constexpr const char* kItemRig = "skeletons/item.json";

    // Data for a look, shared per look name. Null (the error is logged) when a rig file is broken.
    static engine::SkeletonDataPtr Build(const CharacterLook& look);

    // The names of the 41 occupant kinds, in enumeration order.
    static std::span<const std::string_view> KindNames();
    // Look for an occupant kind ("SWORD_1", "LICH_KING" ...) or a hero level ("HERO_0" to
    // "HERO_3"), and for effect skeletons ("FX_LEVEL_UP", "FX_BUFF", "FX_BROKEN", "FX_WEB").
    // Kinds that change with their level (bosses, bee, spider, butterfly) take `level` 0..2.
    // Unknown names give the look of NONE.
    static const CharacterLook& LookFor(std::string_view kindName, int level = 0);
    static engine::SkeletonDataPtr BuildFor(std::string_view kindName, int level = 0) {
        return Build(LookFor(kindName, level));
    }
};
