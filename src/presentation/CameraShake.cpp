/*
 * Runs a glide and a shake from one per-frame Update. Move sets a world-space target that MainAxis
 * approaches, while Shake starts a countdown of random legs that ShakeAxis follows in local space.
 * The two have separate flags, speeds and targets, so they can overlap. Starting either enables
 * the component, and finishing one disables it only if the other is idle too.
 */
#include "presentation/CameraShake.h"

#include <random>

#include "engine/Node.h"
#include "engine/Time.h"
#include "foundation/Utils.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Moves `from` toward `to` by at most `step`, landing on it when closer.
Vec3 MoveTowards(Vec3 from, Vec3 to, float step) {
    Vec3 d = to - from;
    float len = d.Length();
    if (len <= step || len < 1e-6f) return to;
    return from + d * (step / len);
}

}  // namespace

void CameraShake::Start() {
    if (auto* axis = ShakeAxis.Get()) {
        _baseX = axis->LocalPosition().x;
        _baseY = axis->LocalPosition().y;
    }
    // A move or shake requested before Start keeps the component enabled, so the request is not
    // dropped.
    if (!isMoving && !_isShaking) SetEnabled(false);
}

void CameraShake::Move(float x, float y, float speed) {
    _currentMoveSpeed = speed > 0.f ? speed : MoveSpeed;
    Vec3 own = GetNode()->Position();
    _newPosition = Vec3(own.x + x, own.y + y, own.z);
    isMoving = true;
    SetEnabled(true);
}

// Keeps the axis's own z and ignores the caller's. A glide in progress is not cancelled and
// carries on from here.
void CameraShake::SetPosition(Vec3 position) {
    if (auto* axis = MainAxis.Get()) {
        Vec3 p = axis->Position();
        axis->SetPosition(Vec3(position.x, position.y, p.z));
    }
}

void CameraShake::Shake(float intensity, int shakes, float speed) {
    auto* axis = ShakeAxis.Get();
    if (!axis) return;
    _baseX = axis->LocalPosition().x;
    _baseY = axis->LocalPosition().y;
    SetEnabled(true);
    _shakeIntensity = intensity;
    _shakeSpeed = speed;
    _shakeCount = shakes;
    _isShaking = true;
    NextShakeLeg();
}

void CameraShake::NextShakeLeg() {
    float z = ShakeAxis.Get() ? ShakeAxis.Get()->LocalPosition().z : 0.f;
    // Absolute local coordinates around the origin, not offsets from the base.
    _nextShakePosition = Vec3(Utils::RandomRange(-_shakeIntensity, _shakeIntensity),
                              Utils::RandomRange(-_shakeIntensity, _shakeIntensity), z);
}

void CameraShake::DisableWhenIdle() {
    if (!isMoving && !_isShaking) SetEnabled(false);
}

void CameraShake::Update() {
    float dt = engine::Time::deltaTime;
    if (isMoving) {
        if (auto* axis = MainAxis.Get()) {
            Vec3 p = MoveTowards(axis->Position(), _newPosition, _currentMoveSpeed * dt);
            axis->SetPosition(p);
            // Distance is measured in x and y only; the snap then sets z to the target's as well.
            if (Vec2::Distance(p.xy(), _newPosition.xy()) < SnapDistance) {
                axis->SetPosition(_newPosition);
                isMoving = false;
                DisableWhenIdle();
            }
        } else {
            isMoving = false;
            DisableWhenIdle();
        }
    }
    if (_isShaking) {
        auto* axis = ShakeAxis.Get();
        if (!axis) {
            _isShaking = false;
            DisableWhenIdle();
            return;
        }
        Vec3 p = MoveTowards(axis->LocalPosition(), _nextShakePosition, _shakeSpeed * dt);
        axis->SetLocalPosition(p);
        float left = Vec2::Distance(p.xy(), _nextShakePosition.xy());
        // Landing exactly counts too, so a shake of intensity 0 ends instead of running forever.
        if (left < _shakeIntensity / 5.f || left == 0.f) {
            // With the default 4 shakes, the first three legs go to random points, the count then
            // reaches 1 and the last leg heads for the base. At 0 the axis is put exactly on the
            // base, because a leg ends within a tolerance (0.3 / 5 = 0.06) and not on its target.
            --_shakeCount;
            if (_shakeCount < 1) {
                _isShaking = false;
                axis->SetLocalPosition(Vec3(_baseX, _baseY, p.z));
                DisableWhenIdle();
            } else if (_shakeCount == 1) {
                _nextShakePosition = Vec3(_baseX, _baseY, p.z);
            } else {
                NextShakeLeg();
            }
        }
    }
}
