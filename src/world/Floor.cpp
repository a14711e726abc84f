/*
 * Keeps a floor's occupants in order from left to right beside its player, and stages the exchange
 * between the hero and the first occupant. Combat stores a copy of the plan, lets the opening side
 * strike, and the strikes draw their blows from that copy through TakeBlow until the exchange ends
 * and the plan is cleared. A death comes back through the handler set in AddEnemy, which shortens
 * the list and reports the floor complete once it is empty.
 */
#include "world/Floor.h"

#include <algorithm>

#include "engine/Node.h"
#include "foundation/Utils.h"
#include "world/Tower.h"

using engine::Ref;
using engine::Vec3;

const Floor::Layout& Floor::DefaultLayout() {
    static const Layout layout;
    return layout;
}

// Entities being destroyed are matched too, so a dying occupant can still be found while it is
// listed.
int Floor::IndexOf(const Entity* entity) const {
    for (size_t i = 0; i < enemies.size(); ++i)
        if (enemies[i].GetEvenIfDestroying() == entity) return int(i);
    return -1;
}

// Entries whose entity is gone are skipped, so positions in the result may differ from those
// IndexOf gives.
std::vector<Entity*> Floor::Enemies() const {
    std::vector<Entity*> out;
    for (auto& e : enemies)
        if (auto* p = e.Get()) out.push_back(p);
    return out;
}

// Looks at the front entry alone: if its entity is gone the result is null, even with others
// behind it.
Entity* Floor::FirstEnemy() const { return enemies.empty() ? nullptr : enemies.front().Get(); }

int Floor::CurrentIndexInTower() const {
    Tower* t = parentTower.Get();
    return t ? t->IndexOf(this) : -1;
}

Vec3 Floor::GetPlayerPosition() const {
    engine::Node* p = playerPosition.Get();
    return p ? p->Position() : (GetNode() ? GetNode()->Position() : Vec3{});
}

// Puts the hero's point kFightGap to the left of the first occupant, held 0.15 inside the floor's
// edges. A width of 4 would allow x from -1.85 to 1.85. The sum of local positions relies on
// holder and point sharing a parent.
void Floor::AimPlayerPosition() {
    engine::Node* point = playerPosition.Get();
    engine::Node* holder = enemyHolder.Get();
    Entity* first = FirstEnemy();
    if (!point || !holder || !first || !GetNode()) return;
    const float half = DefaultLayout().width / 2.f;
    float firstX = holder->LocalPosition().x + first->GetNode()->LocalPosition().x;
    Vec3 p = point->LocalPosition();
    p.x = std::clamp(firstX - kFightGap, -half + 0.15f, half - 0.15f);
    point->SetLocalPosition(p);
}

void Floor::AddEnemy(Entity* entity, int index) {
    if (!entity) return;
    if (engine::Node* holder = enemyHolder.Get()) entity->GetNode()->SetParent(holder, true);
    // A negative index, or one at or past the end, appends.
    if (index < 0 || size_t(index) >= enemies.size()) enemies.push_back(entity);
    else enemies.insert(enemies.begin() + index, entity);
    Ref<Floor> self(this);
    // Takes the place of any death handler the entity had. The Ref makes a death after the floor
    // is gone do nothing here.
    entity->SetOnDieCallback([self](Entity* dying) {
        if (auto* f = self.Get()) f->OnEntityDie(dying);
    });
    entity->SetFloor(this);
    LayoutEnemies();
}

