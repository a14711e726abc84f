/*
 * Turns a short list of captive ids into what the game shows of them: a tied-up figure for the
 * world, a picture for the win popup, phrase keys and level records. Both builders take the figure
 * from LookOf and the name from NameKey, so the two views of a captive match. Records registers
 * the templates first, then deals the captives out over the levels. Records, templates and phrases
 * are tied together by strings formed from the id, so a change to how one is formed must be made
 * wherever it is used.
 */
#include "meta/captives/Captives.h"

#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "meta/Chatbox.h"
#include "meta/NPC.h"
#include "meta/NpcUI.h"
#include "meta/NpcUIDaruka.h"
#include "engine/Localization.h"
#include "meta/SpeechBubble.h"
#include "meta/TextInputEffect.h"
#include "presentation/UiStyle.h"
#include "presentation/art/CharacterKit.h"

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Vec2;

namespace Captives {

namespace {

// The first level with a captive, the step to the next one and the upper limit. The limit itself
// is not hit: counting 4, 9, 14 and so on reaches 99, and the next step, 104, is past it.
constexpr int kFirstLevel = 4;
constexpr int kEvery = 5;
constexpr int kLastLevel = 100;

const Color kInk = Color::Hex(0x2B2140);
const Color kRope = Color::Hex(0xB98A4E);

// Matches the id by its exact text. The last branch has no test, so an id added to the list
// without a branch of its own here gets PIP's colours, ears and tail.
CharacterLook LookOf(const std::string& id) {
    CharacterLook look;
    look.name = "Captive_" + id;
    look.weapon = WeaponKind::NONE;
    look.size = 0.9f;
    if (id == "MILO") {  // the baker's apprentice: flour-white apron, red cap
        look.palette = {Color::Hex(0xFFD7B5), Color::Hex(0xF4F0E6), Color::Hex(0xC9623F), Color::Hex(0xE8B04A)};
        look.headgear = Headgear::BANDANA;
    } else if (id == "NORA") {  // the herbalist: moss-green hood
        look.palette = {Color::Hex(0xF6D2B0), Color::Hex(0x5E9E5A), Color::Hex(0x3F6E3C), Color::Hex(0xF2D16B)};
        look.headgear = Headgear::HOOD;
    } else if (id == "BRAM") {  // the old lamplighter: brown coat, soft hat
        look.palette = {Color::Hex(0xE9C4A0), Color::Hex(0x8A6A4B), Color::Hex(0x5B4632), Color::Hex(0xFFC857)};
        look.headgear = Headgear::WIZARD_HAT;
    } else if (id == "ISLA") {  // the lute player: plum and teal
        look.palette = {Color::Hex(0xFBDCC4), Color::Hex(0x7B4E9E), Color::Hex(0x3FA7A0), Color::Hex(0xF7E27A)};
        look.headgear = Headgear::NONE;
        look.back = BackKind::CAPE;
    } else {  // PIP, the fox-eared courier
        look.palette = {Color::Hex(0xF7D3B5), Color::Hex(0xE8873A), Color::Hex(0x3A5BA8), Color::Hex(0xFFFFFF)};
        look.headgear = Headgear::EARS;
        look.tail = TailKind::WOLF;
    }
    return look;
}

// Two loops of rope across the body: the captive is tied up until the level is won.
std::vector<Shape> Ropes() {
    std::vector<Shape> s;
    for (float y : {0.28f, 0.4f}) {
        Shape band = Shape::RoundedRect({0.f, y}, {0.5f, 0.05f}, 0.025f, kRope);
        band.WithOutline(1.5f, kInk);
        s.push_back(band);
    }
    // The loose end of the rope starts at y 0.28, the height of the lower loop, so it has to be
    // moved along if that height changes.
    s.push_back(Shape::Line({{0.22f, 0.28f}, {0.3f, 0.2f}, {0.36f, 0.24f}}, 0.025f, kRope));
    return s;
}

Node* BuildWorldCaptive(const Captive& c, Node* parent) {
    Node* root = Node::Create("NPC_" + c.id, parent);
    auto* npc = root->AddComponent<NPC>();

    Node* body = Node::Create("Body", root);
    auto* skeleton = body->AddComponent<engine::SkeletonAnimation>(CharacterKit::Build(LookOf(c.id)));
    skeleton->SetAnimation("Idle", true);
    // Hung under Body and not under the root, so the ropes follow whatever moves or scales the
    // body's node.
    Node* ropes = Node::Create("Ropes", body);
    auto* ropeSprite = ropes->AddComponent<engine::SpriteRenderer>(Ropes());
    ropeSprite->sortingLayer = engine::SortingLayer::Entity;
    ropeSprite->sortingOrder = 5;

    Node* plate = Node::Create("Name", root);
    // Over the head: below the feet it would meet the badges of the floor underneath.
    plate->SetLocalPosition({0.f, 0.93f, 0.f});
    Shape plateShape = Shape::RoundedRect({0.f, 0.f}, {0.62f, 0.17f}, 0.08f, Color::Hex(0x5B4B8A));
    plateShape.WithOutline(2.f, kInk);
    auto* plateSprite = plate->AddComponent<engine::SpriteRenderer>(std::vector<Shape>{plateShape});
    plateSprite->sortingLayer = engine::SortingLayer::Effect;
    Node* plateTextNode = Node::Create("Text", plate);
    auto* plateText = plateTextNode->AddComponent<engine::TextLabel>();
    plateTextNode->AddComponent<engine::LocalizedText>(NameKey(c.id));
    plateText->fontSize = 0.12f;
    plateText->sortingLayer = engine::SortingLayer::Effect;
    // The text shares the plate's sorting layer, so its order has to stay above the plate's or the
    // plate could cover the name.
    plateText->sortingOrder = 1;
    // The NPC gets the plate's node, not the label: switching that node off or moving it takes the
    // text along, as its child.
    npc->name = plate;

    npc->chatBox = SpeechBubble::BuildWorld(root, {-0.1f, 1.34f, 0.f}, 1.2f);
    return root;
}

Node* BuildPicture(const Captive& c, Node* parent) {
    Node* root = Node::Create("NpcUI_" + c.id, parent);
    auto* rect = root->AddComponent<engine::UIElement>();
    rect->size = {420.f, 440.f};
    // Both variants are filled in through the same NpcUI pointer below, so the sliding one needs
    // no setup of its own but must stay derived from NpcUI.
    NpcUI* ui = c.slidesIn ? root->AddComponent<NpcUIDaruka>() : root->AddComponent<NpcUI>();

    Node* content = Node::Create("Content", root);
    auto* contentRect = content->AddComponent<engine::UIElement>();
    contentRect->size = {420.f, 440.f};
    // Halo, figure, name and bubble are children of Content, so moving this one node moves the
    // whole picture while the root keeps its place. A part parented to the root would stay behind.
    ui->moveContent = content;

    Node* halo = Node::Create("Halo", content);
    auto* haloImage = halo->AddComponent<engine::UIImage>();
    haloImage->kind = engine::ShapeKind::Ellipse;
    haloImage->size = {250.f, 250.f};
    haloImage->color = Color::Hex(0xFFF1B8);
    haloImage->gradientBottom = Color::Hex(0xF6C445);
    haloImage->outlineWidth = 4.f;
    // Decoration takes no taps, so the halo does not block anything that should receive them.
    haloImage->raycastTarget = false;
    haloImage->SetPosition({0.f, 40.f});

    Node* figure = Node::Create("Figure", content);
    auto* graphic = figure->AddComponent<engine::SkeletonGraphic>(CharacterKit::Build(LookOf(c.id)));
    graphic->canvasScale = 230.f;
    graphic->size = {10.f, 10.f};
    graphic->SetPosition({0.f, 140.f});
    graphic->SetAnimation("Idle", true);

    Node* nameNode = Node::Create("Name", content);
    auto* namePlate = nameNode->AddComponent<engine::UIImage>();
    namePlate->size = {220.f, 56.f};
    namePlate->cornerRadius = 28.f;
    namePlate->color = UiStyle::kPanel;
    namePlate->outlineWidth = 3.f;
    namePlate->raycastTarget = false;
    namePlate->SetPosition({0.f, 185.f});
    Node* nameTextNode = Node::Create("Text", nameNode);
    auto* nameText = nameTextNode->AddComponent<engine::UIText>();
    nameTextNode->AddComponent<engine::LocalizedText>(NameKey(c.id));
    nameText->size = {200.f, 48.f};
    nameText->fontSize = 30.f;
    nameText->outlineWidth = 2.5f;
    ui->nameText = nameText;

    ui->chatbox = SpeechBubble::BuildUI(content, {0.f, -165.f}, {400.f, 110.f}, 28.f);
    return root;
}

}  // namespace

// Built on the first call and kept until the program ends, so references to the entries stay
// valid. The order matters: Records deals the captives out in it, and inserting one shifts those
// on later levels.
const std::vector<Captive>& All() {
    static const std::vector<Captive> all{{"MILO"}, {"NORA"}, {"PIP", true}, {"BRAM"}, {"ISLA"}};
    return all;
}

// For MILO the three keys are NPC_MILO, NPC_MILO_HELP and NPC_MILO_THANKS. The name key goes to
// both name plates, the other two into the level records.
std::string NameKey(const std::string& id) { return "NPC_" + id; }
std::string HelpKey(const std::string& id) { return "NPC_" + id + "_HELP"; }
std::string ThanksKey(const std::string& id) { return "NPC_" + id + "_THANKS"; }

void RegisterTemplates() {
    for (const Captive& c : All()) {
        // Each name is checked on its own, so calling this again, as every call of Records does,
        // keeps the templates already there. The builder holds its own copy of the captive.
        if (!engine::Prefabs::Has("NPC/" + c.id))
            engine::Prefabs::Register("NPC/" + c.id, [c](Node* parent) { return BuildWorldCaptive(c, parent); });
        if (!engine::Prefabs::Has("NpcUI/" + c.id))
            engine::Prefabs::Register("NpcUI/" + c.id, [c](Node* parent) { return BuildPicture(c, parent); });
    }
}

NPCDataSO Records() {
    RegisterTemplates();
    NPCDataSO so;
    size_t next = 0;
    for (int level = kFirstLevel; level <= kLastLevel; level += kEvery) {
        // The counter runs over records, not levels, and the remainder wraps it round the list:
        // level 4 gets MILO, 9 NORA, 14 PIP, 19 BRAM, 24 ISLA and 29 MILO again. The 20 records
        // hold each of the five captives four times.
        const Captive& c = All()[next++ % All().size()];
        so.npcDatas.push_back({level, "NPC/" + c.id, "NpcUI/" + c.id, HelpKey(c.id), ThanksKey(c.id)});
    }
    return so;
}

}  // namespace Captives
