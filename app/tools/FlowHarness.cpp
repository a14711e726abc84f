/*
 * Reads which named popups and buttons are on screen and works them with synthetic pointer and key
 * events. The queries share one snapshot of the drawn nodes, back to front, that pairs each named
 * node with its nearest popup: OpenPopups builds its report from it and FindButton searches it
 * from the top. Press and SendKey queue input and then run frames, so the event is handled before
 * they return. No snapshot outlives its call, because a frame may change or destroy nodes.
 */
#include "tools/FlowHarness.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIName.h"
#include "engine/ui/UIText.h"
#include "presentation/PopupAdNotify.h"

using engine::Node;
using engine::UIName;

namespace FlowHarness {

namespace {

// Named nodes as drawn, back to front, with the popup each button belongs to (its nearest
// named popup above it, if any).
struct Named {
    Node* node;
    UIName* tag;
    Node* popup;
};

// The walk starts at the parent, so a popup is not its own owner, and a button in a nested popup
// belongs to the inner one.
Node* OwningPopup(Node* n) {
    for (Node* p = n->GetParent(); p; p = p->GetParent())
        if (auto* tag = p->GetComponent<UIName>(); tag && tag->kind == UIName::POPUP) return p;
    return nullptr;
}

// A button's centre, unless a scroll viewport above it clips the centre away.
std::optional<engine::Vec2> VisibleCentre(Node* button) {
    auto* e = button->GetComponent<engine::UIElement>();
    if (!e || !e->IsActiveAndEnabled()) return std::nullopt;
    engine::Rect r = e->CanvasRect();
    // An element without area has no point to press.
    if (r.w <= 0.f || r.h <= 0.f) return std::nullopt;
    engine::Vec2 centre{r.x + r.w / 2.f, r.y + r.h / 2.f};
    // Just the centre is tested, so a partly clipped button can still count. With x 100 and width
    // 40 the centre is 120, and a viewport ending at 125 keeps it.
    for (Node* p = button->GetParent(); p; p = p->GetParent())
        for (engine::UIElement* clip : p->GetComponents<engine::UIElement>())
            if (clip->IsEnabled() && clip->clipChildren && !clip->HitTest(centre)) return std::nullopt;
    return centre;
}

// Shows and takes clicks: a button that is interactable, or another widget (a dropdown) that is enabled.
bool Pressable(Node* n) {
    if (auto* b = n->GetComponent<engine::UIButton>(); b && (!b->IsActiveAndEnabled() || !b->IsInteractable())) return false;
    return VisibleCentre(n).has_value();
}

std::vector<Named> DrawnNamed() {
    std::vector<Named> out;
    for (Node* n : engine::UI::DrawnNodes())
        if (auto* tag = n->GetComponent<UIName>()) out.push_back({n, tag, OwningPopup(n)});
    return out;
}

// The phrase key a notice shows: its text is the translation of one of the flow's keys.
std::string NoticeKey(Node* root) {
    // Matching the translated text back to its key makes the result independent of the language.
    // If two keys translate alike the earlier one wins, and a text that matches none is returned
    // as it stands.
    auto* notice = root->GetComponent<PopupAdNotify>();
    engine::UIText* text = notice ? notice->content.Get() : nullptr;
    if (!text) return "";
    for (const char* key : {"LOADING", "WATCH_AD_FAIL", "WATCH_AD_CLOSE"})
        if (text->text == engine::Localization::Get().Translate(key)) return key;
    return text->text;
}

}  // namespace

std::vector<OpenPopup> OpenPopups() {
    std::vector<Named> named = DrawnNamed();
    std::vector<OpenPopup> out;
    // Maps a popup's node to its position in out. Positions stay valid while the vector grows,
    // where pointers to its elements would not.
    std::unordered_map<Node*, size_t> index;
    for (const Named& n : named) {
        if (n.tag->kind != UIName::POPUP) continue;
        index[n.node] = out.size();
        OpenPopup p;
        p.name = n.tag->name;
        if (n.node->GetComponent<PopupAdNotify>()) p.text = NoticeKey(n.node);
        out.push_back(std::move(p));
    }
    // Buttons need a second pass so that every popup has its entry first. A button whose popup is
    // not among the drawn ones is dropped.
    for (const Named& n : named) {
        if (n.tag->kind != UIName::BUTTON || !n.popup) continue;
        auto it = index.find(n.popup);
        if (it == index.end() || !Pressable(n.node)) continue;
        out[it->second].buttons.push_back(n.tag->name);
    }
    // This comes last because index holds positions in draw order. The button lists inside each
    // popup are not reversed.
    std::reverse(out.begin(), out.end());
    return out;
}

nlohmann::ordered_json PopupsJson() {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const OpenPopup& p : OpenPopups()) {
        nlohmann::ordered_json j = {{"name", p.name}, {"buttons", p.buttons}};
        if (p.name == "PopupAdNotify") j["text"] = p.text;
        list.push_back(std::move(j));
    }
    return list;
}

