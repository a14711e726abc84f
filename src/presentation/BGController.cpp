/*
 * Draws the backdrop from lists of shapes and swaps them as levels advance. Awake builds one sky
 * renderer, one ground renderer and a record per palette, unless records already exist. UpdateBG
 * turns the level into a record index, copies that record's shapes into the renderers and
 * activates its particle node. LateUpdate then keeps the sky centred on the camera.
 * lastMapDataIndex links the methods: ShowEffect and HideEffect act on the record it selects, so
 * they do nothing before the first UpdateBG.
 */
#include "presentation/BGController.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "level/LevelController.h"

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Vec2;

namespace {

struct Palette {
    const char* name;
    Color skyTop, skyBottom;
    Color farHill, nearHill;
    Color groundTop, groundBottom, groundEdge;
    bool dunes;  // rounded hills or long dunes
};

// Row order matters: a row's position is also the kind passed to Ambient, so row 0 gets pollen, 1
// sand, 2 snow and 3 the default fireflies. A row added at the end would get fireflies too.
constexpr Palette kPalettes[] = {
    {"meadow", Color::Hex(0x6FBDEB), Color::Hex(0xD9F2FF), Color::Hex(0x9ACD7E), Color::Hex(0x6DB257),
     Color::Hex(0x78C552), Color::Hex(0x8B5E3C), Color::Hex(0x4F8E33), false},
    {"desert", Color::Hex(0xF2B768), Color::Hex(0xFCE8C0), Color::Hex(0xEBC281), Color::Hex(0xDDA35F),
     Color::Hex(0xE6B46B), Color::Hex(0xC08544), Color::Hex(0xB57B3C), true},
    {"snow", Color::Hex(0x9DBFE3), Color::Hex(0xEAF3FB), Color::Hex(0xD7E5F3), Color::Hex(0xBED2E8),
     Color::Hex(0xF5F9FD), Color::Hex(0xA9BED6), Color::Hex(0x8EA6C2), false},
    {"dusk", Color::Hex(0x35295A), Color::Hex(0xF0925F), Color::Hex(0x6A4670), Color::Hex(0x43304F),
     Color::Hex(0x4B3A5E), Color::Hex(0x2B2340), Color::Hex(0x221B33), true},
};

// The x values are relative to the sky node, which follows the camera, so a fixed width is enough
// however long the level is. Shapes are listed from the sky through the far hills to the near
// ones.
std::vector<Shape> SkyShapes(const Palette& p, float groundY) {
    std::vector<Shape> out;
    out.push_back(Shape::Rect({0.f, groundY + 5.f}, {14.f, 28.f}, p.skyTop).WithGradient(p.skyBottom));
    // A soft sun or moon high on the left.
    Shape glow = Shape::Circle({-2.6f, groundY + 8.2f}, 0.9f, p.skyBottom.WithAlpha(0.55f));
    glow.feather = 24.f;
    out.push_back(glow);
    out.push_back(Shape::Circle({-2.6f, groundY + 8.2f}, 0.55f, p.skyBottom.Shade(0.5f)));
    // Six far hills stand 2.4 apart, from x = -6 to 6. The remainder of i varies their heights:
    // dunes alternate between 1.6 and 1.9, rounded hills cycle through 3.0, 3.6 and 4.2.
    for (int i = 0; i < 6; ++i) {
        float x = -6.f + 2.4f * static_cast<float>(i);
        if (p.dunes) {
            out.push_back(Shape::Ellipse({x, groundY + 0.2f}, {5.2f, 1.6f + 0.3f * static_cast<float>(i % 2)}, p.farHill));
        } else {
            out.push_back(Shape::Ellipse({x, groundY + 0.4f}, {3.2f, 3.0f + 0.6f * static_cast<float>(i % 3)}, p.farHill));
        }
    }
    for (int i = 0; i < 5; ++i) {
        float x = -5.f + 2.9f * static_cast<float>(i);
        Vec2 size = p.dunes ? Vec2{4.6f, 1.1f} : Vec2{3.4f, 2.0f + 0.4f * static_cast<float>(i % 2)};
        out.push_back(Shape::Ellipse({x, groundY}, size, p.nearHill));
    }
    return out;
}

std::vector<Shape> LandShapes(const Palette& p, float groundY, float length) {
    std::vector<Shape> out;
    // Puts the strip's left edge at x = -12 whatever its length: a length of 60 gives a centre of
    // 18 and a span from -12 to 48.
    float cx = length / 2.f - 12.f;
    out.push_back(Shape::Rect({cx, groundY - 8.f}, {length, 16.f}, p.groundTop).WithGradient(p.groundBottom));
    out.push_back(Shape::Rect({cx, groundY - 0.06f}, {length, 0.12f}, p.groundEdge));
    // Scatters specks in the soil, 35 of them for a length of 60. The remainders shift x by 0,
    // 0.35 or 0.7 and pick one of four depths from 0.5 to 1.85 below the surface, so the pattern
    // looks irregular but is the same on every run.
    for (int i = 0; i < static_cast<int>(length / 1.7f); ++i) {
        float x = -12.f + 1.7f * static_cast<float>(i) + ((i % 3) * 0.35f);
        float y = groundY - 0.5f - 0.45f * static_cast<float>(i % 4);
        out.push_back(Shape::Ellipse({x, y}, {0.32f, 0.14f}, p.groundBottom.Shade(0.15f).WithAlpha(0.7f)));
    }
    return out;
}

void Ambient(engine::ParticleSystem& ps, int kind) {
    ps.loop = true;
    ps.duration = 2.f;
    ps.playOnAwake = true;
    // Particles stay relative to their emitter, which hangs under the sky node and so travels with
    // the camera.
    ps.worldSpace = false;
    ps.emitBox = {11.f, 12.f};
    ps.maxParticles = 60;
    ps.sortingLayer = engine::SortingLayer::Background;
    ps.sortingOrder = 5;
    Shape dot = Shape::Circle({0.f, 0.f}, 0.5f, Color(1, 1, 1, 1));
    switch (kind) {
        case 0:  // pollen
            ps.emissionRate = 5.f;
            ps.startLifetime = {3.f, 5.f};
            ps.startSpeed = {0.1f, 0.3f};
            ps.direction = 70.f;
            ps.spread = 80.f;
            ps.gravity = {0.05f, 0.02f};
            ps.startSize = {0.05f, 0.09f};
            ps.startColor = Color::Hex(0xFFF2A1, 0.9f);
            ps.endColor = Color::Hex(0xFFF2A1, 0.f);
            break;
        case 1:  // sand
            ps.emissionRate = 14.f;
            ps.startLifetime = {1.5f, 2.5f};
            ps.startSpeed = {1.2f, 2.2f};
            ps.direction = 0.f;
            ps.spread = 20.f;
            ps.gravity = {0.f, -0.1f};
            ps.startSize = {0.03f, 0.06f};
            ps.startColor = Color::Hex(0xF8DCA4, 0.8f);
            ps.endColor = Color::Hex(0xE2B46E, 0.f);
            break;
        case 2:  // snow
            ps.emissionRate = 10.f;
            ps.startLifetime = {4.f, 6.f};
            ps.startSpeed = {0.3f, 0.6f};
            ps.direction = -90.f;
            ps.spread = 40.f;
            ps.gravity = {0.f, -0.05f};
            ps.startSize = {0.06f, 0.12f};
            ps.startColor = Color(1, 1, 1, 0.95f);
            ps.endColor = Color(1, 1, 1, 0.f);
            break;
        // No direction is set here, because a spread of 360 degrees covers every heading.
        default:  // fireflies
            ps.emissionRate = 4.f;
            ps.startLifetime = {2.5f, 4.f};
            ps.startSpeed = {0.1f, 0.35f};
            ps.spread = 360.f;
            ps.gravity = {0.f, 0.f};
            ps.startSize = {0.06f, 0.1f};
            ps.sizeOverLife = {0.6f, 1.3f};
            ps.startColor = Color::Hex(0xE8FF8A, 1.f);
            ps.endColor = Color::Hex(0xB8F05A, 0.f);
            dot.feather = 4.f;
            break;
    }
    // Assigned after the switch because the default case still changes the dot's feather.
    ps.shapes = {dot};
}

}  // namespace

