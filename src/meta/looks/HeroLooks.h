#pragma once
// The hero's looks for every skin: the per-level skeletons, the MCSkin templates built from
// them (engine::Prefabs "MCSkin/<SKIN_NAME>"), the preview assets and the skin records.

#include <string>
#include <vector>

#include "engine/skeleton/SkeletonData.h"
#include "meta/SkinData.h"
#include "meta/SkinType.h"
#include "meta/looks/HeroLook.h"

namespace HeroLooks {

inline constexpr int kLevelCount = 4;

// "MCSkin/DEFAULT", "MCSkin/ZORO", ...
std::string TemplateName(SkinType type);
// Registers the MCSkin template of every skin; later calls do nothing.
void RegisterTemplates();

// The look of a skin at a hero level (0-based).
HeroLook Look(SkinType type, int level);
// The skeleton a hero level is drawn with, shared by every copy. DEFAULT: one asset per level.
// Other skins: one asset for all levels, with skins "Skin_1".."Skin_4".
engine::SkeletonDataPtr LevelSkeleton(SkinType type, int level);
// The skeleton skin a level is shown with: empty for DEFAULT, else "Skin_" + (level + 1).
std::string LevelSkinName(SkinType type, int level);
std::vector<engine::SkeletonDataPtr> PreviewSkeletons(SkinType type);

// One record per skin, in enum order, with templates registered. DEFAULT is free; every other
// skin is unlocked by a rewarded video.
std::vector<SkinData> SkinRecords();

}  // namespace HeroLooks
