/*
 * Plays the battle's rules on a plain State, without a scene, so that a solver can try taps and a
 * scene can replay them. Build turns level data into towers, Moves lists the taps, and Play
 * resolves one tap through a Turn: the exchange, its after-effects, the return home and then the
 * enemies' reactions. With a Timeline, the same code also records timed events; without one, Emit
 * returns at once and the outcome is the same. Geometry and timings are shared by the whole
 * process, and Key and Hash identify a state by its bytes.
 */
#include "solver/BattleModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace solver {

namespace {

int32_t Sat(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
// Sums in 64 bits and clamps, so a strength stops at 2147483647 instead of wrapping round. Callers
// widen to int64_t before negating, because negating the smallest int32_t would overflow.
int32_t Add(int32_t a, int64_t b) { return Sat(int64_t(a) + b); }

Geometry& CurrentGeometry() {
    static Geometry geometry;
    return geometry;
}
Timings& CurrentTimings() {
    static Timings timings;
    return timings;
}
constexpr float kFrame = 1.f / 60.f;

// Works by exclusion: a Kind added later counts as an enemy unless it is listed here.
bool IsEnemyRole(Kind k) { return k != Kind::BONUS && k != Kind::SPELL && k != Kind::PET; }
bool IsRanged(Kind k) {
    return k == Kind::SHOOTER || k == Kind::BONE_ARCHER || k == Kind::DUAL_DRAGON || k == Kind::VAMPIRE || k == Kind::BEE;
}
bool IsBoss(Kind k) { return k == Kind::NINE_TAIL || k == Kind::LICH_KING || k == Kind::BUTTERFLY || k == Kind::SPIDER; }
// Being ranged does not settle this: VAMPIRE and BEE count as ranged, yet they strike back in an
// exchange.
bool StrikesBack(Kind k) {
    return !(k == Kind::SHOOTER || k == Kind::BONE_ARCHER || k == Kind::DUAL_DRAGON || k == Kind::PRIEST ||
             k == Kind::BOMBER || !IsEnemyRole(k));
}
int BossLevel(int32_t origin) { return origin >= 2000 ? 2 : origin >= 500 ? 1 : 0; }

void Layout(FloorState& floor) {
    const size_t n = floor.units.size();
    if (n == 0) return;
    // Centres the units on x = 0. With a distance of 2, three units stand at -2, 0 and 2, and four
    // at -3, -1, 1 and 3; a pair is spread wider, at -1.15 and 1.15. These positions feed the
    // flight times in Reactions. LeaveFloor does not call this, so survivors keep their places.
    const float e = CurrentGeometry().enemyDistance;
    float d = n == 2 ? e * 1.15f : e;
    float x = (n % 2 == 0 ? d / 2.f : 0.f) - d * float(n / 2);
    for (auto& u : floor.units) {
        u.x = x;
        x += d;
    }
}

Unit MakeUnit(State& s, EntityType type, int32_t strength, const std::string& extend) {
    Unit u;
    u.type = type;
    u.kind = KindOf(type);
    u.strength = u.origin = strength;
    // Ids follow the order of creation and are part of the state's key, so creating units in
    // another order gives other keys.
    u.id = s.nextId++;
    if (u.kind == Kind::GOBLIN) {
        if (auto plus = extend.find('+'); plus != std::string::npos) {
            auto heir = EntityTypeFromName(std::string_view(extend).substr(0, plus));
            std::string_view number = std::string_view(extend).substr(plus + 1);
            int value = 0;
            auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
            // The whole text after the plus sign must be a number: where the name is known,
            // "ARCHER+30" gives an heir of strength 30, while "ARCHER+30x" leaves heirOk false and
            // the goblin dies like a plain enemy.
            if (heir && *heir != EntityType::NONE && ec == std::errc() && ptr == number.data() + number.size()) {
                u.heirOk = true;
                u.heirType = *heir;
                u.heirStrength = value;
            }
        }
    }
    return u;
}

struct Where {
    // A position holds only until a floor's list changes. Code that may remove or insert units
    // keeps the id instead and calls Find again afterwards.
    int tower = -1, floor = -1, index = -1;
    explicit operator bool() const { return tower >= 0; }
};

// One tap's bookkeeping while it resolves.
struct Turn {
    Turn(State& state, Timeline* timeline) : s(state), tl(timeline) {}
    State& s;
    Timeline* tl;
    const Timings& tm = CurrentTimings();
    double now = 0;  // the scene's time of the step being resolved
    // The reward waits here until ApplyGain, so blows later in the same exchange still meet the
    // hero's old strength.
    int32_t gain = 0;
    int32_t armorGain = 0;
    bool petAdopted = false;
    bool wait = false;
    uint16_t striker = kHeroId;  // who deals the blows being resolved
    struct Legacy {
        // Names a floor, not a unit: whoever stands first there when Settle runs inherits the
        // amount.
        int tower, floor;
        int32_t amount;
        double at;  // the fall's time
    };
    std::vector<Legacy> legacies;
    std::vector<uint16_t> rises;
    struct Absorb {
        uint16_t fox;
        int32_t amount;
        double at;
    };
    std::vector<Absorb> absorbs;

    // --- the timeline ----------------------------------------------------------------------------
    const Unit* Peek(uint16_t id) const {
        for (const auto& tower : s.towers)
            for (const auto& floor : tower.floors)
                for (const auto& u : floor.units)
                    if (u.id == id) return &u;
        return nullptr;
    }
    int32_t Shows(uint16_t target) const {
        if (target == kHeroId) return s.hero;
        if (target == kPetId) return s.pet;
        const Unit* u = Peek(target);
        return u ? u->strength : 0;
    }
    void Emit(double time, Beat beat, uint16_t actor, uint16_t target, int32_t amount = 0, int tower = -1, int floor = -1) {
        if (!tl) return;
        TurnEvent e;
        e.time = time;
        e.beat = beat;
        e.actor = actor;
        e.target = target;
        e.tower = tower;
        e.floor = floor;
        e.amount = amount;
        // Read from the state at the moment of the call, so the order matters: a blow is emitted
        // after its damage to show the strength that remains, and a death before the unit is
        // removed, since a target no longer found shows 0.
        e.shows = Shows(target);
        if (target != kHeroId && target != kPetId)
            if (const Unit* u = Peek(target)) e.shield = u->shield;
        e.armor = s.armor;
        e.pet = s.hasPet ? s.pet : -1;
        tl->events.push_back(e);
    }

    Unit* At(const Where& w) { return &s.towers[size_t(w.tower)].floors[size_t(w.floor)].units[size_t(w.index)]; }

    Where Find(uint16_t id) const {
        for (size_t t = 0; t < s.towers.size(); ++t)
            for (size_t f = 0; f < s.towers[t].floors.size(); ++f) {
                const auto& units = s.towers[t].floors[f].units;
                for (size_t i = 0; i < units.size(); ++i)
                    if (units[i].id == id) return {int(t), int(f), int(i)};
            }
        return {};
    }

    // --- the hero's side ------------------------------------------------------------------------
    void HeroBlow(int32_t attacker) {
        // Armor takes the whole blow, with nothing passed on to the hero: armor 5 hit by 8 becomes
        // -3, which the next blow treats as no armor.
        if (s.armor > 0) {
            s.armor = Add(s.armor, -int64_t(attacker));
            return;
        }
        // An equal blow kills: a hero of 10 survives a 9 with 1 left, but falls to a 10. His
        // strength is then left as it was, whereas HeroDamage subtracts first and may leave it at
        // zero or below.
        if (attacker < s.hero) s.hero = Add(s.hero, -int64_t(attacker));
        else s.alive = false;
    }
    void HeroDamage(int32_t amount) {
        if (s.armor <= 0) {
            s.hero = Add(s.hero, -int64_t(amount));
            if (s.hero <= 0) s.alive = false;
            return;
        }
        s.armor = Add(s.armor, -int64_t(amount));
    }
    // A blow on the hero, on the timeline; his fall is a death.
    void HeroStruck(double time, Beat beat, uint16_t actor, int32_t amount, bool struck) {
        const bool wasAlive = s.alive;
        if (struck) HeroBlow(amount);
        else HeroDamage(amount);
        Emit(time, beat, actor, kHeroId, amount);
        if (wasAlive && !s.alive) Emit(time, Beat::DEATH, actor, kHeroId);
    }
    // Returns whether a gain was paid.
    bool ApplyGain() {
        if (armorGain != 0) {
            // Armor is replaced by the new value, not added to.
            s.armor = armorGain;
            Emit(now, Beat::GAIN_PAID, kHeroId, kHeroId, armorGain);
            armorGain = 0;
            return true;
        }
        if (gain != 0) {
            s.hero = Add(s.hero, gain);
            // The pet follows the hero at a tenth of his strength, rounded down: a hero of 57 has
            // a pet of 5. The product is taken in 64 bits because ten times a large strength would
            // not fit in 32.
            if (s.hasPet) s.pet = int32_t((int64_t(10) * s.hero) / 100);
            Emit(now, Beat::GAIN_PAID, kHeroId, kHeroId, gain);
            gain = 0;
            return true;
        }
        return false;
    }

    // --- deaths ------------------------------------------------------------------------------------
    void CompleteTower(int t) {
        // Only the front tower moves the battle on; emptying floors at home ends here. With three
        // towers and the front at 1, clearing it makes tower 1 the hero's and tower 2 the front;
        // clearing tower 2 wins.
        if (t != s.front) return;
        if (size_t(s.front) + 1 >= s.towers.size()) {
            s.won = true;
            return;
        }
        s.mine = s.front;
        ++s.front;
    }

    // The floor forgets the dying occupant; its last one clears the floor.
    void LeaveFloor(int t, int f, uint16_t id) {
        auto& units = s.towers[size_t(t)].floors[size_t(f)].units;
        auto it = std::find_if(units.begin(), units.end(), [id](const Unit& u) { return u.id == id; });
        if (it != units.end()) units.erase(it);
        // A bone raised in the dying unit's place keeps the floor occupied, so the floor does not
        // count as cleared yet.
        if (!units.empty()) return;
        TowerState& tower = s.towers[size_t(t)];
        // Each floor counts once, when its last unit leaves. The total stays as built, although
        // Play later erases emptied floors.
        if (++tower.cleared >= tower.total) CompleteTower(t);
    }

    void Insert(int t, int f, int index, Unit u) {
        auto& floor = s.towers[size_t(t)].floors[size_t(f)];
        if (index < 0 || size_t(index) >= floor.units.size()) floor.units.push_back(u);
        else floor.units.insert(floor.units.begin() + index, u);
        Layout(floor);
    }

    // Every boss hears of every enemy death, wherever it stands.
    void AnnounceDeath(const Unit& dying, int t, int f) {
        const Unit* acting = nullptr;
        for (auto& tower : s.towers)
            for (auto& floor : tower.floors)
                for (auto& u : floor.units) {
                    if (u.kind == Kind::NINE_TAIL && !u.sleeping && u.id != dying.id) absorbs.push_back({u.id, dying.origin, now});
                    // The strongest awake lich acts, the lowest id winning a tie. The dying lich
                    // takes part in the choice: if it is the strongest, no bone rises, even when
                    // another lich still stands.
                    if (u.kind == Kind::LICH_KING && !u.sleeping && (u.alive || u.id == dying.id))
                        if (!acting || u.origin > acting->origin || (u.origin == acting->origin && u.id < acting->id)) acting = &u;
                }
        if (!acting || acting->id == dying.id) return;
        if (NameContains(dying.type, "BONE_ARCHER") || NameContains(dying.type, "BOMBER")) return;
        int level = BossLevel(acting->origin);
        // The id and level are taken before the floor changes, since erasing and inserting may
        // move the unit behind the pointer. A lich of origin 700 is level 1 and raises a bone of
        // 500.
        const uint16_t lich = acting->id;
        Unit bone = level == 0 ? MakeUnit(s, EntityType::LICH_KING_BONE_1, 100, "")
                               : MakeUnit(s, EntityType::LICH_KING_BONE_2, level == 1 ? 500 : 1500, "");
        auto& units = s.towers[size_t(t)].floors[size_t(f)].units;
        auto it = std::find_if(units.begin(), units.end(), [&](const Unit& u) { return u.id == dying.id; });
        // A dying occupant already off its floor (a goblin that left its heir) is followed by a
        // bone at the end of the floor.
        int index = -1;
        if (it != units.end()) {
            index = int(it - units.begin());
            units.erase(it);
        }
        Insert(t, f, index, bone);
        Emit(now, Beat::BONE_RAISED, lich, bone.id, bone.strength, t, f);
    }

    void EnemyDeath(int t, int f, uint16_t id) {
        Where w = Find(id);
        // A copy, because AnnounceDeath may replace the unit on its floor with a bone. The unit is
        // then looked up again before it is marked dead.
        Unit dying = w ? *At(w) : Unit{};
        if (!w) return;
        AnnounceDeath(dying, t, f);
        Where again = Find(id);
        if (again) At(again)->alive = false;
        LeaveFloor(t, f, id);
    }

    void Die(const Where& w) {
        Unit& u = *At(w);
        const int t = w.tower, f = w.floor;
        const uint16_t id = u.id;
        // An item is taken, not felled (ITEM_TAKEN is the hero's side of it).
        if (IsEnemyRole(u.kind)) Emit(now, Beat::DEATH, striker, id, 0, t, f);
        switch (u.kind) {
            case Kind::WEREWOLF:
                // The first fall keeps the werewolf on its floor, dead at strength 0, so the floor
                // is not cleared. Settle raises it again, and a second fall is final.
                if (!u.risen) {
                    u.strength = 0;
                    u.alive = false;
                    u.risen = true;
                    rises.push_back(id);
                    return;
                }
                EnemyDeath(t, f, id);
                return;
            case Kind::GOBLIN: {
                // The heir takes the goblin's own place, so the floor stays occupied and
                // LeaveFloor is not called. The goblin is copied before it is erased because its
                // death is still announced afterwards.
                if (u.heirOk) {
                    Unit heir = MakeUnit(s, u.heirType, u.heirStrength, "");
                    Unit dying = u;
                    dying.alive = false;
                    auto& units = s.towers[size_t(t)].floors[size_t(f)].units;
                    units.erase(units.begin() + w.index);
                    Insert(t, f, w.index, heir);
                    Emit(now, Beat::HEIR, id, heir.id, heir.strength, t, f);
                    AnnounceDeath(dying, t, f);
                    return;
                }
                EnemyDeath(t, f, id);
                return;
            }
            // Bones and items leave without an announcement, so a bone's fall neither feeds a
            // nine-tail nor raises another bone.
            case Kind::BONE:
            case Kind::BONUS:
            case Kind::SPELL:
            case Kind::PET:
                u.alive = false;
                LeaveFloor(t, f, id);
                return;
            case Kind::BONE_ARCHER: {
                // Read before EnemyDeath, which removes the unit this refers to.
                int32_t amount = u.origin;
                EnemyDeath(t, f, id);
                legacies.push_back({t, f, amount, now});
                return;
            }
            default: EnemyDeath(t, f, id); return;
        }
    }

    void Explode(const Where& w, bool blast) {
        Unit& u = *At(w);
        if (!u.alive) return;
        int32_t power = u.strength;
        const uint16_t id = u.id;
        // A bomber goes without AnnounceDeath, so bosses gain nothing from it. The floor is left
        // before the blast, which means one explosion can both take the last tower and kill the
        // hero; Play settles which counts.
        u.alive = false;
        Emit(now, Beat::DEATH, striker, id, 0, w.tower, w.floor);
        LeaveFloor(w.tower, w.floor, id);
        if (blast) HeroStruck(now, Beat::BLAST, id, power, true);
        else Emit(now, Beat::BLAST, id, kHeroId, 0);
    }

    // A blow by amount: arrows, stars, the pet's fire.
    void Hit(const Where& w, int32_t amount, bool fromSpell) {
        Unit& u = *At(w);
        if (u.kind == Kind::BOMBER) {
            Explode(w, !fromSpell);
            return;
        }
        // Damage by amount stays on the enemy between turns, and an equal amount kills: 10 against
        // 10 leaves 0.
        u.strength = Add(u.strength, -int64_t(amount));
        Emit(now, Beat::BLOW, striker, u.id, amount, w.tower, w.floor);
        if (u.strength <= 0) Die(w);
    }

    // The hero's strike on an enemy.
    void StruckByHero(const Where& w) {
        Unit& u = *At(w);
        striker = kHeroId;
        // The strike only wears down the shield, and any excess is lost: a hero of 30 against a
        // shield of 20 leaves it at -10 and the enemy unhurt. That enemy then strikes back; the
        // next strike reaches it.
        if (u.kind == Kind::SHIELD && u.shield > 0) {
            u.shield = Add(u.shield, -int64_t(s.hero));
            Emit(now, Beat::BLOW, kHeroId, u.id, s.hero, w.tower, w.floor);
            return;
        }
        // Ranged enemies, and every enemy while the hero wears armor, lose strength by amount.
        // Otherwise the strike is all or nothing: a hero of 10 kills a 9, but leaves a 10 unhurt
        // to strike back.
        if (IsRanged(u.kind) || s.armor > 0) {
            Hit(w, s.hero, false);
            return;
        }
        Emit(now, Beat::BLOW, kHeroId, u.id, s.hero, w.tower, w.floor);
        if (u.strength < s.hero) Die(w);
    }

    // The enemy's blows in an exchange, each a strike after the one before.
    void StrikeBack(const Unit& u) {
        if (!StrikesBack(u.kind)) return;
        const uint16_t id = u.id;
        const int32_t power = u.strength;
        now += tm.strike;
        HeroStruck(now, Beat::BLOW, id, power, true);
        // The second blow falls only if the hero survived the first, and it meets what the first
        // one left of him.
        if (u.kind == Kind::DUAL_SWORD && s.alive) {
            now += tm.strike;
            HeroStruck(now, Beat::BLOW, id, power, true);
        }
    }

    void Star(int32_t power) {
        const int t = s.front;
        // With no tower left to strike, the spell still pays its own power.
        if (size_t(t) >= s.towers.size()) {
            gain = power;
            return;
        }
        std::vector<int> targets;
        auto& floors = s.towers[size_t(t)].floors;
        for (size_t f = 0; f < floors.size(); ++f)
            for (auto& u : floors[f].units)
                if (IsEnemyRole(u.kind) && u.alive) {
                    targets.push_back(int(f));
                    break;
                }
        int32_t total = power;
        now += tm.starFall;
        for (int f : targets) {
            // Ids are gathered before the first hit because deaths change the list. An heir or
            // bone that appears during the strike is not on the list and is not hit.
            std::vector<uint16_t> struck;
            for (auto& u : s.towers[size_t(t)].floors[size_t(f)].units)
                if (IsEnemyRole(u.kind)) struck.push_back(u.id);
            for (uint16_t id : struck) {
                Where w = Find(id);
                if (!w) continue;
                bool bomber = At(w)->kind == Kind::BOMBER;
                // Read before the hit, since the unit may be gone after it. A star of 20 on
                // enemies of 15 and 30 kills the first, leaves the second at 10 and pays 20 + 15 =
                // 35.
                int32_t worth = At(w)->origin;
                Hit(w, power, true);
                // A bomber reports after the strike has been summed: it adds nothing.
                if (bomber) continue;
                Where after = Find(id);
                if (!after || !At(after)->alive) total = Add(total, worth);
            }
        }
        gain = total;
    }

    void HeroAttack(const Where& w) {
        Unit& u = *At(w);
        const uint16_t id = u.id;
        switch (u.kind) {
            case Kind::SPELL: {
                // The values of items are read before Die, which removes the unit that u refers
                // to.
                int32_t power = u.origin;
                gain = 0;
                Emit(now, Beat::ITEM_TAKEN, kHeroId, id, power, w.tower, w.floor);
                Die(w);
                striker = id;
                Star(power);
                striker = kHeroId;
                return;
            }
            case Kind::PET:
                gain = 0;
                Emit(now, Beat::ITEM_TAKEN, kHeroId, id, u.strength, w.tower, w.floor);
                Die(w);
                petAdopted = true;
                return;
            case Kind::BONUS: {
                int32_t value = u.strength;
                bool armor = NameContains(u.type, "ARMOR");
                Emit(now, Beat::ITEM_TAKEN, kHeroId, id, value, w.tower, w.floor);
                Die(w);
                if (armor) armorGain = value;
                else gain = value;
                return;
            }
            default: break;
        }
        // The pet strikes first, by amount. If it kills, the hero is paid without striking or
        // being struck; if not, its damage stays and he goes on against the weakened enemy.
        if (s.hasPet) {
            int32_t worth = u.origin;
            now += tm.strike;
            striker = kPetId;
            Hit(w, s.pet, false);
            striker = kHeroId;
            Where after = Find(id);
            if (!after || !At(after)->alive) {
                gain = worth;
                now += tm.gain;
                return;
            }
        }
        Where where = Find(id);
        if (!where) return;
        Unit& target = *At(where);
        // The hero's own strike sets the bomber off against him and pays nothing, unlike a kill by
        // the pet, which pays the bomber's origin.
        if (target.kind == Kind::BOMBER) {
            Explode(where, true);
            gain = 0;
            return;
        }
        int32_t worth = target.origin;
        // The blood is paid on top of the origin, which drinking has raised already: a vampire of
        // 10 that drank once has origin 20 and blood 10, and pays 30.
        int32_t blood = target.kind == Kind::VAMPIRE ? target.blood : 0;
        now += tm.strike;
        StruckByHero(where);
        Where after = Find(id);
        // A shielded or stronger enemy is still here and answers. A unit no longer found, or a
        // fallen werewolf waiting to rise, counts as killed.
        if (after && At(after)->alive) {
            StrikeBack(*At(after));
            return;
        }
        // Killed (possibly already replaced on its floor).
        s.stung.erase(std::remove(s.stung.begin(), s.stung.end(), id), s.stung.end());
        gain = Add(worth, blood);
        now += tm.gain;
    }

    void Exchange(int t, int f) {
        auto& units = s.towers[size_t(t)].floors[size_t(f)].units;
        // A tap on an empty floor fights nobody, but Play carries on with the rest of the turn.
        if (units.empty()) return;
        Unit& first = units.front();
        // Without armor, a dual sword of 30 strikes first against a hero of 59: he drops to 29 and
        // the second blow kills him. A hero of 60 strikes first and fells it. A spider strikes
        // first whatever the hero's strength.
        if ((first.kind == Kind::DUAL_SWORD && int64_t(s.hero) < 2 * int64_t(first.strength)) || first.kind == Kind::SPIDER) {
            StrikeBack(first);
            if (!s.alive) return;
        } else if (first.kind == Kind::BUTTERFLY && !first.dodged) {
            // The dodge works once per butterfly and ends the exchange, with no blow either way.
            first.dodged = true;
            Emit(now, Beat::DODGE, first.id, kHeroId, 0, t, f);
            return;
        }
        HeroAttack({t, f, 0});
    }

    // --- after the exchange ------------------------------------------------------------------------
    void Settle() {
        for (uint16_t id : rises)
            if (Where w = Find(id)) {
                Unit& u = *At(w);
                // Strength was set to 0 at the fall, so an origin of 30 rises as 300. Raising the
                // origin as well makes the second kill pay 300.
                u.strength = Add(u.strength, int64_t(u.origin) * 10);
                u.origin = u.strength;
                u.alive = true;
                Emit(now, Beat::RISE, id, id, u.strength, w.tower, w.floor);
            }
        for (const auto& l : legacies) {
            auto& floors = s.towers[size_t(l.tower)].floors;
            // Floor numbers still hold here because Play erases an emptied floor only after
            // Settle. On an empty floor the legacy is lost.
            if (size_t(l.floor) >= floors.size() || floors[size_t(l.floor)].units.empty()) continue;
            Unit& heir = floors[size_t(l.floor)].units.front();
            if (!IsEnemyRole(heir.kind)) continue;
            heir.strength = Add(heir.strength, l.amount);
            heir.origin = heir.strength;
            Emit(l.at + tm.legacy, Beat::LEGACY, kHeroId, heir.id, l.amount, l.tower, l.floor);
        }
        for (const auto& a : absorbs)
            if (Where w = Find(a.fox); w && At(w)->alive) {
                Unit& fox = *At(w);
                fox.strength = Add(fox.strength, a.amount);
                fox.origin = fox.strength;
                Emit(a.at + tm.absorb, Beat::ABSORPTION, a.fox, a.fox, a.amount, w.tower, w.floor);
            }
    }

    void RecheckSleep(int t) {
        auto& floors = s.towers[size_t(t)].floors;
        // Once a lower floor is erased, the units above stand one floor lower. Those that drop
        // below kSleepFloor wake, and as this runs before Reactions, they can shoot in the same
        // turn.
        for (size_t f = 0; f < floors.size(); ++f)
            for (auto& u : floors[f].units)
                if (IsRanged(u.kind) || IsBoss(u.kind)) u.sleeping = int(f) >= BattleModel::kSleepFloor;
    }

    static int LandingFloor(const TowerState& tower) {
        const int n = int(tower.floors.size());
        const int middle = n / 2;
        if (n == 0) return 0;
        // Prefers the middle, then the lowest empty floor, then the middle again even if occupied:
        // of five floors, floor 2 is tried first.
        if (tower.floors[size_t(middle)].units.empty()) return middle;
        for (int i = 0; i < n; ++i)
            if (tower.floors[size_t(i)].units.empty()) return i;
        return middle;
    }

    void Poison() {
        const Unit* strongest = nullptr;
        for (uint16_t id : s.stung)
            if (Where w = Find(id)) {
                const Unit& bee = *At(w);
                // Only the strongest living bee that has stung him ticks, however many have: bees
                // of 57 and 40 cost him 57 / 10 = 5. Armor takes the loss if he wears any.
                if (bee.alive && bee.strength > -1 && (!strongest || bee.strength > strongest->strength)) strongest = &bee;
            }
        if (strongest) HeroStruck(now, Beat::POISON_TICK, strongest->id, strongest->strength / 10, false);
    }

    struct Event {
        double time;
        int order;
        enum Type { FIRE, SHOT, HEAD, BLOOD, BITE, STING, BUFF } type;
        uint16_t id;
        // Fixed when the reactions start for SHOT, BITE and BUFF, so a priest's buff landing
        // earlier does not strengthen an arrow. HEAD, STING and BLOOD read the unit's strength
        // when they resolve, and do include it.
        int32_t amount;
    };

    static double Flight(float dx, float dy) {
        float dist = std::sqrt(dx * dx + dy * dy);
        // Rounds the flight up to whole frames of a sixtieth of a second. At a speed of 30, a shot
        // covers 0.5 per frame: a distance of 2 takes 4 frames, 2.1 takes 5. The small subtraction
        // keeps float error from adding a frame to an exact multiple.
        return std::ceil(dist / (CurrentGeometry().shotSpeed * kFrame) - 1e-4f) / 60.0;
    }

    // The reactions start together at `now`.
    void Reactions(int heroFloor) {
        const Geometry& g = CurrentGeometry();
        const double start = now;
        const int t = s.front;
        if (size_t(t) >= s.towers.size()) return;
        std::vector<Event> events;
        int order = 0;
        auto& floors = s.towers[size_t(t)].floors;
        // The captive's floor exists only in the first tower, so the shift does not apply once the
        // hero has moved on.
        const float heroX = g.heroX + (s.mine == 0 && heroFloor == s.captive ? g.captiveShift : 0.f);
        for (size_t f = 0; f < floors.size(); ++f)
            for (auto& u : floors[f].units) {
                if (!IsEnemyRole(u.kind)) continue;
                // Counted from the lowest floor up and from left to right, to decide between
                // events at the same time.
                ++order;
                float dx = g.towerDistance + g.holderX + u.x - heroX;
                float dy = float(int(f) - heroFloor) * g.storey + g.holderY - g.heroY - g.shotRaise;
                if (u.sleeping && IsRanged(u.kind)) continue;
                switch (u.kind) {
                    case Kind::SHOOTER:
                    case Kind::BONE_ARCHER:
                        events.push_back({tm.shotDelay, order, Event::FIRE, u.id, 0});
                        events.push_back({tm.shotDelay + Flight(dx + g.launcherX, dy + g.launcherY), order, Event::SHOT, u.id, u.strength});
                        break;
                    case Kind::DUAL_DRAGON:
                        events.push_back({tm.shotDelay, order, Event::FIRE, u.id, 0});
                        events.push_back({tm.secondHeadStart + tm.shotDelay, order, Event::FIRE, u.id, 0});
                        events.push_back({tm.shotDelay + Flight(dx + g.launcherX, dy + g.launcherY), order, Event::HEAD, u.id, 0});
                        events.push_back({tm.secondHeadStart + tm.shotDelay + Flight(dx + g.secondHeadX, dy + g.secondHeadY), order,
                                          Event::HEAD, u.id, 0});
                        break;
                    case Kind::VAMPIRE:
                        events.push_back({tm.vampireBlood, order, Event::BLOOD, u.id, 0});
                        events.push_back({tm.visitBlow, order, Event::BITE, u.id, u.strength});
                        wait = true;
                        break;
                    case Kind::BEE:
                        events.push_back({tm.sting, order, Event::STING, u.id, 0});
                        wait = true;
                        break;
                    case Kind::PRIEST: events.push_back({tm.priestBuff, order, Event::BUFF, u.id, u.strength}); break;
                    default: break;
                }
            }
        // A stable sort, so events of one unit at the same time also keep the order they were
        // added in.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.time != b.time ? a.time < b.time : a.order < b.order;
        });
        // The loop runs on after the hero falls; HeroStruck records his death only once.
        for (const Event& e : events) {
            Where w = Find(e.id);
            const double at = start + e.time;
            switch (e.type) {
                case Event::FIRE:
                    if (w) Emit(at, Beat::SHOT_FIRED, e.id, kHeroId, 0, w.tower, w.floor);
                    break;
                case Event::SHOT: HeroStruck(at, Beat::SHOT_LANDED, e.id, e.amount, false); break;
                case Event::BITE: HeroStruck(at, Beat::BITE, e.id, e.amount, false); break;
                case Event::HEAD:
                    if (w) HeroStruck(at, Beat::SHOT_LANDED, e.id, At(w)->strength, false);
                    break;
                case Event::BLOOD:
                    if (w) {
                        Unit& v = *At(w);
                        // Drinking doubles the vampire: 10 becomes 20, with blood 10 and origin
                        // 20. The bite keeps the strength from before it drank.
                        int32_t blood = v.strength;
                        v.blood = Add(v.blood, blood);
                        v.strength = Add(v.strength, blood);
                        v.origin = v.strength;
                        Emit(at, Beat::BLOOD, e.id, e.id, blood, w.tower, w.floor);
                    }
                    break;
                case Event::STING:
                    if (w) {
                        // Each bee is listed once, though it hurts him at every sting. Poison
                        // reads this list in later turns, and HeroAttack takes a bee off it when
                        // the hero kills it.
                        if (std::find(s.stung.begin(), s.stung.end(), e.id) == s.stung.end()) s.stung.push_back(e.id);
                        HeroStruck(at, Beat::STING, e.id, At(w)->strength, false);
                    }
                    break;
                case Event::BUFF: {
                    if (!w) break;
                    auto& units = s.towers[size_t(w.tower)].floors[size_t(w.floor)].units;
                    // Reaches only the direct neighbours on the priest's own floor. The buff stays
                    // and raises the origin too, so a buffed enemy pays more when killed.
                    for (int k : {w.index - 1, w.index + 1}) {
                        if (k < 0 || size_t(k) >= units.size()) continue;
                        Unit& near = units[size_t(k)];
                        if (!IsEnemyRole(near.kind)) continue;
                        near.strength = Add(near.strength, e.amount);
                        near.origin = near.strength;
                        Emit(at, Beat::BUFF, e.id, near.id, e.amount, w.tower, w.floor);
                    }
                    break;
                }
            }
        }
    }
};

}  // namespace

