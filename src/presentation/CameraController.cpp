/*
 * Moves one orthographic camera along a row of towers. A level opens with an overview that starts
 * at the farthest enemy tower and glides back to the first; after it, LateUpdate keeps size and
 * height fitted to framingNeed while Pan steps sideways by towerDistance. Pans write only x and
 * framing only size and y, so the two can overlap. The overview and the focus hold drive all three
 * values and switch framingActive off meanwhile. currentCamIndexPosition is the tower in view, and
 * isMoving makes Pan ignore further requests.
 */
#include "presentation/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

void CameraController::Awake() { Singleton<CameraController>::Awake(); }

// May run twice, because OverviewLevel calls it when a level opens before the origin is known.
// originTaken then keeps a position already moved by the overview from becoming the origin, and
// buttons are built only when neither exists. An assigned camera wins over the main one, and any
// camera in the scene is the last resort.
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
    if (!moveLeftButton.Get() && !moveRightButton.Get())
        if (auto* canvas = engine::Scene::Current().FindComponent<engine::UICanvas>())
            BuildMoveButtons(canvas->GetNode());
}

void CameraController::BuildMoveButtons(engine::Node* canvas) {
    using engine::Color;
    using engine::Shape;
    Ref<CameraController> self(this);
    auto make = [&](const char* name, int direction) {
        engine::Node* n = engine::Node::Create(name, canvas);
        auto* face = n->AddComponent<engine::UIImage>();
        face->kind = engine::ShapeKind::Ellipse;
        face->size = {80.f, 80.f};
        // Bottom corners: the framing keeps the floors above them.
        face->anchorMin = face->anchorMax = {direction < 0 ? 0.f : 1.f, 1.f};
        face->SetPosition({direction < 0 ? 56.f : -56.f, -56.f});
        face->color = Color::Hex(0xFFD54A);
        face->gradientBottom = Color::Hex(0xF0A020);
        face->outlineWidth = 3.f;
        face->shadowBlur = 8.f;
        float d = static_cast<float>(direction);
        // Drawn for the right and mirrored by d: tip at x = 18 and base at -12, or -18 and 12 for
        // the left.
        face->icon.push_back(Shape::Polygon({{d * 18.f, 0.f}, {-d * 12.f, -22.f}, {-d * 12.f, 22.f}}, Color::Hex(0x5A3A10))
                                 .WithOutline(2.f, Color::Hex(0x2B2140)));
        auto* button = n->AddComponent<engine::UIButton>();
        n->AddComponent<engine::UIName>(engine::UIName::BUTTON, direction < 0 ? "HUD_PAN_LEFT" : "HUD_PAN_RIGHT");
        button->onClick = [self, direction] {
            if (auto* s = self.Get()) direction < 0 ? s->MoveLeft() : s->MoveRight();
        };
        n->SetSiblingIndex(0);  // under the popups and the transition
        // Stays hidden until CheckToShowMoveButtons runs, normally at the overview's end.
        n->SetActive(false);
        return n;
    };
    moveLeftButton = make("MoveLeftButton", -1);
    moveRightButton = make("MoveRightButton", +1);
}

// Without a camera the controller moves its own node and keeps the size in sizeWithoutCamera, so
// the code below needs no separate case.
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
    return 0;
}

CameraController::Framing CameraController::TargetFraming() const {
    Framing f{originCamSize, originPosition.y};
    if (!framingNeed) return f;
    FramingNeed need = framingNeed(currentCamIndexPosition);
    const float half = engine::UICanvas::kReferenceHeight / 2.f;
    // The orthographic size is half the visible height in world units, so half the reference
    // height divided by it gives pixels per unit.
    float playPixelsPerUnit = half / originCamSize;
    // The floor keeps an empty or inverted need from dividing by zero; the play scale then wins
    // below.
    float height = std::max(need.top - need.bottom, 0.01f);
    // The smaller scale wins, so a tall need zooms out but a short one never zooms in past
    // originCamSize. Say half is 640, originCamSize 8 and the band 900 pixels: the play scale is
    // 80, a need of 15 units allows only 60, and the size becomes 640 / 60, about 10.7.
    float ppu = std::min(playPixelsPerUnit, (kFramingBottom - kFramingTop) / height);
    f.size = half / ppu;
    // The bottom of the need sits on the band's lower edge.
    f.y = need.bottom + (kFramingBottom - half) / ppu;
    return f;
}

