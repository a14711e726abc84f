#include "world/Vampire.h"

#include "battle/GameController.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "world/Player.h"

using engine::Ref;
using engine::Tween;
using engine::Vec3;

void Vampire::Attack(Entity* enemy, Action callback, bool autoAddStrength) {
    AttackNear(enemy, std::move(callback), autoAddStrength);
}

void Vampire::ActionAfterMCJumpBack(Action callback) {
    GameController* gc = GameController::Instance();
    Player* hero = gc ? gc->player.Get() : nullptr;
    if (isSleeping || !hero) {
        if (callback) callback();
        return;
    }
    OnceAction done = BeginReaction(std::move(callback));
    Ref<Vampire> self(this);
    Ref<Player> heroRef(hero);
    Vec3 home = Position();
    auto flyHome = [self, home, done] {
        Vampire* v = self.Get();
        if (!v) {
            done();
            return;
        }
        Tween::Move(v->GetNode(), home, kFlySeconds).OnComplete([self, done] {
            if (Vampire* w = self.Get()) {
                int blood = w->strength;
                w->strengthFromBlood += blood;
                w->AddStrength(blood);
                w->PlayAnim(w->idleAnim, nullptr, true, 1.f);
            }
            done();
        });
    };
    Tween::Move(GetNode(), hero->Position() + kBiteOffset, kFlySeconds).OnComplete([self, heroRef, flyHome, done] {
        Vampire* v = self.Get();
        if (!v) {
            done();
            return;
        }
        // The bite lands a second after arrival, whether or not the vampire is home by then,
        // and takes the strength the vampire came with: the blood it drinks on the way home
        // does not sharpen this bite.
        int bite = v->strength;
        Tween::DelayedCall(kBiteDelay, [self, heroRef, bite] {
            Vampire* bitter = self.Get();
            Player* h = heroRef.Get();
            if (bitter && h) h->ReceiveDamage(bite, nullptr, bitter->entityType);
        });
        if (!v->PlayAnim(ActionAnimation::Attack2, flyHome, false, kBiteSpeed)) flyHome();
    });
}
