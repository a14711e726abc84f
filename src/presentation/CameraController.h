#pragma once
// Frames the battle: the opening overview (far right and zoomed out, gliding back to the start),
// one-tower pans on the arrow buttons, and following the hero to the next tower.

#include <functional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "foundation/Singleton.h"

namespace engine {
class Camera;
}
class CameraShake;

class CameraController : public Singleton<CameraController> {
public:
    engine::Ref<engine::Node> moveLeftButton;
    engine::Ref<engine::Node> moveRightButton;
    engine::Ref<CameraShake> cameraShake;
    // The camera moved and zoomed; found in the scene at start when not set.
    engine::Ref<engine::Camera> camera;

    engine::Vec3 originPosition;
    float towerDistance = 2.5f;
    int currentCamIndexPosition = 0;
    bool isMoving = false;
    float startupCamSize = 9.f;
    float originCamSize = 5.45f;
    engine::TweenHandle zoomTween;
    engine::TweenHandle moveTween;

    static constexpr float kOverviewDelay = 1.f;
    static constexpr float kOverviewDuration = 1.25f;
    static constexpr float kPanDuration = 0.3f;

    // Number of enemy towers still standing (the battle injects it; none without it).
    std::function<int()> enemyTowerCount;
    // Runs when the overview zoom ends (the codex's new-enemy check); none by default.
    std::function<void()> onOverviewEnd;

    // --- framing -----------------------------------------------------------------------------
    // The world heights that must be on screen when the camera frames tower pair `index`
    // (0: the hero's tower and the nearest enemy tower): the ground and the top of the taller
    // tower. Without it the camera keeps originCamSize and originPosition.
    struct FramingNeed {
        float bottom = 0.f;
        float top = 0.f;
    };
    std::function<FramingNeed(int index)> framingNeed;
    // Reference-screen rows (pixels, y down) between which the framed heights are kept: below
    // the top interface band and above the bottom band that holds the pan arrows.
    static constexpr float kFramingTop = 112.f;
    static constexpr float kFramingBottom = 846.f;
    static constexpr float kFramingSeconds = 0.35f;
    // The play zoom where everything fits; zooms out (never in) and rises where it does not.
    struct Framing {
        float size = 5.45f;
        float y = 0.f;
    };
    Framing TargetFraming() const;
    bool FramingActive() const { return framingActive; }

    void LateUpdate() override;

    void Awake() override;
    void Start() override;

    void OverviewLevel();
    void Reset();
    // Leaves the play framing to glide (over `seconds`) onto `focus` at orthographic `size`, and
    // ignores the pans, until ReleaseFocus brings the camera back where it was: gliding over
    // `seconds`, or at once for 0. `done` runs when it is back. A level reset ends a hold.
    void HoldFocus(engine::Vec3 focus, float size, float seconds);
    void ReleaseFocus(float seconds, std::function<void()> done = nullptr);
    bool Holding() const { return holding; }
    void MoveRight();
    void MoveLeft();
    void OnCompleteATower();
    // Back to the towers in play (index 0) from wherever the pan arrows left the camera; a turn
    // starting calls it, so the hero and his number are on screen while it plays.
    void ShowTowersInPlay();
    // The battle's shake request: deliberately nothing (the rig's CameraShake is separate).
    void Shake() {}
    void CheckToShowMoveButtons();
    // Builds the two arrow buttons (hidden) on an interface canvas and binds them to the pans.
    void BuildMoveButtons(engine::Node* canvas);

    float OrthographicSize() const;
    void SetOrthographicSize(float size);
    engine::Vec3 CameraPosition() const;
    void SetCameraPosition(engine::Vec3 p);

private:
    int EnemyTowerCount() const;
    void Pan(int direction);
    void PanTo(float fromX, float toX);
    engine::Node* CameraNode() const;
    void StartFraming(Framing to);
    bool originTaken = false;
    bool framingActive = false;
    Framing framingTarget;
    engine::TweenHandle framingTween;
    float sizeWithoutCamera = 5.45f;  // used when the scene has no camera (logic-only runs)
    engine::TweenHandle panTween;
    float panTargetX = 0.f;
    bool holding = false;
    Framing heldFrom;
    float heldFromX = 0.f;
    engine::TweenHandle holdTween;
    void GlideTo(float x, Framing to, float seconds, std::function<void()> done);
};
