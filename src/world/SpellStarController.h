#pragma once
// The star strike: one star falls on every floor of the nearest enemy tower that holds a living
// enemy, hits every enemy there for the spell's power, and the caller hears the power plus the
// worth of every enemy the stars killed once every star has landed. One strike at a time: a new
// Spawn takes over the running one's power, total and callback.

#include <functional>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "world/Entity.h"

class Floor;
class StarStrikeObject;

class SpellStarController : public Singleton<SpellStarController> {
public:
    std::string starTemplate = "Effect/StarStrike";
    int currentPower = 0;
    int currentAddPowerToMC = 0;
    std::function<void(int)> onCompleteAll;
    int totalStar = 0;
    int counter = 0;

    static inline const engine::Vec3 kStartOffset{-20.f, 20.f, 0.f};
    static inline const engine::Vec3 kImpactOffset{0.f, 0.5f, 0.f};

    void Spawn(int power, std::function<void(int total)> callback);
    void SpawnStarToFloor(Floor* floor, Action callback);
    static std::vector<Entity*> Clone(const std::vector<Entity*>& source);
    // The pool: an inactive star, or a new copy of starTemplate. Null when the template is unknown.
    StarStrikeObject* TakeStar();

    std::vector<engine::Ref<StarStrikeObject>> pool;

private:
    void Finish(int power);
};
