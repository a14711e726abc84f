/*
 * Fills a demo scene with a camera, a painted backdrop and three rows of animated characters, then
 * makes one of them respond to taps. BuildKitDemoScene places each figure through Spawn, which
 * turns a kind name and level into skeleton data and starts the idle loop. After the scene is
 * built, the tap handler alone drives changes here, and it holds the hero through a Ref it tests
 * before use.
 */
#include "presentation/art/KitDemo.h"

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TapArea.h"
#include "engine/render/TextLabel.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "presentation/SkeletonAnimator.h"
#include "presentation/art/CharacterKit.h"

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Vec2;
using engine::Vec3;
using Anim = AnimationDefine::ActionAnimation;

namespace {

// Gives the new node its SkeletonAnimation first and then the SkeletonAnimator that plays on it.
// Returns the animator so the caller can hook further behaviour to the figure, as the hero does.
SkeletonAnimator* Spawn(const std::string& kind, int level, Vec2 at, bool faceLeft = false) {
    Node* n = Node::Create(kind);
    n->SetLocalPosition({at, 0});
    auto data = CharacterKit::BuildFor(kind, level);
    n->AddComponent<engine::SkeletonAnimation>(data);
    auto* animator = n->AddComponent<SkeletonAnimator>();
    animator->SetAnimation(Anim::Idle, nullptr, true);
    if (faceLeft) animator->FlipBackward();
    return animator;
}

void Backdrop() {
    // The slab heights below repeat the y values of the Spawn calls in BuildKitDemoScene (0.8,
    // -0.15, -1.25). Move a row in both places, or its figures leave their floor.
    Node* sky = Node::Create("Sky");
    sky->AddComponent<engine::SpriteRenderer>(std::vector<Shape>{
        Shape::Rect({0, 1.2f}, {4, 3.6f}, Color::Hex(0x8FD3F4)).WithGradient(Color::Hex(0xD8F1FF)),
        Shape::Ellipse({-1.2f, -0.45f}, {2.6f, 1.1f}, Color::Hex(0x9BD17A)),
        Shape::Ellipse({1.1f, -0.5f}, {2.8f, 1.0f}, Color::Hex(0x8CC46C)),
        Shape::Rect({0, -1.6f}, {4, 2.4f}, Color::Hex(0x7CBF5A)).WithGradient(Color::Hex(0x5E9E45))})->sortingLayer =
        engine::SortingLayer::Background;
    // Floor slabs under each row.
    for (float y : {0.8f, -0.15f, -1.25f}) {
        Node* slab = Node::Create("Slab");
        slab->SetLocalPosition({0, y, 0});
        slab->AddComponent<engine::SpriteRenderer>(std::vector<Shape>{
            Shape::RoundedRect({0, -0.06f}, {2.45f, 0.14f}, 0.05f, Color::Hex(0xB9A58C)).WithOutline(2)})->sortingLayer =
            engine::SortingLayer::Default;
    }
}

}  // namespace

void BuildKitDemoScene() {
    Node* cam = Node::Create("Main Camera");
    cam->SetLocalPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>()->orthographicSize = 2.35f;
    Backdrop();

    Spawn("LICH_KING", 2, {-0.8f, 0.8f}, true);
    Spawn("NINE_TAIL", 1, {0.05f, 0.8f}, true);
    Spawn("SPELL_STAR_STRIKE", 0, {0.55f, 0.8f});
    Spawn("BONUS_ARMOR_3", 0, {0.95f, 0.8f});

    Spawn("ARCHER", 0, {-0.85f, -0.15f}, true);
    Spawn("WIZARD", 0, {-0.3f, -0.15f}, true);
    Spawn("DRAGON", 0, {0.3f, -0.15f}, true);
    Spawn("BEE", 2, {0.85f, -0.15f}, true);

    SkeletonAnimator* hero = Spawn("HERO_3", 0, {-0.75f, -1.25f});
    Spawn("ENEMY_SHIELD_3", 0, {-0.1f, -1.25f}, true);
    Spawn("VAMPIRE_3", 0, {0.45f, -1.25f}, true);
    Spawn("BONE_ARCHER_2", 0, {0.95f, -1.25f}, true);

    auto* tap = hero->GetNode()->AddComponent<engine::TapArea>(Vec2{0.6f, 0.9f}, Vec2{0, 0.45f});
    engine::Ref<SkeletonAnimator> ref(hero);
    // The count sits behind a shared_ptr so that copies of the handler advance one counter, and so
    // that the lambda can change it without being mutable.
    auto taps = std::make_shared<int>(0);
    tap->onTap = [ref, taps] {
        SkeletonAnimator* h = ref.Get();
        if (!h) return;
        // Uses the count before the increment, so counts 0, 1, 2, 3 give 0, 1, 2, 0: attack, die,
        // revive, then attack again.
        int n = (*taps)++ % 3;
        if (n == 0) {
            h->SetAnimation(Anim::Attack_1, [ref] {
                if (auto* a = ref.Get()) a->SetAnimation(Anim::Idle, nullptr, true);
            });
        } else if (n == 1) {
            // The callback starts nothing, unlike the attack's return to Idle, so the next
            // animation comes from the next tap.
            h->SetAnimation(Anim::Die, [] {});
        } else {
            h->SetSkin(h->GetSkeletonAnimation()->DataPtr());  // back on its feet
            h->SetAnimation(Anim::Idle, nullptr, true);
        }
    };
}
