#pragma once
// Preference keys of the persisted state. The texts are the stored names: progress carries
// over only under exactly these names. "BGM", "SFX" and "level_{0}_enter" are written by
// their users directly.

#include "foundation/GameConstant.h"

namespace GameConstant {

namespace PPrefKey {
inline constexpr const char* Level = "level";
inline constexpr const char* HighestLevel = "HighestLevel";
inline constexpr const char* CompleteTutorialKey = "CompleteTutorialKey";
inline constexpr const char* Day0 = "Day0";
inline constexpr const char* ShowedEnemyInfo = "ShowedEnemyInfo";
inline constexpr const char* UnlockedSkin = "UnlockedSkin";
inline constexpr const char* LastSkin = "LastSkin";
inline constexpr const char* IsRated = "IsRated";
}  // namespace PPrefKey

}  // namespace GameConstant
