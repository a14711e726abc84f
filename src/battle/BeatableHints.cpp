#include "battle/BeatableHints.h"

#include "battle/GameController.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "world/Enemy.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Vec2;

namespace {

constexpr const char* kMarkName = "HintMark";

// The mark rides on the badge's label node and remembers the plate's own colour.
class HintMark : public engine::Component {
public:
    Color plateColor;
    BeatableHints::Cue cue = BeatableHints::Cue::NONE;
    engine::SpriteRenderer* sprite = nullptr;
};

HintMark* FindMark(Node* label, bool create) {
    for (auto& child : label->Children())
        if (child->Name() == kMarkName)
            if (auto* m = child->GetComponent<HintMark>()) return m;
    if (!create) return nullptr;
    Node* n = Node::Create(kMarkName, label);
    auto* mark = n->AddComponent<HintMark>();
    mark->sprite = n->AddComponent<engine::SpriteRenderer>();
    mark->sprite->sortingLayer = engine::SortingLayer::Effect;
    mark->sprite->sortingOrder = 12;  // over the plate (10) and its number (11)
    if (auto* plate = label->GetComponent<engine::SpriteRenderer>(); plate && !plate->shapes.empty())
        mark->plateColor = plate->shapes[0].fill;
    return mark;
}

std::vector<Shape> MarkShapes(BeatableHints::Cue cue) {
    const float r = BeatableHints::kMarkRadius;
    const float stroke = r * 0.32f;
    const Color ink = Color::Hex(0x2B2140);
    std::vector<Shape> s;
    s.push_back(Shape::Circle({0.f, 0.f}, r, Color(1, 1, 1, 1)).WithOutline(1.5f, ink));
    if (cue == BeatableHints::Cue::BEATABLE) {
        s.push_back(Shape::Line({{-r * 0.5f, 0.f}, {-r * 0.1f, -r * 0.42f}, {r * 0.55f, r * 0.45f}}, stroke,
                                BeatableHints::kBeatablePlate));
    } else {
        const float k = r * 0.42f;
        s.push_back(Shape::Line({{-k, -k}, {k, k}}, stroke, BeatableHints::kStrongerPlate));
        s.push_back(Shape::Line({{-k, k}, {k, -k}}, stroke, BeatableHints::kStrongerPlate));
    }
    return s;
}

void Apply(Entity* e, BeatableHints::Cue cue) {
    engine::TextLabel* label = e->strengthText.Get();
    if (!label) return;
    Node* node = label->GetNode();
    auto* plate = node->GetComponent<engine::SpriteRenderer>();
    HintMark* mark = FindMark(node, cue != BeatableHints::Cue::NONE);
    if (!mark) return;
    if (mark->cue != cue) {
        mark->cue = cue;
        if (cue != BeatableHints::Cue::NONE) mark->sprite->shapes = MarkShapes(cue);
        mark->GetNode()->SetActive(cue != BeatableHints::Cue::NONE);
    }
    // The mark shows only with its number: the badge layout hides a badge with no room on
    // screen (a tower at the edge), and a mark left there would stand alone.
    mark->sprite->SetEnabled(label->IsEnabled());
    if (!plate || plate->shapes.empty()) return;
    Shape& face = plate->shapes[0];
    face.fill = cue == BeatableHints::Cue::NONE      ? mark->plateColor
                : cue == BeatableHints::Cue::BEATABLE ? BeatableHints::kBeatablePlate
                                                      : BeatableHints::kStrongerPlate;
    if (cue == BeatableHints::Cue::NONE) return;
    // On the plate's upper left rim, as the layout sized it this frame.
    Vec2 at = face.offset + Vec2{-face.size.x / 2.f, face.size.y * 0.3f};
    mark->GetNode()->SetLocalPosition({at.x, at.y, 0.f});
}

}  // namespace

BeatableHints::Cue BeatableHints::CueFor(const Entity* enemy, const Player* hero) {
    if (!enemy || !hero || !hero->IsAlive || !enemy->IsAlive) return Cue::NONE;
    if (!engine::Component::Cast<Enemy>(enemy)) return Cue::NONE;
    // A falling enemy's number is gone before it is: no badge, no mark.
    engine::TextLabel* label = enemy->strengthText.Get();
    if (!label || label->text.empty()) return Cue::NONE;
    return enemy->strength < hero->strength ? Cue::BEATABLE : Cue::NOT_YET;
}

bool BeatableHints::Enabled() { return PPrefWrapper::GetInt(GameConstant::PPrefKey::HintColours, 1) != 0; }

BeatableHints::Cue BeatableHints::Shown(const Entity* entity) {
    engine::TextLabel* label = entity ? entity->strengthText.Get() : nullptr;
    HintMark* mark = label ? FindMark(label->GetNode(), false) : nullptr;
    return mark && mark->GetNode()->ActiveSelf() ? mark->cue : Cue::NONE;
}

const engine::SpriteRenderer* BeatableHints::MarkOf(const Entity* entity) {
    engine::TextLabel* label = entity ? entity->strengthText.Get() : nullptr;
    HintMark* mark = label ? FindMark(label->GetNode(), false) : nullptr;
    return mark ? mark->sprite : nullptr;
}

void BeatableHints::LateUpdate() {
    if (!engine::Engine::Get().Watched()) return;
    GameController* gc = GameController::Instance();
    if (!gc || !gc->HasLevel()) return;
    const Player* hero = gc->Hero();
    const bool on = Enabled();
    std::vector<engine::Ref<Entity>> now;
    for (Entity* e : gc->EnemyTowerOccupants()) {
        Cue cue = on ? CueFor(e, hero) : Cue::NONE;
        Apply(e, cue);
        if (cue != Cue::NONE) now.emplace_back(e);
    }
    // One that left its floor's list (falling, taken) keeps no mark. Looked up by id: a heavy
    // level marks hundreds, and a search of the list for each would cost their square.
    auto key = [](const engine::Ref<Entity>& r) { return std::pair(r.RawId().slot, r.RawId().generation); };
    std::vector<std::pair<uint32_t, uint32_t>> kept;
    kept.reserve(now.size());
    for (auto& ref : now) kept.push_back(key(ref));
    std::sort(kept.begin(), kept.end());
    for (auto& ref : marked)
        if (Entity* e = ref.Get(); e && !std::binary_search(kept.begin(), kept.end(), key(ref))) Apply(e, Cue::NONE);
    marked = std::move(now);
}