void CameraController::StartFraming(Framing to) {
    framingTarget = to;
    framingTween.Kill();
    Framing from{OrthographicSize(), CameraPosition().y};
    Ref<CameraController> self(this);
    framingTween = Tween::Value(0.f, 1.f, kFramingSeconds,
                                [self, from, to](float k) {
                                    auto* s = self.Get();
                                    if (!s) return;
                                    s->SetOrthographicSize(from.size + (to.size - from.size) * k);
                                    // The position is read afresh at each step and only y is
                                    // changed, so the x written by a running pan survives.
                                    Vec3 p = s->CameraPosition();
                                    p.y = from.y + (to.y - from.y) * k;
                                    s->SetCameraPosition(p);
                                })
                       .SetTarget(this);
}

void CameraController::LateUpdate() {
    if (!framingActive || !framingNeed) return;
    Framing to = TargetFraming();
    // The first test catches a need that changed since the last framing began, even in mid-tween.
    // The second catches a camera that is elsewhere, but counts only with no framing tween
    // running; otherwise a new tween would start every frame.
    bool moved = std::fabs(to.size - framingTarget.size) > 1e-3f || std::fabs(to.y - framingTarget.y) > 1e-3f;
    bool off = std::fabs(to.size - OrthographicSize()) > 1e-3f || std::fabs(to.y - CameraPosition().y) > 1e-3f;
    if (moved || (off && !framingTween.IsActive())) StartFraming(to);
}

void CameraController::OverviewLevel() {
    if (!originTaken) Start();
    // A level without enemy towers opens at the start instead of left of it.
    int farthest = std::max(0, EnemyTowerCount() - 1);
    // With four enemy towers the view starts 3 * towerDistance to the right of the origin.
    SetCameraPosition(originPosition + Vec3(towerDistance * static_cast<float>(farthest), 0.f, 0.f));
    SetOrthographicSize(startupCamSize);
    zoomTween.Kill();
    moveTween.Kill();
    framingTween.Kill();
    framingActive = false;

    // The overview ends on the play framing of the first tower pair.
    currentCamIndexPosition = 0;
    Framing end = TargetFraming();
    // Remembered as the current target, so LateUpdate finds nothing to correct when it takes over,
    // unless the need has changed by then.
    framingTarget = end;
    Ref<CameraController> self(this);
    zoomTween = Tween::Value(startupCamSize, end.size, kOverviewDuration,
                             [self](float v) {
                                 if (auto* s = self.Get()) s->SetOrthographicSize(v);
                             })
                    .SetDelay(kOverviewDelay)
                    .SetTarget(this)
                    .OnComplete([self] {
                        auto* s = self.Get();
                        if (!s) return;
                        s->framingActive = true;
                        s->CheckToShowMoveButtons();
                        if (s->onOverviewEnd) s->onOverviewEnd();
                    });
    // Uses the zoom's delay and duration, so size and position arrive together.
    Vec3 endPosition = originPosition;
    endPosition.y = end.y;
    moveTween = Tween::Move(CameraNode(), endPosition, kOverviewDuration).SetDelay(kOverviewDelay);
}

// Glides x, y and size together from wherever the camera is now. Hold and release share holdTween,
// so a new glide replaces the running one. With zero or negative seconds the camera jumps to the
// end and done runs before the return.
void CameraController::GlideTo(float x, Framing to, float seconds, std::function<void()> done) {
    holdTween.Kill();
    Framing from{OrthographicSize(), CameraPosition().y};
    float fromX = CameraPosition().x;
    Ref<CameraController> self(this);
    auto place = [self, from, fromX, to, x](float k) {
        auto* s = self.Get();
        if (!s) return;
        s->SetOrthographicSize(from.size + (to.size - from.size) * k);
        Vec3 p = s->CameraPosition();
        p.x = fromX + (x - fromX) * k;
        p.y = from.y + (to.y - from.y) * k;
        s->SetCameraPosition(p);
    };
    if (seconds <= 0.f) {
        place(1.f);
        if (done) done();
        return;
    }
    holdTween = Tween::Value(0.f, 1.f, seconds, place).SetTarget(this).OnComplete(std::move(done));
}

