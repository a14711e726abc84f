#pragma once
// Fixed texts of the game, written once.

namespace GameConstant {

namespace EventName {
inline constexpr const char* OnSetSkin = "OnSetSkin";
inline constexpr const char* OnEnemyDie = "OnEnemyDie";
}  // namespace EventName

// Preference keys of the persisted state. The texts are the stored names: progress carries
// over only under exactly these names. "BGM", "SFX" and "level_{0}_enter" are written by
// their users directly.
namespace PPrefKey {
inline constexpr const char* Level = "level";
inline constexpr const char* HighestLevel = "HighestLevel";
inline constexpr const char* CompleteTutorialKey = "CompleteTutorialKey";
inline constexpr const char* Day0 = "Day0";
// Share-reward links already rewarded on this install (digests, comma-separated): each pays once.
inline constexpr const char* RewardedShareLinks = "RewardedShareLinks";
inline constexpr const char* ShowedEnemyInfo = "ShowedEnemyInfo";
inline constexpr const char* UnlockedSkin = "UnlockedSkin";
inline constexpr const char* LastSkin = "LastSkin";
inline constexpr const char* IsRated = "IsRated";
// Wins on the free skin meter (0 to 4).
inline constexpr const char* SkinProgress = "SkinProgress";
// 1 (the default) shows which enemy badges the hero can beat now; 0 hides the marks.
inline constexpr const char* HintColours = "HintColours";
// The items whose first-sight tip card has been shown (JSON array of their names).
inline constexpr const char* ShowedItemTips = "ShowedItemTips";
// The levels whose boss the opening overview has dwelt on (JSON array of level numbers).
inline constexpr const char* ShowedBossLevels = "ShowedBossLevels";
}  // namespace PPrefKey

}  // namespace GameConstant
