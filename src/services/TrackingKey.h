#pragma once
// The analytics vocabulary. {0} is the decimal level number.

#include "foundation/GameConstant.h"

namespace GameConstant {

namespace TrackingKey {
inline constexpr const char* d0_first_open = "d0_first_open";
inline constexpr const char* d0_tutorial_step1 = "d0_tutorial_step1";
inline constexpr const char* d0_tutorial_step2 = "d0_tutorial_step2";
inline constexpr const char* d0_guide_hand = "d0_guide_hand_";
inline constexpr const char* d0_level_enter = "d0_level{0}_enter";
inline constexpr const char* d0_level_win = "d0_level{0}_win";
inline constexpr const char* level_start = "level_start";
inline constexpr const char* level_win = "level_win";
inline constexpr const char* level_win_without_params = "level_{0}_win";
inline constexpr const char* level_enter_without_params = "level_{0}_enter";
inline constexpr const char* level_fail_without_params = "level_{0}_fail";
inline constexpr const char* level_fail = "level_fail";
inline constexpr const char* level = "level";
inline constexpr const char* unlock_hero = "unlock_hero";
// + the skin name in lower case
inline constexpr const char* unlock_hero_without_params = "unlock_hero_";
inline constexpr const char* hero_name = "hero_name";
// A full win meter gave a skin (hero_name: its name in lower case).
inline constexpr const char* skin_progress_unlock = "skin_progress_unlock";
}  // namespace TrackingKey

}  // namespace GameConstant