void CameraController::HoldFocus(Vec3 focus, float size, float seconds) {
    // The way back is saved only on the first hold. Since holding stays true until a release has
    // finished, a new focus, even during the return glide, still leads back to the original view.
    if (!holding) {
        heldFrom = {OrthographicSize(), CameraPosition().y};
        heldFromX = CameraPosition().x;
    }
    holding = true;
    framingActive = false;
    framingTween.Kill();
    isMoving = true;  // no pan while the camera is held
    GlideTo(focus.x, {size, focus.y}, seconds, nullptr);
}

// Runs done at once when nothing is held. Otherwise pans and framing resume only when the glide
// ends, and LateUpdate then corrects the view if the need changed during the hold.
void CameraController::ReleaseFocus(float seconds, std::function<void()> done) {
    if (!holding) {
        if (done) done();
        return;
    }
    Ref<CameraController> self(this);
    GlideTo(heldFromX, heldFrom, seconds, [self, done] {
        if (auto* s = self.Get()) {
            s->holding = false;
            s->isMoving = false;
            s->framingActive = true;
        }
        if (done) done();
    });
}

void CameraController::Reset() {
    holding = false;
    holdTween.Kill();
    if (auto* b = moveLeftButton.Get()) b->SetActive(false);
    if (auto* b = moveRightButton.Get()) b->SetActive(false);
    // A pan still running would drag the camera away from the overview's start.
    panTween.Kill();
    OverviewLevel();
    currentCamIndexPosition = 0;
    // A pan or hold cut short above may have left this set, and Pan would then ignore every
    // request.
    isMoving = false;
}

void CameraController::MoveRight() { Pan(+1); }

void CameraController::MoveLeft() { Pan(-1); }

// Does not check the range itself: callers must not step past either end. The index changes before
// the pan starts, so LateUpdate can already frame the new tower while the camera slides.
void CameraController::Pan(int direction) {
    if (isMoving) return;
    currentCamIndexPosition += direction;
    float fromX = CameraPosition().x;
    PanTo(fromX, fromX + towerDistance * static_cast<float>(direction));
    CheckToShowMoveButtons();
}

void CameraController::PanTo(float fromX, float toX) {
    // The pan owns x only; the framing may raise or zoom at the same time.
    isMoving = true;
    // Kept so that ShowTowersInPlay can measure from the pan's destination.
    panTargetX = toX;
    Ref<CameraController> self(this);
    panTween = Tween::Value(fromX, toX, kPanDuration,
                            [self](float x) {
                                auto* s = self.Get();
                                if (!s) return;
                                Vec3 p = s->CameraPosition();
                                p.x = x;
                                s->SetCameraPosition(p);
                            })
                   .SetTarget(this)
                   .OnComplete([self] {
                       if (auto* s = self.Get()) s->isMoving = false;
                   });
}

// Renumbers the view without moving the camera: at index 0 it becomes -1, and the next MoveRight
// brings it back to 0. framingNeed may be asked for that -1 in between.
void CameraController::OnCompleteATower() { --currentCamIndexPosition; }

void CameraController::ShowTowersInPlay() {
    if (currentCamIndexPosition == 0) return;  // a pan following the hero runs on untouched
    // From where the running pan was going, back by every tower it has shown beyond the first.
    float fromX = CameraPosition().x;
    // With towerDistance 10, index 2 and a pan at x = 14 on its way to 20, the result is 20 - 20 =
    // 0; measuring from 14 would end at -6. A negative index moves the view right instead.
    float toX = (isMoving ? panTargetX : fromX) - towerDistance * static_cast<float>(currentCamIndexPosition);
    panTween.Kill();
    currentCamIndexPosition = 0;
    PanTo(fromX, toX);
    CheckToShowMoveButtons();
}

// With three towers, index 0 shows only the right button, 1 shows both and 2 only the left; a
// single tower shows neither.
void CameraController::CheckToShowMoveButtons() {
    int count = EnemyTowerCount();
    if (auto* b = moveLeftButton.Get()) b->SetActive(currentCamIndexPosition != 0);
    if (auto* b = moveRightButton.Get()) b->SetActive(currentCamIndexPosition != count - 1);
}
