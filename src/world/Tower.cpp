/*
 * Keeps a column of floors in a vector ordered from the bottom up, and keeps their nodes and the
 * roof at matching heights. Floors added without animation only raise a counter, and SettleFloors
 * later places everything in one pass, so code that reads or moves positions has to settle first.
 * Animated changes shift each node by one storey relative to where it stands. Floors added without
 * animation also report their completion here, and the tower's handler runs once enough of them
 * have.
 */
#include "world/Tower.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/Tween.h"
#include "world/Floor.h"

using engine::Node;
using engine::Ref;
using engine::Tween;
using engine::Vec3;

// Also finds a floor already marked for destruction, which RemoveFloor needs when its animation
// ends. No settling is needed, since only heights are pending and the order is already right.
int Tower::IndexOf(const Floor* floor) const {
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i].GetEvenIfDestroying() == floor) return int(i);
    return -1;
}

Floor* Tower::GetFloor(int index) const {
    SettleFloors();
    return index >= 0 && size_t(index) < floors.size() ? floors[size_t(index)].Get() : nullptr;
}

// Null is ruled out first because IndexOf compares bare pointers, and an emptied slot would
// compare equal to null.
bool Tower::ContainsFloor(const Floor* floor) const { return floor && IndexOf(floor) >= 0; }

// Falls back to a bare Floor when the template yields none, so callers get a floor either way. The
// caller inserts it into floors and positions it.
Floor* Tower::MakeFloor() {
    Node* holder = floorHolder.Get() ? floorHolder.Get() : GetNode();
    Floor* floor = engine::Prefabs::InstantiateWith<Floor>(playerFloorTemplate, holder, "Floor");
    if (!floor) floor = Node::Create("Floor", holder)->AddComponent<Floor>();
    floor->parentTower = this;
    // Keep the roof drawn above the floors it covers.
    if (Node* r = roof.Get()) r->SetAsLastSibling();
    return floor;
}

void Tower::MoveLocal(Node* node, bool up, bool animate) {
    if (!node) return;
    Vec3 target = node->LocalPosition();
    target.y += up ? StoreyStep() : -StoreyStep();
    if (!animate) {
        node->SetLocalPosition(target);
        return;
    }
    Tween::LocalMove(node, target, kMoveSeconds).SetEase(up ? curveAddFloor : curveRemoveFloor);
}

// The older floors are lifted before the new one is inserted, so the newcomer stays at the bottom
// and grows from zero height. It is not counted in totalFloor and gets no completion callback.
Floor* Tower::AddFloor() {
    SettleFloors();
    MoveLocal(roof.Get(), true, true);
    for (auto& f : floors)
        if (Floor* fl = f.Get()) MoveLocal(fl->GetNode(), true, true);
    Floor* floor = MakeFloor();
    floors.insert(floors.begin(), floor);
    Node* n = floor->GetNode();
    n->SetLocalPosition({0.f, 0.f, 0.f});
    n->SetLocalScale({1.f, 0.f, 1.f});
    Tween::Scale(n, Vec3{1.f, 1.f, 1.f}, kMoveSeconds).SetEase(curveAddFloor);
    return floor;
}

Floor* Tower::AddFloorWithOutAnim() {
    // Everything above rises a storey, once the building is done (SettleFloors): moving every
    // floor at each insertion made building a tall tower quadratic.
    ++unsettled_;
    Floor* floor = MakeFloor();
    Ref<Tower> self(this);
    floor->SetOnCompleteFloorCallback([self](Floor* f) {
        if (auto* t = self.Get()) t->OnFloorComplete(f);
    });
    ++totalFloor;
    floors.insert(floors.begin(), floor);
    floor->GetNode()->SetLocalPosition({0.f, 0.f, 0.f});
    return floor;
}

// With a step of 1.47, two old floors at 0 and 1.47 and the roof at 2.94, three additions put the
// new floors at 0, 1.47 and 2.94, the old ones at 4.41 and 5.88 and the roof at 7.35.
void Tower::SettleFloors() const {
    if (unsettled_ == 0) return;
    const size_t added = size_t(unsettled_);
    unsettled_ = 0;
    const float step = StoreyStep();
    // Each floor added without animation rose one storey with every floor added after it, and
    // the older floors and the roof with every one added: the same sums as one move at a time.
    float y = 0.f;
    for (size_t i = 0; i < added && i < floors.size(); ++i) {
        if (Floor* f = floors[i].Get()) {
            Vec3 p = f->GetNode()->LocalPosition();
            p.y = y;
            f->GetNode()->SetLocalPosition(p);
        }
        // Advances past an emptied slot too, so each floor's height still follows from its index.
        y += step;
    }
    auto lift = [&](Node* node) {
        if (!node) return;
        Vec3 p = node->LocalPosition();
        // Repeated addition instead of one multiplication, which could round differently in the
        // last bits.
        for (size_t k = 0; k < added; ++k) p.y += step;
        node->SetLocalPosition(p);
    };
    for (size_t i = added; i < floors.size(); ++i)
        if (Floor* f = floors[i].Get()) lift(f->GetNode());
    lift(roof.Get());
}