Kind KindOf(EntityType type) {
    switch (type) {
        case EntityType::ENEMY_SHIELD_1:
        case EntityType::ENEMY_SHIELD_2:
        case EntityType::ENEMY_SHIELD_3: return Kind::SHIELD;
        case EntityType::DUAL_SWORD_1: return Kind::DUAL_SWORD;
        case EntityType::GOBLIN_1: return Kind::GOBLIN;
        case EntityType::WERE_WOLF_1: return Kind::WEREWOLF;
        case EntityType::ARCHER:
        case EntityType::WIZARD:
        case EntityType::DRAGON: return Kind::SHOOTER;
        case EntityType::BONE_ARCHER_1:
        case EntityType::BONE_ARCHER_2:
        case EntityType::BONE_ARCHER_3: return Kind::BONE_ARCHER;
        case EntityType::DUAL_DRAGON_1: return Kind::DUAL_DRAGON;
        case EntityType::VAMPIRE_1:
        case EntityType::VAMPIRE_2:
        case EntityType::VAMPIRE_3: return Kind::VAMPIRE;
        case EntityType::PRIEST_1: return Kind::PRIEST;
        case EntityType::BOMBER_1:
        case EntityType::BOMBER_2:
        case EntityType::BOMBER_3: return Kind::BOMBER;
        case EntityType::NINE_TAIL: return Kind::NINE_TAIL;
        case EntityType::LICH_KING: return Kind::LICH_KING;
        case EntityType::LICH_KING_BONE_1:
        case EntityType::LICH_KING_BONE_2:
        case EntityType::LICH_KING_BONE_3: return Kind::BONE;
        case EntityType::BUTTERFLY: return Kind::BUTTERFLY;
        case EntityType::SPIDER: return Kind::SPIDER;
        case EntityType::BEE: return Kind::BEE;
        default: break;
    }
    // Types not named above are sorted by their faction; whatever is left is PLAIN, a simple enemy
    // that strikes back.
    switch (FactionAtCreation(type)) {
        case Faction::BONUS: return Kind::BONUS;
        case Faction::PET: return Kind::PET;
        case Faction::SPELL: return Kind::SPELL;
        default: return Kind::PLAIN;
    }
}

