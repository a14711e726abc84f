/*
 * Plays two short tweened effects, each a sine swing that dies away along with a colour change:
 * one on a floor's lock, one on a highlight node under a tower. Both stop the node's earlier tween
 * first, so quick taps restart the effect instead of piling up. The callbacks hold Refs and check
 * them, since a node may be destroyed while its effect runs.
 */
#include "battle/TapFeedback.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/Tween.h"
#include "engine/render/SpriteRenderer.h"
#include "world/Floor.h"
#include "world/Tower.h"

using engine::Color;
using engine::Node;
using engine::Ref;
using engine::Shape;
using engine::Tween;
using engine::Vec3;

namespace TapFeedback {

void ShakeLock(Floor* floor) {
    Node* lock = floor ? floor->lockSprite.Get() : nullptr;
    if (!lock || !lock->ActiveSelf()) return;
    // Has to come before rest is read: a tap in mid-swing would otherwise take the displaced
    // position as the resting one, and the lock would drift.
    Tween::KillTarget(lock, true);
    const Vec3 rest = lock->LocalPosition();
    auto* sprite = lock->GetComponent<engine::SpriteRenderer>();
    Ref<Node> ref(lock);
    Ref<engine::SpriteRenderer> spriteRef(sprite);
    // Three quick swings that die out, and a bright flash fading back.
    Tween::Value(0.f, 1.f, kShakeSeconds, [ref, spriteRef, rest](float k) {
        Node* n = ref.Get();
        if (!n) return;
        // Three full sine periods over k from 0 to 1. The first peak, at k = 1/12, is 0.07 ×
        // 11/12, about 0.064.
        float swing = std::sin(k * 3.f * 2.f * 3.14159265f) * 0.07f * (1.f - k);
        n->SetLocalPosition({rest.x + swing, rest.y, rest.z});
        if (auto* s = spriteRef.Get()) {
            // Falls from 1.6 to the normal 1.
            float flash = 1.f + 0.6f * (1.f - k);
            s->color = Color(flash, flash, flash, 1.f);
        }
    })
        .SetTarget(lock)
        .SetEase(engine::Ease::Linear)
        .OnComplete([ref, spriteRef, rest] {
            if (Node* n = ref.Get()) n->SetLocalPosition(rest);
            if (auto* s = spriteRef.Get()) s->color = Color(1, 1, 1, 1);
        });
}

namespace {
// A soft golden frame around the tower's floors, made the first time it is needed.
Node* Highlight(Tower* tower) {
    Node* node = tower->GetNode();
    // One highlight per tower, found by name and reused on later taps.
    if (Node* found = node->Find("TapHighlight")) return found;
    Node* n = Node::Create("TapHighlight", node);
    auto* sprite = n->AddComponent<engine::SpriteRenderer>();
    sprite->sortingLayer = engine::SortingLayer::Default;
    sprite->sortingOrder = 3;  // over the floors, under the characters and their numbers
    n->SetActive(false);
    return n;
}
}  // namespace

void NudgeTower(Tower* tower) {
    if (!tower || !tower->GetNode()) return;
    Node* n = Highlight(tower);
    auto* sprite = n->GetComponent<engine::SpriteRenderer>();
    const Floor::Layout& L = Floor::DefaultLayout();
    int count = tower->FloorCount();
    // Three floors give two steps of height plus distance, and one more height. A tower without
    // floors gets one floor's height, as the formula would lose a whole step.
    float height = count > 0 ? float(count - 1) * (L.floorHeight + L.floorDistance) + L.floorHeight : L.floorHeight;
    // Redrawn on each tap, because the floor count may have changed.
    sprite->shapes.clear();
    // The frame rises from the tower's origin, hence the centre at half height; the extra 0.3 is a
    // margin of 0.15 on each side.
    const engine::Vec2 centre{0.f, height / 2.f}, size{L.width + 0.3f, height + 0.3f};
    sprite->shapes.push_back(Shape::RoundedRect(centre, size, 0.2f, Color::Hex(0xFFE08A, 0.22f)));
    Shape frame = Shape::RoundedRect(centre, size, 0.2f, Color(1, 1, 1, 0));  // outline only
    frame.WithOutline(6.f, Color::Hex(0xFFD24A, 0.95f));
    sprite->shapes.push_back(frame);
    Tween::KillTarget(n, false);
    n->SetActive(true);
    n->SetLocalPosition({0.f, 0.f, 0.f});
    Ref<Node> ref(n);
    Ref<engine::SpriteRenderer> spriteRef(sprite);
    // A short sideways nudge towards the tower that can be attacked, fading out.
    Tween::Value(0.f, 1.f, kNudgeSeconds, [ref, spriteRef](float k) {
        Node* node = ref.Get();
        if (!node) return;
        // Two full periods; the first peak, at k = 1/8, is 0.12 × 7/8 = 0.105.
        float nudge = std::sin(k * 2.f * 2.f * 3.14159265f) * 0.12f * (1.f - k);
        node->SetLocalPosition({nudge, 0.f, 0.f});
        // The square keeps the frame visible for longer: halfway through, alpha is still 0.75.
        if (auto* s = spriteRef.Get()) s->color = Color(1, 1, 1, 1.f - k * k);
    })
        .SetTarget(n)
        .SetEase(engine::Ease::Linear)
        .OnComplete([ref] {
            if (Node* node = ref.Get()) node->SetActive(false);
        });
}

}  // namespace TapFeedback
