#pragma once
// A column of floors under a roof. Grows by inserting a floor at the bottom (everything above
// rises one storey) and shrinks by removing one (everything above drops), both animated; reports
// once every floor it was built with has lost its last occupant.

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ease.h"
#include "level/EntityType.h"
#include "world/Entity.h"

class Floor;

class Tower : public engine::Component {
public:
    Faction faction = Faction::PLAYER;
    std::vector<engine::Ref<Floor>> floors;  // index 0 = bottom
    std::string playerFloorTemplate;         // template every new floor is a copy of
    engine::Curve curveAddFloor;
    engine::Curve curveRemoveFloor;
    engine::Ref<engine::Node> roof;
    engine::Ref<engine::Node> floorHolder;
    float floorHeight = 1.35f;
    float floorDistance = 0.12f;

    float StoreyStep() const { return floorHeight + floorDistance; }

    Floor* AddFloorWithOutAnim();
    Floor* AddFloor();
    void RemoveFloor(Floor* floor, Action callback);
    void RemoveFloor(int index, Action callback);
    void SetOnCompleteTowerCallback(Action callback) { onCompleteTower = std::move(callback); }
    bool ContainsFloor(const Floor* floor) const;
    void OnCompleteInit();
    Floor* GetAvailableJumpbackFloor() const;
    std::vector<Floor*> GetNearFloor(const Floor* floor) const;
    void InitFloor(int floorNumber);

    int IndexOf(const Floor* floor) const;
    int FloorCount() const { return int(floors.size()); }
    Floor* GetFloor(int index) const;
    int CompletedFloor() const { return completedFloor; }
    int TotalFloor() const { return totalFloor; }

    static constexpr float kMoveSeconds = 0.3f;

private:
    Floor* MakeFloor();
    // Puts the floors added by AddFloorWithOutAnim (and what stands above them) where the
    // insertions left them; every method that reads the floors calls it first.
    void SettleFloors() const;
    void MoveLocal(engine::Node* node, bool up, bool animate);
    void OnFloorComplete(Floor* floor);

    Action onCompleteTower;
    int completedFloor = 0;
    int totalFloor = 0;
    mutable int unsettled_ = 0;  // floors added without animation, not yet risen into place
};