// Set before building states: Layout writes positions into the units, so a later change of
// enemyDistance does not move those already placed.
void BattleModel::SetGeometry(const Geometry& g) { CurrentGeometry() = g; }
void BattleModel::SetTimings(const Timings& t) { CurrentTimings() = t; }

// A tap on the hero's floor 2 gives "p2", one on the enemy's floor 0 gives "e0".
std::string Tap::Token() const { return (mine ? "p" : "e") + std::to_string(floor); }

State BattleModel::Build(const LevelData& level, bool captive) {
    State s;
    const MyTowerData& my = level.myTowerData;
    s.hero = my.strength;
    TowerState mine;
    mine.floors.resize(size_t(std::max(0, my.floorCount)));
    mine.total = int(mine.floors.size());
    if (my.HasBonus)
        for (const auto& item : my.bonusData) {
            // Items placed on a floor the tower does not have are left out.
            if (item.floorIndex < 0 || size_t(item.floorIndex) >= mine.floors.size()) continue;
            mine.floors[size_t(item.floorIndex)].units.push_back(MakeUnit(s, item.bonusData.type, item.bonusData.strength, ""));
        }
    if (captive && mine.floors.size() > 1) s.captive = 1;
    // The hero's tower must go in first: index 0 stands for it wherever the captive's floor is
    // checked.
    s.towers.push_back(std::move(mine));
    for (const auto& towerData : level.enemyTowerDatas) {
        TowerState tower;
        tower.floors.resize(towerData.floorDatas.size());
        tower.total = int(tower.floors.size());
        // The records list the top floor first.
        for (size_t k = 0; k < towerData.floorDatas.size(); ++k) {
            // Reversed so that index 0 is the bottom: of three records, the first becomes floor 2
            // and the last floor 0.
            FloorState& floor = tower.floors[towerData.floorDatas.size() - 1 - k];
            for (const auto& e : towerData.floorDatas[k].enemyDatas) floor.units.push_back(MakeUnit(s, e.type, e.strength, e.extendData));
            Layout(floor);
        }
        for (size_t f = 0; f < tower.floors.size(); ++f)
            for (auto& u : tower.floors[f].units) {
                if (u.kind == Kind::SHIELD) u.shield = u.strength;
                if (IsRanged(u.kind) || IsBoss(u.kind)) u.sleeping = int(f) >= kSleepFloor;
            }
        s.towers.push_back(std::move(tower));
    }
    return s;
}

