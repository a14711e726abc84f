/*
 * Makes the battle playable from the keyboard. Arrows move a focus over the towers and floors, and
 * Enter or Space sends a tap at the focused floor through engine::Input, so that it travels the
 * same way as a pointer's. OnKey deals first with the keys that work anywhere, then with those
 * that depend on whether a popup is open. The focus lives in towerIndex, floorIndex, focusShown
 * and hiddenByPointer; a pointer press hides it, a key brings it back, and LateUpdate keeps it in
 * range and draws the marker around the floor.
 */
#include "battle/KeyboardControl.h"

#include <algorithm>
#include <cmath>

#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TapArea.h"
#include "engine/ui/UIButton.h"
#include "presentation/PopupLose.h"
#include "presentation/PopupSetting.h"
#include "presentation/SoundController.h"
#include "presentation/SoundSign.h"
#include "world/Floor.h"
#include "world/Tower.h"

using engine::Key;
using engine::Node;
using engine::Vec2;

void KeyboardControl::AddPopup(Node* root, std::function<void()> close, std::vector<std::string> mainButtons,
                               Arrows arrows) {
    if (!root) return;
    // Popups whose node has been destroyed are dropped whenever a new one is added, so the list
    // does not fill with dead entries.
    std::erase_if(popups, [](const Popup& p) { return !p.root.Get(); });
    popups.push_back({engine::Ref<Node>(root), std::move(close), std::move(mainButtons), std::move(arrows)});
}

namespace {
// The first node called `name` under `root` that shows and takes clicks.
engine::UIButton* ShownButton(Node* root, const std::string& name) {
    if (!root->ActiveInHierarchy()) return nullptr;
    // A node with the right name whose button is disabled does not end the search; its children
    // and later siblings are still tried.
    if (root->Name() == name)
        if (auto* b = root->GetComponent<engine::UIButton>(); b && b->IsEnabled() && b->IsInteractable()) return b;
    for (auto& child : root->Children())
        if (auto* b = ShownButton(child.get(), name)) return b;
    return nullptr;
}
}  // namespace

void KeyboardControl::PressMainButton() {
    // The settings sit over everything: they have no main button.
    if (auto* s = popupSetting.Get(); s && s->IsShown()) return;
    if (const Popup* top = TopOpenPopup()) {
        // The names are tried in the order given to AddPopup, so an earlier one wins when several
        // buttons are showing.
        for (const std::string& name : top->mainButtons)
            if (engine::UIButton* b = ShownButton(top->root.Get(), name)) {
                b->Click();
                // Leave at once: the click may change the popup list that `top` and `name` point
                // into.
                return;
            }
        return;  // none showing on the top popup: nothing behind it is pressed
    }
    if (auto* l = popupLose.Get(); l && l->IsShown()) l->OnRestartButton();
}

bool KeyboardControl::AnyPopupOpen() const {
    if (auto* s = popupSetting.Get(); s && s->IsShown()) return true;
    if (auto* l = popupLose.Get(); l && l->IsShown()) return true;
    // Registered popups count as open by their node being active in the hierarchy, while the
    // settings and the lose popup are asked directly.
    for (const Popup& p : popups)
        if (Node* n = p.root.Get(); n && n->ActiveInHierarchy()) return true;
    return false;
}

