#pragma once
// Fixed texts of the game, written once.

namespace GameConstant {

namespace EventName {
inline constexpr const char* OnSetSkin = "OnSetSkin";
inline constexpr const char* OnEnemyDie = "OnEnemyDie";
}  // namespace EventName

}  // namespace GameConstant