std::vector<Tap> BattleModel::Moves(const State& s) {
    std::vector<Tap> moves;
    Moves(s, moves);
    return moves;
}

void BattleModel::Moves(const State& s, std::vector<Tap>& moves) {
    // Clears and refills the caller's vector, so a search can reuse its memory from state to
    // state.
    moves.clear();
    if (IsOver(s)) return;
    const auto& mine = s.towers[size_t(s.mine)].floors;
    for (size_t f = 0; f < mine.size(); ++f)
        if (!mine[f].units.empty()) moves.push_back({true, int(f)});
    if (size_t(s.front) < s.towers.size()) {
        const auto& floors = s.towers[size_t(s.front)].floors;
        // Floors at home are offered only when something stands on them, those of the enemy by
        // height alone.
        for (size_t f = 0; f < floors.size() && int(f) < kLockFloor; ++f) moves.push_back({false, int(f)});
    }
}

TurnResult BattleModel::Play(State& s, const Tap& tap, Timeline* timeline) {
    if (timeline) *timeline = {};
    // A refused tap leaves the state untouched, but the timeline has been cleared already.
    if (IsOver(s) || tap.floor < 0) return {Outcome::REFUSED, false};
    int t = tap.mine ? s.mine : s.front;
    if (size_t(t) >= s.towers.size() || size_t(tap.floor) >= s.towers[size_t(t)].floors.size()) return {Outcome::REFUSED, false};
    if (!tap.mine && tap.floor >= kLockFloor) return {Outcome::REFUSED, false};
    const int f = tap.floor;
    Turn turn(s, timeline);
    // A tap on the floor the hero stands on fights there without a jump.
    if (!(tap.mine && f == s.heroFloor)) {
        turn.Emit(0, Beat::JUMP, kHeroId, kHeroId, 0, t, f);
        turn.now = turn.tm.jump;
    }
    turn.Exchange(t, f);
    turn.Settle();
    if (turn.petAdopted) turn.wait = true;
    if (!turn.absorbs.empty()) turn.wait = true;
    TurnResult result;
    auto finish = [&](Outcome o) {
        // Adopted only as the turn ends, after any gain has been paid, so the pet starts at a
        // tenth of the hero's final strength.
        if (turn.petAdopted) {
            s.hasPet = true;
            s.pet = int32_t((int64_t(10) * s.hero) / 100);
            turn.Emit(turn.now, Beat::PET_ADOPTED, kHeroId, kPetId, s.pet);
        }
        if (timeline) {
            // Steps of one moment keep the order they resolved in.
            std::stable_sort(timeline->events.begin(), timeline->events.end(),
                             [](const TurnEvent& x, const TurnEvent& y) { return x.time < y.time; });
            timeline->end = std::max(turn.now, timeline->events.empty() ? 0 : timeline->events.back().time);
            // The outcome closes the turn, once its last step has shown.
            if (o == Outcome::WON) turn.Emit(timeline->end, Beat::WON, kHeroId, kHeroId);
            if (o == Outcome::LOST) turn.Emit(timeline->end, Beat::LOST, kHeroId, kHeroId);
        }
        result.outcome = o;
        result.needsWait = turn.wait;
        return result;
    };
    if (!s.alive) {
        s.won = false;  // the blast of the bomber that felled the last tower also killed the hero
        return finish(Outcome::LOST);
    }
    if (s.won) return finish(Outcome::WON);
    // True for a tap at home and also for a fight that took its tower, since CompleteTower has
    // made that tower the hero's. In both cases there is no jump back, poison or enemy reaction.
    if (t == s.mine) {
        if (!turn.legacies.empty() || !turn.rises.empty()) turn.wait = true;
        // He stays on the floor he fought on (an enemy floor when that fight took its tower).
        s.heroFloor = f;
        turn.ApplyGain();
        return finish(Outcome::PLAYING);
    }
    TowerState& home = s.towers[size_t(s.mine)];
    int heroFloor = Turn::LandingFloor(home);
    turn.Emit(turn.now, Beat::JUMP_BACK, kHeroId, kHeroId, 0, s.mine, heroFloor);
    turn.now += turn.tm.jumpBack;
    const bool paid = turn.ApplyGain();
    // Reactions wait until the gain has been counted up; with nothing paid, they follow the
    // landing directly.
    double reactionsAt = turn.now + (paid ? turn.tm.count : 0.0);
    TowerState& fought = s.towers[size_t(t)];
    if (size_t(f) < fought.floors.size() && fought.floors[size_t(f)].units.empty()) {
        fought.floors.erase(fought.floors.begin() + f);
        turn.Emit(turn.now, Beat::FLOOR_REMOVED, kHeroId, kHeroId, 0, t, f);
        turn.RecheckSleep(t);
        // The new floor goes in at the bottom and lifts everything above, so the hero's and the
        // captive's floor numbers go up with it. A hero who landed on floor 1 is on floor 2
        // afterwards, among the same units.
        home.floors.insert(home.floors.begin(), FloorState{});
        ++heroFloor;
        if (s.mine == 0 && s.captive >= 0) ++s.captive;
        turn.Emit(turn.now, Beat::TOWER_GROWN, kHeroId, kHeroId, 0, s.mine, int(home.floors.size()));
        reactionsAt = std::max(reactionsAt, turn.now + turn.tm.floorMove);
    }
    s.heroFloor = heroFloor;
    turn.now = reactionsAt;
    // Poison comes before the reactions, so a bee that first stings this turn does not poison him
    // until a later one.
    turn.Poison();
    turn.Reactions(heroFloor);
    return finish(s.alive ? Outcome::PLAYING : Outcome::LOST);
}

