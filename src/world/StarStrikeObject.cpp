/*
 * Flies one reusable star through fall, explosion and hiding. StartMove activates the node and
 * stores the landing report in pendingLanding, which the end of the fall, a new StartMove or
 * destruction can fire. Hiding the node is what makes IsAvailable true again, about 1.75 s after
 * the start (0.75 fall plus 1 linger).
 */
#include "world/StarStrikeObject.h"

#include <string>

#include "engine/Node.h"
#include "presentation/SkeletonAnimator.h"

using engine::Ref;
using engine::Tween;

bool StarStrikeObject::IsAvailable() const { return GetNode() && !GetNode()->ActiveSelf(); }

void StarStrikeObject::OnDestroy() { pendingLanding(); }

void StarStrikeObject::StartMove(engine::Vec3 position, engine::Vec3 target, std::function<void()> callback) {
    engine::Node* node = GetNode();
    node->SetActive(true);
    // Old tweens are stopped before the star is placed; a leftover hide would switch it off in
    // mid-flight.
    returnTween.Kill();
    moveTween.Kill();
    if (SkeletonAnimator* a = anim.Get()) a->SetAnimation(std::string(kFly), nullptr, true, 1.f);
    node->SetPosition(position);
    Ref<StarStrikeObject> self(this);
    pendingLanding();  // a fall cut short by a new one still reports, once
    pendingLanding = OnceAction(std::move(callback));
    moveTween = Tween::Move(node, target, kFallSeconds)
                    .SetEase(engine::Ease::Linear)
                    .OnComplete([self, landed = pendingLanding] {
                        StarStrikeObject* star = self.Get();
                        if (star) {
                            if (SkeletonAnimator* a = star->anim.Get()) {
                                a->GetNode()->SetLocalPosition({0.f, 0.f, 0.f});
                                a->SetAnimation(std::string(kExplosion), nullptr, false, 1.f);
                            }
                        }
                        landed();
                        // The report may have destroyed the star, so it is looked up again before
                        // the hide is scheduled.
                        if ((star = self.Get()))
                            star->returnTween = Tween::DelayedCall(kLingerSeconds, [self] {
                                if (auto* s = self.Get()) s->GetNode()->SetActive(false);
                            });
                    });
}