// Centres the row on the holder. With a distance of 1, three occupants stand at -1, 0 and 1, and
// two, spaced 15% wider, at -0.575 and 0.575. Counts other than two and three leave the label
// scale as it was.
void Floor::LayoutEnemies() {
    const size_t n = enemies.size();
    if (n == 0) return;
    float d = n == 2 ? enemyDistance * 1.15f : enemyDistance;
    float x = (n % 2 == 0 ? d / 2.f : 0.f) - d * float(n / 2);
    for (auto& ref : enemies) {
        if (Entity* e = ref.GetEvenIfDestroying()) {
            e->GetNode()->SetLocalPosition({x, 0.f, 0.f});
            if (n == 2) e->SetHPTextScale(1.0f);
            else if (n == 3) e->SetHPTextScale(0.9f);
        }
        // Advances for an empty entry too, so the others keep their places.
        x += d;
    }
}

// The survivors are not laid out again, so they stay where they stand.
void Floor::OnEntityDie(Entity* entity) {
    auto it = std::find_if(enemies.begin(), enemies.end(),
                           [entity](const Ref<Entity>& r) { return r.GetEvenIfDestroying() == entity; });
    if (it != enemies.end()) enemies.erase(it);
    if (enemies.empty() && onCompleteFloor) {
        auto handler = onCompleteFloor;
        handler(this);
    }
}

// Takes an occupant out without reporting the floor complete, even if it was the last.
void Floor::RemoveEnemyFromList(Entity* entity) {
    auto it = std::find_if(enemies.begin(), enemies.end(),
                           [entity](const Ref<Entity>& r) { return r.GetEvenIfDestroying() == entity; });
    if (it != enemies.end()) enemies.erase(it);
}

void Floor::AddPlayer(Entity* hero, bool withPosition) {
    if (!hero) return;
    player = hero;
    if (withPosition) {
        if (engine::Node* point = playerPosition.Get()) {
            hero->GetNode()->SetParent(point, true);
            // Beside an NPC the hero keeps his offset from the point instead of standing right on
            // it.
            if (!HasNPC()) hero->GetNode()->SetLocalPosition({0.f, 0.f, 0.f});
        }
    }
    hero->SetFloor(this);
}

void Floor::Combat(const ExchangePlan& plan, Action callback) {
    Entity* first = FirstEnemy();
    Entity* hero = player.Get();
    if (!first || !hero) {
        if (callback) callback();
        return;
    }
    Ref<Entity> heroRef(hero), enemyRef(first);
    plan_ = plan;
    // The plan is the exchange's only: a later blow (a reaction) is not one of its.
    callback = [self = Ref<Floor>(this), callback = std::move(callback)] {
        // Cleared before the callback, which may start another exchange with a plan of its own.
        if (Floor* f = self.Get()) f->plan_ = {};
        if (callback) callback();
    };
    switch (plan.opening) {
        case ExchangePlan::Opening::DODGE:
            // The exchange ends at once, without waiting for the dodge to play out.
            first->Dodge();
            if (callback) callback();
            return;
        case ExchangePlan::Opening::OCCUPANT: {
            Ref<Floor> self(this);
            first->Attack(hero, [self, heroRef, enemyRef, callback] {
                Floor* f = self.Get();
                Entity* h = heroRef.Get();
                // A hero killed by the first strike does not strike: its death animation must end.
                if (!f || !h || !h->IsAlive) {
                    if (callback) callback();
                    return;
                }
                f->HeroStrike(heroRef, enemyRef, callback);
            }, true);
            return;
        }
        case ExchangePlan::Opening::HERO: break;
    }
    HeroStrike(heroRef, enemyRef, std::move(callback));
}

// Takes Refs because either side may be gone by the time a strike ends. The occupant hits back if
// it lives and OccupantAnswers agrees; the exchange then ends with its answer, otherwise with the
// hero's strike.
void Floor::HeroStrike(Ref<Entity> heroRef, Ref<Entity> enemyRef, Action callback) {
    Entity* hero = heroRef.Get();
    Entity* enemy = enemyRef.Get();
    if (!hero || !enemy) {
        if (callback) callback();
        return;
    }
    hero->Attack(enemy, [self = Ref<Floor>(this), heroRef, enemyRef, callback] {
        Entity* e = enemyRef.Get();
        Entity* h = heroRef.Get();
        Floor* f = self.Get();
        if (e && e->IsAlive && h && f && f->OccupantAnswers()) e->Attack(h, callback, true);
        else if (callback) callback();
    }, true);
}