void BGController::Awake() {
    Singleton<BGController>::Awake();
    // Existing records suppress the whole build, renderers included, so lands and bgs must then be
    // filled elsewhere as well. skyRoot stays null in that case and LateUpdate does nothing.
    if (bgDatas.empty()) BuildDefaultBackdrops();
}

void BGController::BuildDefaultBackdrops() {
    if (skyRoot.Get()) return;
    Node* sky = Node::Create("Sky", GetNode());
    skyRoot = sky;
    auto* skyRenderer = sky->AddComponent<engine::SpriteRenderer>();
    skyRenderer->sortingLayer = engine::SortingLayer::Background;
    // Sky at -10, ground at 0 and particles at 5 share one sorting layer, so these numbers alone
    // decide their order.
    skyRenderer->sortingOrder = -10;
    bgs.push_back(skyRenderer);
    Node* ground = Node::Create("Ground", GetNode());
    auto* landRenderer = ground->AddComponent<engine::SpriteRenderer>();
    landRenderer->sortingLayer = engine::SortingLayer::Background;
    landRenderer->sortingOrder = 0;
    lands.push_back(landRenderer);

    int kind = 0;
    for (const Palette& p : kPalettes) {
        BGData data;
        data.name = p.name;
        data.bg = SkyShapes(p, groundY);
        data.land = LandShapes(p, groundY, groundLength);
        Node* fx = Node::Create(std::string("Ambient_") + p.name, sky);
        fx->SetLocalPosition({0.f, groundY + 4.5f, 0.f});
        auto* ps = fx->AddComponent<engine::ParticleSystem>();
        Ambient(*ps, kind++);
        // Every set starts hidden; UpdateBG activates the one in use.
        fx->SetActive(false);
        data.particleObject = fx;
        data.particle = ps;
        bgDatas.push_back(std::move(data));
    }
}

