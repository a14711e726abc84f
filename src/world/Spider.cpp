/*
 * Puts a web shot in front of the inherited strike and picks the attack animation by level.
 * DoAttackAnim runs two independent timelines: the web overlay appears and fades on delayed calls,
 * while the end of the body's shooting animation triggers the blow.
 */
#include "world/Spider.h"

#include "engine/Node.h"
#include "engine/Tween.h"
#include "presentation/SkeletonAnimator.h"

using engine::Ref;
using engine::Tween;

void Spider::CheckLevel() { ApplyLevel(SmallLevelFor(originStrength)); }

void Spider::SetLevel(int level) {
    ShowLevelSkeleton(level);
    static constexpr ActionAnimation kAttacks[] = {ActionAnimation::Attack_1, ActionAnimation::Attack_2,
                                                   ActionAnimation::Attack_3};
    // A level out of range keeps the previous attack animation. The table has three entries, so
    // kLevelCount must not exceed 3.
    if (level >= 0 && level < kLevelCount) attackAnim = kAttacks[level];
}

void Spider::DoAttackAnim(Entity* enemy, int enemyStrength, bool autoAddStrength, Action callback) {
    if (SkeletonAnimator* w = web.Get()) {
        w->GetNode()->SetActive(true);
        w->SetAnimation(std::string(kWebAppear), nullptr, false, 1.f);
        Ref<SkeletonAnimator> webRef(w);
        Tween::DelayedCall(kWebHoldSeconds, [webRef] {
            SkeletonAnimator* shown = webRef.Get();
            if (!shown) return;
            shown->SetAnimation(std::string(kWebDisappear), nullptr, false, 1.f);
            Tween::DelayedCall(kWebFadeSeconds, [webRef] {
                if (auto* gone = webRef.Get()) gone->GetNode()->SetActive(false);
            });
        });
    }
    Ref<Spider> self(this);
    Ref<Entity> target(enemy);
    auto strike = [self, target, enemyStrength, autoAddStrength, callback] {
        Spider* s = self.Get();
        Entity* t = target.Get();
        // If either side is gone, the callback still runs, so whoever waits for the attack is not
        // left hanging.
        if (!s || !t) {
            if (callback) callback();
            return;
        }
        // The qualified call skips virtual dispatch; a plain one would re-enter this override and
        // shoot again without end.
        s->Entity::DoAttackAnim(t, enemyStrength, autoAddStrength, callback);
    };
    SkeletonAnimator* body = skeletonAnimator.Get();
    if (!body) {
        strike();
        return;
    }
    // By name: a skeleton without "ShootsWebs" still calls back, on the next frame.
    body->SetAnimation(std::string(kShootsWebs), strike, false, kShootSpeed);
}
