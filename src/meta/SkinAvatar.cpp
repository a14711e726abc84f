/*
 * Builds the template of one skin cell and fills each instance from a skin record. The registered
 * builder creates the node tree and stores refs to the face, the selection ring, the padlock and
 * the tag; these three markers start inactive. Load must follow, because a click does nothing
 * until a callback is set. A click only passes the cell's own record to that callback, so the
 * markers change through the Show methods alone.
 */
#include "meta/SkinAvatar.h"

#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/UiStyle.h"

using engine::Color;
using engine::Node;
using engine::Shape;

// May run again on the same cell: an existing UIName is renamed instead of a second one being
// added. A ZORO record gives the name "SKIN_ZORO".
void SkinAvatar::Load(const SkinData& data, SelectAction onSelect) {
    skinData = data;
    onSelectCallback = std::move(onSelect);
    std::string name = "SKIN_" + std::string(ToString(data.skinType));
    if (auto* tag = GetComponent<engine::UIName>()) tag->name = name;
    else GetNode()->AddComponent<engine::UIName>(engine::UIName::BUTTON, name);
    // The portrait is about one unit across, so it takes 0.7 × 96 = 67.2 pixels and leaves roughly
    // 14 pixels free on each side of the face.
    if (auto* image = avatarImg.Get()) image->icon = ToIcon(data.avatar, kSize * 0.7f);
}

void SkinAvatar::ShowSelected(bool show) {
    if (Node* marker = selected.Get()) marker->SetActive(show);
}

void SkinAvatar::ShowLocked(bool locked) {
    if (Node* badge = lockBadge.Get()) badge->SetActive(locked);
}

void SkinAvatar::ShowNew(bool fresh) {
    if (Node* tag = newTag.Get()) tag->SetActive(fresh);
}

// Reads the tag node's own active flag, so ShowNew is the only state behind the answer; a cell
// without a tag counts as not new.
bool SkinAvatar::IsMarkedNew() const {
    Node* tag = newTag.Get();
    return tag && tag->ActiveSelf();
}

void SkinAvatar::OnButtonClick() {
    if (onSelectCallback) onSelectCallback(skinData);
}

std::vector<Shape> SkinAvatar::ToIcon(const std::vector<Shape>& portrait, float pixels) {
    std::vector<Shape> out;
    out.reserve(portrait.size());
    // Copies each shape, so the record's portrait stays in its own units and can be converted
    // again at another size.
    for (Shape s : portrait) {
        // Icons have y pointing down, so y is negated here and in the points. With 67.2 pixels, an
        // offset of (0.25, 0.5) becomes (16.8, -33.6).
        s.offset = {s.offset.x * pixels, -s.offset.y * pixels};
        s.size = s.size * pixels;
        s.cornerRadius *= pixels;
        s.lineWidth *= pixels;
        // Mirroring y reverses the sense of turning, so the angle changes sign too; otherwise
        // tilted shapes would lean the wrong way.
        s.rotation = -s.rotation;
        for (auto& p : s.points) p = {p.x * pixels, -p.y * pixels};
        out.push_back(std::move(s));
    }
    return out;
}

void SkinAvatar::RegisterTemplate() {
    // The first registration stands, so repeated calls are harmless.
    if (engine::Prefabs::Has(kTemplate)) return;
    engine::Prefabs::Register(kTemplate, [](Node* parent) {
        Node* root = Node::Create("SkinAvatar", parent);
        auto* face = UiStyle::Face(root, {kSize, kSize}, Color::Hex(0xF4EEFF), Color::Hex(0xC9B8F0), 20.f);
        face->shadowBlur = 4.f;
        auto* avatar = root->AddComponent<SkinAvatar>();
        avatar->avatarImg = face;
        // The click handler keeps a Ref and tests it on each click, so it does not call through a
        // raw pointer to a component that has gone.
        engine::Ref<SkinAvatar> self(avatar);
        root->AddComponent<engine::UIButton>()->onClick = [self] {
            if (auto* a = self.Get()) a->OnButtonClick();
        };

        Node* marker = Node::Create("Selected", root);
        auto* ring = marker->AddComponent<engine::UIImage>();
        ring->size = {kSize + 10.f, kSize + 10.f};
        ring->cornerRadius = 24.f;
        // Zero alpha leaves the middle clear: only the outline shows, and the portrait stays
        // visible.
        ring->color = Color(1, 1, 1, 0);
        ring->outlineWidth = 5.f;
        ring->outlineColor = UiStyle::kGold;
        // The ring covers the whole face, so it must let clicks through to the button on the root.
        ring->raycastTarget = false;
        marker->SetActive(false);
        avatar->selected = marker;

        // A padlock in the lower right corner (icon space: pixels, y down).
        Node* badge = Node::Create("Locked", root);
        auto* disc = badge->AddComponent<engine::UIImage>();
        disc->kind = engine::ShapeKind::Ellipse;
        disc->size = {34.f, 34.f};
        disc->color = Color::Hex(0x3A2F5E);
        disc->outlineWidth = 2.f;
        disc->raycastTarget = false;
        // The centre lies 32.64 pixels right of and below the middle; with a radius of 17 the disc
        // reaches 49.64, just past the face's edge at 48.
        disc->SetPosition({kSize * 0.34f, kSize * 0.34f});
        Shape shackle = Shape::Line({{-6.f, -1.f}, {-6.f, -7.f}, {-3.f, -10.f}, {3.f, -10.f}, {6.f, -7.f}, {6.f, -1.f}}, 3.f,
                                    UiStyle::kGold);
        Shape body = Shape::RoundedRect({0.f, 4.f}, {18.f, 13.f}, 3.f, UiStyle::kGold);
        disc->icon = {shackle, body, Shape::Circle({0.f, 4.f}, 2.f, Color::Hex(0x3A2F5E))};
        badge->SetActive(false);
        avatar->lockBadge = badge;

        // The "new" tag across the upper left corner, with a glow around the button.
        Node* fresh = Node::Create("New", root);
        auto* glow = fresh->AddComponent<engine::UIImage>();
        glow->size = {kSize + 4.f, kSize + 4.f};
        glow->cornerRadius = 22.f;
        glow->color = Color(1, 1, 1, 0);
        glow->outlineWidth = 4.f;
        glow->outlineColor = Color::Hex(0xE94F6A);
        glow->shadowBlur = 0.f;
        glow->raycastTarget = false;
        Node* tag = Node::Create("Tag", fresh);
        auto* tagFace = tag->AddComponent<engine::UIImage>();
        tagFace->size = {52.f, 24.f};
        tagFace->cornerRadius = 12.f;
        tagFace->color = Color::Hex(0xE94F6A);
        tagFace->outlineWidth = 2.f;
        tagFace->raycastTarget = false;
        tagFace->SetPosition({-kSize * 0.28f, -kSize * 0.4f});
        engine::UIText* tagText = UiStyle::PhraseLabel(tag, "Label", "SKIN_NEW", {48.f, 22.f}, 16.f);
        tagText->raycastTarget = false;
        fresh->SetActive(false);
        // The ref points to the parent of both glow and tag, so one switch shows or hides them
        // together.
        avatar->newTag = fresh;
        return root;
    });
}