// Hands out blows strictly in order. If the next one falls on the other side it stays queued: with
// a hero's blow ahead of an occupant's, TakeBlow(true) returns nothing until the first is taken.
std::optional<ExchangePlan::Blow> Floor::TakeBlow(bool onHero) {
    if (!plan_.resolved || plan_.blows.empty() || plan_.blows.front().onHero != onHero) return std::nullopt;
    ExchangePlan::Blow blow = plan_.blows.front();
    plan_.blows.pop_front();
    return blow;
}

// Gives the neighbours on either side, so the leftmost of three yields just the middle one. An
// entity no longer listed, such as one already dead, yields the first occupant instead.
std::vector<Entity*> Floor::GetNearEntity(Entity* entity) const {
    std::vector<Entity*> out;
    int i = IndexOf(entity);
    if (i < 0) {
        if (Entity* f = FirstEnemy()) out.push_back(f);
        return out;
    }
    if (i > 0)
        if (auto* e = enemies[size_t(i - 1)].Get()) out.push_back(e);
    if (size_t(i + 1) < enemies.size())
        if (auto* e = enemies[size_t(i + 1)].Get()) out.push_back(e);
    return out;
}

bool Floor::IsLockShowing() const {
    engine::Node* lock = lockSprite.Get();
    return lock && lock->ActiveSelf();
}

void Floor::OnAddedToTower() {
    Tower* tower = parentTower.Get();
    if (!tower || tower->faction == Faction::PLAYER) return;
    // With a threshold of 3, indices 0 to 2 are open and 3 upward show the lock.
    if (engine::Node* lock = lockSprite.Get()) lock->SetActive(CurrentIndexInTower() >= lockWhenHigherFloor);
    for (Entity* e : Enemies()) e->OnAddedToFloor();
}

void Floor::OnRemoveFloor() {
    Tower* tower = parentTower.Get();
    if (!tower || tower->faction == Faction::PLAYER) return;
    // Can hide the lock but not show it. IsLockShowing has also established that lockSprite
    // exists.
    if (CurrentIndexInTower() < lockWhenHigherFloor && IsLockShowing()) lockSprite.Get()->SetActive(false);
    for (Entity* e : Enemies()) e->OnRemoveFloor();
}

void Floor::AddNPC(engine::Component* n) { npc = n; }

bool Floor::HasNPC() const { return npc.Get() != nullptr; }

// Empties the list directly, so onCompleteFloor is not called from here.
void Floor::ClearAllEnemy() {
    if (engine::Node* holder = enemyHolder.Get()) Utils::DestroyAllChildImmediate(holder);
    enemies.clear();
}

void Floor::ShowTutorialHand(bool show) {
    if (auto* h = handTutorial.Get()) h->SetActive(show);
}

void Floor::ShowFocus(bool show) {
    if (auto* f = focusHighlight.Get()) f->SetActive(show);
}

void Floor::ShowTutorialHandWithDuration(float duration) {
    ShowTutorialHand(true);
    // Drops the earlier hide, so a new call gets its full time: 3 seconds asked at 0 and again at
    // 2 hide the hand at 5.
    handTween.Kill();
    Ref<Floor> self(this);
    handTween = engine::Tween::DelayedCall(duration, [self] {
        if (auto* f = self.Get()) f->ShowTutorialHand(false);
    });
}

void Floor::OnTap() {
    if (onMouseUp) {
        // Copied because the handler may replace onMouseUp while it runs.
        auto handler = onMouseUp;
        handler(this);
    }
}

void Floor::OnDestroy() {
    handTween.Kill();
    if (GetNode()) engine::Tween::KillTarget(GetNode(), false);
}
