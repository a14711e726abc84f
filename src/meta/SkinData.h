#pragma once
// One skin record: its portrait, the assets of its animated preview and the template of the
// hero's per-level looks.

#include <string>
#include <vector>

#include "engine/render/Shape.h"
#include "engine/skeleton/SkeletonData.h"
#include "meta/SkinType.h"

struct SkinData {
    SkinType skinType = SkinType::DEFAULT;
    // Portrait on the skin's button, in the button's local units (centred, about 1 × 1).
    std::vector<engine::Shape> avatar;
    // DEFAULT: one asset per hero level. Every other skin: entry 0 only, carrying the hero
    // levels as skins "Skin_1".."Skin_4".
    std::vector<engine::SkeletonDataPtr> previewSkeletons;
    // Template name (engine::Prefabs) of the skin's MCSkin.
    std::string mcSkin;
    // True: locked until a rewarded video is watched for it.
    bool unlockByAds = true;

    std::string GetSkinName() const { return std::string(ToString(skinType)); }
};
