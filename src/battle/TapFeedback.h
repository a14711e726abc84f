#pragma once
// What a tap that does not count shows: the padlock of a locked floor shakes and flashes, and
// a tap on a farther tower nudges the highlight of the nearest one, the tower that can be
// attacked. Presentation only; the tap itself stays ignored.

class Floor;
class Tower;

namespace TapFeedback {
constexpr float kShakeSeconds = 0.3f;
constexpr float kNudgeSeconds = 0.45f;
void ShakeLock(Floor* floor);
void NudgeTower(Tower* tower);
}  // namespace TapFeedback