void Tower::OnFloorComplete(Floor* /*floor*/) {
    ++completedFloor;
    if (completedFloor >= totalFloor && onCompleteTower) {
        // Called through a copy, so the handler may replace onCompleteTower while it runs.
        auto handler = onCompleteTower;
        handler();
    }
}

void Tower::RemoveFloor(Floor* floor, Action callback) {
    int index = IndexOf(floor);
    if (index < 0) {
        if (callback) callback();
        return;
    }
    RemoveFloor(index, std::move(callback));
}

// The floor stays in the vector while it shrinks and is erased only in finish, 0.3 s later.
// Neither completion counter changes.
void Tower::RemoveFloor(int index, Action callback) {
    SettleFloors();
    if (index < 0 || size_t(index) >= floors.size()) {
        if (callback) callback();
        return;
    }
    Floor* floor = floors[size_t(index)].Get();
    Ref<Tower> self(this);
    Ref<Floor> doomed(floor);
    auto finish = [self, doomed, callback] {
        Tower* t = self.Get();
        if (t) {
            Floor* f = doomed.GetEvenIfDestroying();
            // Searched again because the index may have moved meanwhile: an AddFloor during the
            // shrink turns index 2 into 3.
            int i = f ? t->IndexOf(f) : -1;
            if (f && f->GetNode()) Node::Destroy(f->GetNode());
            if (i >= 0) t->floors.erase(t->floors.begin() + i);
            // Told after the erase, so the remaining floors already have their new indices.
            for (size_t k = 0; k < t->floors.size(); ++k)
                if (Floor* rest = t->floors[k].Get()) rest->OnRemoveFloor();
        }
        if (callback) callback();
    };
    if (floor) {
        // Not bound to the floor: the callback must run even if the floor goes first.
        Node* n = floor->GetNode();
        Vec3 from = n->LocalScale();
        Ref<Node> nodeRef(n);
        // Scales the starting size by a factor from 1 to 0, so a floor that was not at unit scale
        // shrinks evenly too.
        Tween::Value(1.f, 0.f, kMoveSeconds, [nodeRef, from](float k) {
            if (auto* node = nodeRef.Get()) node->SetLocalScale(from * k);
        }).SetEase(curveRemoveFloor).OnComplete(finish);
    } else {
        Tween::DelayedCall(kMoveSeconds, finish, false);
    }
    for (size_t k = size_t(index) + 1; k < floors.size(); ++k)
        if (Floor* above = floors[k].Get()) MoveLocal(above->GetNode(), false, true);
    MoveLocal(roof.Get(), false, true);
}

void Tower::OnCompleteInit() {
    SettleFloors();
    for (size_t i = 0; i < floors.size(); ++i)
        if (Floor* f = floors[i].Get()) f->OnAddedToTower();
}

// Prefers the middle, index 2 of either four or five floors, then the lowest empty floor. When
// none is empty it returns the middle one although occupied, so callers cannot assume an empty
// floor.
Floor* Tower::GetAvailableJumpbackFloor() const {
    SettleFloors();
    if (floors.empty()) return nullptr;
    Floor* middle = floors[floors.size() / 2].Get();
    if (middle && middle->IsEmpty()) return middle;
    for (auto& f : floors)
        if (Floor* fl = f.Get(); fl && fl->IsEmpty()) return fl;
    return middle;
}

std::vector<Floor*> Tower::GetNearFloor(const Floor* floor) const {
    SettleFloors();
    std::vector<Floor*> out;
    int i = IndexOf(floor);
    if (i < 0) return out;
    if (i > 0) out.push_back(floors[size_t(i - 1)].Get());
    if (size_t(i + 1) < floors.size()) out.push_back(floors[size_t(i + 1)].Get());
    return out;
}

void Tower::InitFloor(int floorNumber) {
    // Clears the pending count, which would otherwise shift the new floors at the next settling.
    SettleFloors();
    floors.clear();
    Node* holder = floorHolder.Get() ? floorHolder.Get() : GetNode();
    Node* r = roof.Get();
    // Runs backwards because destroying a child at once shortens the list. Every child of the
    // holder except the roof goes, not just floors.
    for (size_t i = holder->ChildCount(); i-- > 0;) {
        Node* child = holder->GetChild(i);
        if (child != r) Node::DestroyImmediate(child);
    }
    for (int i = 0; i < floorNumber; ++i) {
        Floor* f = MakeFloor();
        f->GetNode()->SetLocalPosition({0.f, float(i) * StoreyStep(), 0.f});
        floors.push_back(f);
    }
    if (r) r->SetLocalPosition({0.f, float(floorNumber) * StoreyStep(), 0.f});
}
