#include "presentation/CameraController.h"

#include <algorithm>

#include "battle/GameController.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

void CameraController::Awake() { Singleton<CameraController>::Awake(); }

void CameraController::Start() {
    if (!camera.Get()) {
        engine::Camera* found = engine::Camera::Main();
        if (!found) found = engine::Scene::Current().FindComponent<engine::Camera>();
        camera = found;
    }
    if (!originTaken) {
        originPosition = CameraPosition();
        originTaken = true;
    }
}

engine::Node* CameraController::CameraNode() const {
    if (auto* c = camera.Get()) return c->GetNode();
    return GetNode();
}

float CameraController::OrthographicSize() const {
    if (auto* c = camera.Get()) return c->orthographicSize;
    return sizeWithoutCamera;
}

void CameraController::SetOrthographicSize(float size) {
    if (auto* c = camera.Get())
        c->orthographicSize = size;
    else
        sizeWithoutCamera = size;
}

Vec3 CameraController::CameraPosition() const { return CameraNode()->Position(); }

void CameraController::SetCameraPosition(Vec3 p) { CameraNode()->SetPosition(p); }

int CameraController::EnemyTowerCount() const {
    if (enemyTowerCount) return enemyTowerCount();
    if (auto* gc = GameController::Instance()) return static_cast<int>(gc->enemyTowers.size());
    return 0;
}

void CameraController::OverviewLevel() {
    if (!originTaken) Start();
    // A level without enemy towers opens at the start instead of left of it.
    int farthest = std::max(0, EnemyTowerCount() - 1);
    SetCameraPosition(originPosition + Vec3(towerDistance * static_cast<float>(farthest), 0.f, 0.f));
    SetOrthographicSize(startupCamSize);
    zoomTween.Kill();
    moveTween.Kill();

    Ref<CameraController> self(this);
    zoomTween = Tween::Value(startupCamSize, originCamSize, kOverviewDuration,
                             [self](float v) {
                                 if (auto* s = self.Get()) s->SetOrthographicSize(v);
                             })
                    .SetDelay(kOverviewDelay)
                    .SetTarget(this)
                    .OnComplete([self] {
                        auto* s = self.Get();
                        if (!s) return;
                        s->CheckToShowMoveButtons();
                        if (s->onOverviewEnd) s->onOverviewEnd();
                    });
    moveTween = Tween::Move(CameraNode(), originPosition, kOverviewDuration).SetDelay(kOverviewDelay);
}

void CameraController::Reset() {
    if (auto* b = moveLeftButton.Get()) b->SetActive(false);
    if (auto* b = moveRightButton.Get()) b->SetActive(false);
    // A pan still running would drag the camera away from the overview's start.
    panTween.Kill();
    OverviewLevel();
    currentCamIndexPosition = 0;
    isMoving = false;
}

void CameraController::MoveRight() { Pan(+1); }

void CameraController::MoveLeft() { Pan(-1); }

void CameraController::Pan(int direction) {
    if (isMoving) return;
    isMoving = true;
    currentCamIndexPosition += direction;
    Vec3 p = CameraPosition();
    p.x += towerDistance * static_cast<float>(direction);
    Ref<CameraController> self(this);
    panTween = Tween::Move(CameraNode(), p, kPanDuration).OnComplete([self] {
        if (auto* s = self.Get()) s->isMoving = false;
    });
    CheckToShowMoveButtons();
}

void CameraController::OnCompleteATower() { --currentCamIndexPosition; }

void CameraController::CheckToShowMoveButtons() {
    int count = EnemyTowerCount();
    if (auto* b = moveLeftButton.Get()) b->SetActive(currentCamIndexPosition != 0);
    if (auto* b = moveRightButton.Get()) b->SetActive(currentCamIndexPosition != count - 1);
}