Node* FindButton(const std::string& name) {
    std::vector<Named> named = DrawnNamed();
    // Walking backwards makes the topmost of several buttons with one name win. One that cannot be
    // pressed is passed over, so a lower one may be returned.
    for (auto it = named.rbegin(); it != named.rend(); ++it)
        if (it->tag->kind == UIName::BUTTON && it->tag->name == name && Pressable(it->node)) return it->node;
    return nullptr;
}

bool Press(const std::string& name) {
    Node* button = FindButton(name);
    if (!button) return false;
    // The optional holds a value here: FindButton returns just Pressable nodes, and no frame has
    // run since.
    engine::Vec2 screen = engine::UI::CanvasToScreen(*VisibleCentre(button));
    // The press itself may destroy the button, so it is held through a Ref and looked up again
    // after the frame.
    engine::Ref<Node> ref(button);
    engine::Engine& eng = engine::Engine::Get();
    // Down gets a frame of its own, so that the press owner can be read before the release.
    engine::Input::Push({engine::PointerEvent::Type::Down, screen});
    eng.RunFrames(1);
    // A veil or another popup over the button takes the press instead.
    engine::Component* owner = engine::UI::PressOwner();
    const bool took = owner && ref.Get() && owner->GetNode() == ref.Get();
    // Up is sent even when something else took the press, so the pointer is not left down for the
    // next call.
    engine::Input::Push({engine::PointerEvent::Type::Up, screen});
    eng.RunFrames(1);
    return took;
}

std::optional<engine::KeyEvent> ParseKey(const std::string& text) {
    using engine::Key;
    engine::KeyEvent e;
    std::string rest = text;
    // Prefixes may come in either order: "Ctrl+Alt+a" sets both flags and leaves "a". The match is
    // case-sensitive.
    for (;;) {
        if (rest.rfind("Alt+", 0) == 0) e.alt = true, rest = rest.substr(4);
        else if (rest.rfind("Ctrl+", 0) == 0) e.ctrl = true, rest = rest.substr(5);
        else break;
    }
    static const std::unordered_map<std::string, Key> kNamed = {
        {"Escape", Key::Escape}, {"Return", Key::Enter}, {"Enter", Key::Enter}, {"Space", Key::Space},
        {"Tab", Key::Tab},       {"Backspace", Key::Backspace}, {"Delete", Key::Delete}, {"Left", Key::Left},
        {"Right", Key::Right},   {"Up", Key::Up},         {"Down", Key::Down},    {"Home", Key::Home},
        {"End", Key::End},       {"F11", Key::F11}};
    if (auto it = kNamed.find(rest); it != kNamed.end()) {
        e.key = it->second;
        return e;
    }
    // The casts matter because isalpha is undefined for negative char values. "C" becomes 'c',
    // then Key::A + 2 with shift set, which relies on the letter keys being consecutive.
    if (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        char c = char(std::tolower(static_cast<unsigned char>(rest[0])));
        e.key = Key(int(Key::A) + (c - 'a'));
        e.shift = std::isupper(static_cast<unsigned char>(rest[0])) != 0;
        return e;
    }
    // A bare "Alt+" also ends here, since nothing is left after the prefix.
    return std::nullopt;
}

void SendKey(const engine::KeyEvent& key) {
    engine::Input::PushKey(key);
    engine::Engine::Get().RunFrames(1);
}

std::string SceneName() { return engine::SceneManager::ActiveSceneName(); }

}  // namespace FlowHarness