// Only x is taken from the camera. The sky keeps its own height, so the hills stay on the horizon
// when the framing raises the camera.
void BGController::LateUpdate() {
    Node* sky = skyRoot.Get();
    if (!sky) return;
    if (engine::Camera* cam = engine::Camera::Main()) {
        engine::Vec3 p = sky->Position();
        sky->SetPosition({cam->GetNode()->Position().x, p.y, p.z});
    }
}

// The pointer refers into bgDatas, so it must not be kept across a change to that vector. The
// range check also covers records removed after the index was stored.
const BGData* BGController::currentBGData() const {
    if (lastMapDataIndex < 0 || lastMapDataIndex >= static_cast<int>(bgDatas.size())) return nullptr;
    return &bgDatas[static_cast<size_t>(lastMapDataIndex)];
}

int BGController::IndexForLevel(int level) const {
    int count = static_cast<int>(bgDatas.size());
    if (count == 0) return -1;
    int band = std::max(1, changeBgDuration);  // a band of 0 would divide by zero
    // With bands of 5 and four sets, levels 1 to 5 give 0, levels 6 to 10 give 1, and level 21
    // wraps back to 0. The clamp turns the negative remainder of a level far below 1 into 0.
    return std::clamp(((level - 1) / band) % count, 0, count - 1);
}

void BGController::UpdateBG() {
    int level = 1;
    if (currentLevel)
        level = currentLevel();
    else if (auto* lc = LevelController::Instance())
        level = lc->CurrentLevel();
    int index = IndexForLevel(level);
    // An unchanged index returns early, so calling this at every level is cheap, but edits to the
    // record already in use are not picked up.
    if (index < 0 || index == lastMapDataIndex) return;
    lastMapDataIndex = index;
    const BGData& current = bgDatas[static_cast<size_t>(index)];
    for (size_t i = 0; i < bgDatas.size(); ++i)
        if (auto* n = bgDatas[i].particleObject.Get()) n->SetActive(static_cast<int>(i) == index);
    for (auto& ref : lands)
        if (auto* r = ref.Get()) r->shapes = current.land;
    for (auto& ref : bgs)
        if (auto* r = ref.Get()) r->shapes = current.bg;
}

void BGController::ShowEffect() {
    const BGData* current = currentBGData();
    if (!current || !current->particle.Get()) return;
    if (auto* n = current->particleObject.Get()) n->SetActive(true);
    current->particle->Play();
}

// Stops the particle system rather than hiding its node, which stays active until UpdateBG selects
// another record.
void BGController::HideEffect() {
    const BGData* current = currentBGData();
    if (!current || !current->particle.Get()) return;
    if (auto* n = current->particleObject.Get()) n->SetActive(true);
    current->particle->Stop();
}