// Runs the enemies' reactions alone, without a tap. It returns no outcome and records no LOST
// event, so the caller must look at the state to learn whether the hero survived.
void BattleModel::React(State& s, Timeline* timeline) {
    if (timeline) *timeline = {};
    if (IsOver(s)) return;
    Turn turn(s, timeline);
    turn.Reactions(s.heroFloor);
    // The last event is also the latest, because reactions are emitted in sorted time order; Play
    // has to sort its own list, where after-effects carry times of their own.
    if (timeline) timeline->end = timeline->events.empty() ? 0 : timeline->events.back().time;
}

const char* BeatName(Beat beat) {
    switch (beat) {
        case Beat::JUMP: return "jump";
        case Beat::BLOW: return "blow";
        case Beat::DODGE: return "dodge";
        case Beat::DEATH: return "death";
        case Beat::RISE: return "rise";
        case Beat::HEIR: return "heir";
        case Beat::BONE_RAISED: return "bone raised";
        case Beat::BLAST: return "blast";
        case Beat::ITEM_TAKEN: return "item taken";
        case Beat::PET_ADOPTED: return "pet adopted";
        case Beat::JUMP_BACK: return "jump back";
        case Beat::FLOOR_REMOVED: return "floor removed";
        case Beat::TOWER_GROWN: return "tower grown";
        case Beat::GAIN_PAID: return "gain paid";
        case Beat::POISON_TICK: return "poison tick";
        case Beat::SHOT_FIRED: return "shot fired";
        case Beat::SHOT_LANDED: return "shot landed";
        case Beat::BLOOD: return "blood";
        case Beat::BITE: return "bite";
        case Beat::STING: return "sting";
        case Beat::BUFF: return "buff";
        case Beat::LEGACY: return "legacy";
        case Beat::ABSORPTION: return "absorption";
        case Beat::WON: return "won";
        case Beat::LOST: return "lost";
    }
    return "?";
}

