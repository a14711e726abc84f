#pragma once
// Generic camera rig helper: glides MainAxis by an offset and shakes ShakeAxis in local space.
// Disabled while idle; enabled while a move or a shake runs.

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

class CameraShake : public engine::Component {
public:
    float MoveSpeed = 10.f;
    float SnapDistance = 0.25f;
    engine::Ref<engine::Node> MainAxis;
    engine::Ref<engine::Node> ShakeAxis;

    bool IsMoving() const { return isMoving; }
    bool IsShaking() const { return _isShaking; }

    void Move(float x, float y, float speed = 0.f);
    void SetPosition(engine::Vec3 position);
    void Shake() { Shake(0.3f, 4, 10.f); }
    void Shake(float intensity, int shakes, float speed);

    void Start() override;
    void Update() override;

private:
    void NextShakeLeg();
    void DisableWhenIdle();

    bool isMoving = false;
    engine::Vec3 _newPosition;
    float _currentMoveSpeed = 0.f;
    bool _isShaking = false;
    int _shakeCount = 0;
    float _shakeIntensity = 0.f;
    float _shakeSpeed = 0.f;
    float _baseX = 0.f;
    float _baseY = 0.f;
    engine::Vec3 _nextShakePosition;
};