namespace {
// Sibling indices from the root down: a later path is drawn over an earlier one.
std::vector<int> DrawPath(const Node* n) {
    // The walk goes upward and is then reversed: a node at index 1, under a parent at 2, under a
    // root at 0, gives {0, 2, 1}.
    std::vector<int> path;
    for (; n; n = n->GetParent()) path.push_back(n->GetSiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}
}  // namespace

// The result points into `popups`, so it is valid only until that list changes.
const KeyboardControl::Popup* KeyboardControl::TopOpenPopup() const {
    const Popup* top = nullptr;
    std::vector<int> topPath;
    for (const Popup& p : popups) {
        Node* n = p.root.Get();
        if (!n || !n->ActiveInHierarchy()) continue;
        std::vector<int> path = DrawPath(n);
        // Vectors compare element by element, so {0, 2, 1} beats {0, 1, 5} at the second step. A
        // popup nested in another has the longer path and beats its parent. On equal paths the one
        // registered first stays.
        if (!top || path > topPath) {
            top = &p;
            topPath = std::move(path);
        }
    }
    return top;
}

void KeyboardControl::CloseTopPopup() {
    // The settings first (they may sit over another popup), then the popup drawn on top.
    if (auto* s = popupSetting.Get(); s && s->IsShown()) {
        s->Hide();
        return;
    }
    if (const Popup* top = TopOpenPopup()) {
        // The function is copied before the call, because closing may change the popup list and
        // destroy the stored one while it runs.
        if (auto close = top->close) close();
        return;  // an open popup without a close stays, and nothing else closes behind it
    }
    // The lose popup is left by its restart, as Enter does.
    if (auto* l = popupLose.Get(); l && l->IsShown()) {
        l->OnRestartButton();
        return;
    }
    // With nothing open, the same key opens the settings instead.
    if (auto* s = popupSetting.Get()) s->Show();
}

// The hero's tower counts as one: with three enemy towers the result is 4 and the valid indices
// run from 0 to 3.
int KeyboardControl::TowerCount() const {
    GameController* gc = GameController::Instance();
    return gc ? 1 + int(gc->EnemyTowers().size()) : 0;
}

// Index 0 is the hero's tower and index i the enemy tower i − 1, nearest first. When a tower is
// conquered the enemy indices shift down by one.
Tower* KeyboardControl::TowerAt(int index) const {
    GameController* gc = GameController::Instance();
    if (!gc) return nullptr;
    if (index == 0) return gc->MyTower();
    if (index < 1 || index > int(gc->EnemyTowers().size())) return nullptr;
    return gc->EnemyTowers()[size_t(index - 1)].Get();
}

Floor* KeyboardControl::FocusedFloor() const {
    Tower* t = TowerAt(towerIndex);
    return t ? t->GetFloor(floorIndex) : nullptr;
}

void KeyboardControl::Clamp() {
    int towers = TowerCount();
    // The tower is settled first, because the range of floors depends on which tower it is.
    towerIndex = towers > 0 ? std::clamp(towerIndex, 0, towers - 1) : 0;
    Tower* t = TowerAt(towerIndex);
    int floors = t ? t->FloorCount() : 0;
    floorIndex = floors > 0 ? std::clamp(floorIndex, 0, floors - 1) : 0;
}

void KeyboardControl::ShowFocus() {
    // It starts on the nearest enemy tower's bottom floor.
    focusShown = true;
    // With no enemy tower left, Clamp brings this back to 0, the hero's own tower.
    towerIndex = 1;
    floorIndex = 0;
    Clamp();
}

void KeyboardControl::MoveFocus(int towers, int floors) {
    if (hiddenByPointer) {
        // Back from the mouse: show the focus where it was first.
        hiddenByPointer = false;
        focusShown = true;
        Clamp();
        return;
    }
    if (!focusShown) {
        // The first arrow only shows where the focus is.
        ShowFocus();
        return;
    }
    // A sideways step keeps the floor index as far as the new tower allows: from index 5 into a
    // tower of three floors it lands on index 2.
    towerIndex += towers;
    floorIndex += floors;
    Clamp();
}

// Finds a point on the floor that the interface does not cover, as a tap there would not reach the
// floor. `screen` is written only when the result is true.
bool KeyboardControl::TouchPoint(Floor* floor, Vec2& screen) {
    auto* area = floor ? floor->GetComponent<engine::TapArea>() : nullptr;
    engine::Camera* cam = engine::Camera::Main();
    if (!area || !cam || !area->IsActiveAndEnabled()) return false;
    // Fractions of the tap area, the centre first and then a point towards each side. On an area
    // 200 wide, 0.3 lies 40 left of the centre.
    for (Vec2 k : {Vec2{0.5f, 0.5f}, {0.3f, 0.5f}, {0.7f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.75f}}) {
        Vec2 local = area->offset + Vec2{(k.x - 0.5f) * area->size.x, (k.y - 0.5f) * area->size.y};
        Vec2 s = cam->WorldToScreenPoint(area->GetNode()->TransformPoint(local));
        if (!engine::Input::IsOverHandler(s, engine::Input::kWorldPriority)) {
            screen = s;
            return true;
        }
    }
    return false;
}

void KeyboardControl::TapFocused() {
    if (hiddenByPointer) {
        MoveFocus(0, 0);  // shows it; the next press taps
        return;
    }
    // Unlike the first arrow, the first Enter does both: it shows the focus and taps the floor.
    if (!focusShown) ShowFocus();
    Vec2 screen;
    if (TouchPoint(FocusedFloor(), screen)) {
        // Keeps at most eight taps waiting to be recognised, dropping the oldest.
        if (ownTaps.size() >= 8) ownTaps.erase(ownTaps.begin());  // a tap that never arrived
        // Noted before the tap is sent, so OnPointerDown can recognise it even if it is delivered
        // within the call.
        ownTaps.push_back(screen);
        engine::Input::Tap(screen);
    }
}

bool KeyboardControl::OnPointerDown(Vec2 screen) {
    // The comparison is exact because the tap carries the very coordinates noted in TapFocused.
    // One entry accounts for one press and is then removed, so a later real press at the same spot
    // hides the focus as usual.
    auto own = std::find_if(ownTaps.begin(), ownTaps.end(), [screen](Vec2 p) { return p.x == screen.x && p.y == screen.y; });
    if (own != ownTaps.end()) {
        ownTaps.erase(own);
        return false;
    }
    // Only the display is switched off; the indices stay, so the next arrow or Enter brings the
    // focus back to the same place. The press itself is not claimed.
    if (focusShown) {
        focusShown = false;
        hiddenByPointer = true;
    }
    return false;
}

// Returns true for the keys handled here, including repeats that do nothing, so that a held key is
// not passed on.
bool KeyboardControl::OnKey(const engine::KeyEvent& key) {
    if (!key.down) return false;
    // Ctrl+Q quits from anywhere, as the settings panel's Quit does.
    if (key.key == Key::Q && key.ctrl) {
        if (!key.repeat) engine::Engine::Get().QuitSaving();
        return true;
    }
    // Alt+Enter has to be caught before the switches below, where Enter would tap the focused
    // floor.
    if (key.key == Key::F11 || (key.key == Key::Enter && key.alt)) {
        if (key.repeat) return true;
        engine::Platform& platform = engine::Engine::Get().GetPlatform();
        platform.SetFullscreen(!platform.IsFullscreen());
        return true;
    }
    switch (key.key) {
        case Key::Escape:
            if (!key.repeat) CloseTopPopup();
            return true;
        case Key::M:
            if (key.repeat) return true;
            if (auto* s = popupSetting.Get()) {
                // Toggled before the flag is read, so the sign shows the new state.
                s->ToggleSound();
                SoundController* sound = SoundController::Instance();
                if (auto* sign = soundSign.Get(); sign && sound) sign->Show(sound->isBGMOn);
            }
            return true;
        default: break;
    }
    // Escape and M have been handled above and so work over an open popup; the keys from here on
    // depend on this.
    const bool blocked = AnyPopupOpen();
    switch (key.key) {
        case Key::R:
            // With restartKey off the key is still taken, but does nothing.
            if (key.repeat || !restartKey) return true;
            // The lose popup makes `blocked` true, so it has to be tested first for R to restart
            // from it.
            if (auto* l = popupLose.Get(); l && l->IsShown()) l->OnRestartButton();
            else if (!blocked)
                if (auto* gc = GameController::Instance()) gc->Screens().HUDRestart();
            return true;
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
            if (blocked) {
                // Only the popup on top, and not under the settings, takes the arrows.
                const Popup* top = TopOpenPopup();
                auto* s = popupSetting.Get();
                if (top && top->arrows && !(s && s->IsShown()) && !key.repeat)
                    top->arrows(key.key == Key::Left ? -1 : key.key == Key::Right ? 1 : 0,
                                key.key == Key::Up ? -1 : key.key == Key::Down ? 1 : 0);
                return true;
            }
            // Up is +1 here because floor indices grow upward, while a popup above gets −1 for Up.
            // A held arrow keeps moving the focus, but a popup ignores its repeats.
            MoveFocus(key.key == Key::Left ? -1 : key.key == Key::Right ? 1 : 0,
                      key.key == Key::Up ? 1 : key.key == Key::Down ? -1 : 0);
            return true;
        case Key::Enter:
        case Key::Space:
            // Holding the key must not press a button or tap a floor again and again.
            if (key.repeat) return true;
            if (blocked) PressMainButton();
            else TapFocused();
            return true;
        default: return false;
    }
}

void KeyboardControl::Awake() {
    Singleton<KeyboardControl>::Awake();
    // The marker is made once; a further Awake keeps the one that exists.
    if (marker.Get()) return;
    Node* n = Node::Create("KeyboardFocus");
    // One unit wide and high, so that LateUpdate can use the floor's size directly as the scale.
    // The fill is transparent and leaves the floor visible.
    engine::Shape ring = engine::Shape::RoundedRect({0.f, 0.f}, {1.f, 1.f}, 0.08f, engine::Color(1, 1, 1, 0));
    ring.WithOutline(5.f, engine::Color::Hex(0xFFD34D));
    auto* sprite = n->AddComponent<engine::SpriteRenderer>(std::vector<engine::Shape>{ring});
    sprite->sortingLayer = engine::SortingLayer::Foreground;
    sprite->sortingOrder = 50;
    n->SetActive(false);
    marker = n;
}

void KeyboardControl::OnEnable() {
    // Keys are registered ten above the interface's priority and pointer presses ten below it.
    engine::Input::AddKeyHandler(this, engine::Input::kInterfacePriority + 10);
    engine::Input::AddHandler(this, engine::Input::kInterfacePriority - 10);
}

void KeyboardControl::OnDisable() {
    // Both registrations hold this object's pointer, so both have to go when it is disabled.
    engine::Input::RemoveKeyHandler(this);
    engine::Input::RemoveHandler(this);
}

// Tells what the last LateUpdate left: a change of focus shows here only after the next one.
bool KeyboardControl::MarkerShown() const {
    Node* m = marker.Get();
    return m && m->ActiveSelf();
}

void KeyboardControl::LateUpdate() {
    Node* m = marker.Get();
    if (!m) return;
    // Towers leave the list and floors come and go during play, so the indices are brought back
    // into range each frame.
    if (focusShown) Clamp();
    // An open popup hides the marker but leaves focusShown alone, so the marker returns when the
    // popup closes.
    Floor* floor = focusShown && !AnyPopupOpen() ? FocusedFloor() : nullptr;
    auto* area = floor ? floor->GetComponent<engine::TapArea>() : nullptr;
    if (!area || !area->IsActiveAndEnabled()) {
        if (m->ActiveSelf()) m->SetActive(false);
        return;
    }
    if (!m->ActiveSelf()) m->SetActive(true);
    Vec2 centre = area->GetNode()->TransformPoint(area->offset);
    // Half the area's size in world units, taken as the distance from its centre to a corner,
    // which brings in the node's scale. An area of 4×2 on a node scaled by 1.5 gives 3 and 1.5, so
    // the marker is 6×3 before the pulse. The absolute values below allow for a mirrored node.
    Vec2 span = area->GetNode()->TransformPoint(area->offset + area->size * 0.5f) - centre;
    // Swings between 0.96 and 1.04 about once a second; unscaled time keeps it going when
    // timeScale is 0.
    float pulse = 1.f + 0.04f * std::sin(float(engine::Time::unscaledTime) * 6.f);
    m->SetPosition({centre.x, centre.y, 0.f});
    m->SetLocalScale({std::fabs(span.x) * 2.f * pulse, std::fabs(span.y) * 2.f * pulse, 1.f});
}