namespace {

// The state's identity as bytes, written to a sink: Key keeps them, Hash folds them as they come.
template <class Sink> void WriteIdentity(const State& s, Sink& out) {
    out.Put(s.hero);
    out.Put(s.armor);
    // One bit per flag: a living hero with a pet, before any win, gives 1 + 4 = 5.
    out.Put(uint8_t(s.alive | (s.won << 1) | (s.hasPet << 2)));
    out.Put(s.pet);
    out.Put(uint8_t(s.mine));
    out.Put(uint8_t(s.front));
    out.Put(int8_t(s.captive));
    out.Put(uint8_t(s.stung.size()));
    for (uint16_t id : s.stung) out.Put(id);
    // Towers behind the hero are left out: no tap reaches them again, so states that differ only
    // there count as equal.
    for (size_t t = size_t(std::max(0, s.mine)); t < s.towers.size(); ++t) {
        const auto& tower = s.towers[t];
        out.Put(uint8_t(0xFE));
        out.Put(uint8_t(tower.cleared));
        for (const auto& floor : tower.floors) {
            // The markers keep the layout in the bytes. Without them, two units sharing a floor
            // and the same two on separate floors would look alike.
            out.Put(uint8_t(0xFD));
            for (const auto& u : floor.units) {
                out.Put(u.id);
                out.Put(u.strength);
                out.Put(u.origin);
                out.Put(u.shield);
                out.Put(u.blood);
                out.Put(uint8_t(u.alive | (u.sleeping << 1) | (u.risen << 2) | (u.dodged << 3)));
            }
        }
    }
}

struct KeySink {
    std::string bytes;
    // Copies the value as it lies in memory, so the bytes depend on the machine's byte order and
    // suit comparison within one build rather than storage.
    template <class T> void Put(T v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
};

// FNV-1a, byte by byte in memory order, as over the key's string.
struct HashSink {
    uint64_t h = 1469598103934665603ull;
    template <class T> void Put(T v) {
        unsigned char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        for (unsigned char c : b) {
            h ^= c;
            h *= 1099511628211ull;
        }
    }
};

}  // namespace

std::string State::Key() const {
    KeySink sink;
    sink.bytes.reserve(256);
    WriteIdentity(*this, sink);
    // The move is needed: returning a member of a local object would otherwise copy the string.
    return std::move(sink.bytes);
}

uint64_t State::Hash() const {
    HashSink sink;
    // Folds the same bytes that Key collects, without building the string. Equal states hash
    // alike, but different ones may too, so only Key tells them apart for certain.
    WriteIdentity(*this, sink);
    return sink.h;
}

}  // namespace solver
