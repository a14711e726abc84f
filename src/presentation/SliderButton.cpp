/*
 * Build assembles a transparent button face with two overlaid looks, and Awake routes the button's
 * events to this component. A click goes through OnClick to SetState, which notifies onStateSwitch
 * and lets ShowLook activate the look that matches state.
 */
#include "presentation/SliderButton.h"

#include "engine/Node.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/UiStyle.h"

using engine::Color;
using engine::Node;

void SliderButton::SetState(SLIDER_STATE value) {
    state = value;
    // Calling a copy keeps the running function alive even if the handler replaces onStateSwitch.
    if (auto fn = onStateSwitch) fn();
    // Reads state afresh, so a change made by the handler is what gets shown.
    ShowLook();
}

void SliderButton::OnClick() { SetState(state == SLIDER_STATE::OFF ? SLIDER_STATE::ON : SLIDER_STATE::OFF); }

void SliderButton::OnPointerDown() { engine::UIEventSystem::SetSelectedObject(GetNode()); }

void SliderButton::OnPointerUp() {
    // The check leaves alone a selection that moved to another object during the press.
    if (engine::UIEventSystem::SelectedObject() == GetNode()) engine::UIEventSystem::SetSelectedObject(nullptr);
}

void SliderButton::ShowLook() {
    if (Node* on = onState.Get()) on->SetActive(state == SLIDER_STATE::ON);
    if (Node* off = offState.Get()) off->SetActive(state == SLIDER_STATE::OFF);
}

void SliderButton::Awake() {
    ShowLook();
    if (auto* button = GetComponent<engine::UIButton>()) {
        // The handlers hold a Ref, so an event arriving after this component is destroyed does
        // nothing.
        engine::Ref<SliderButton> self(this);
        button->onClick = [self] {
            if (auto* s = self.Get()) s->OnClick();
        };
        button->onPointerDown = [self] {
            if (auto* s = self.Get()) s->OnPointerDown();
        };
        button->onPointerUp = [self] {
            if (auto* s = self.Get()) s->OnPointerUp();
        };
    }
}

namespace {

// One look of the switch: a pill track with the knob at one end and the state's word.
Node* Look(Node* parent, const char* name, bool on) {
    Node* n = Node::Create(name, parent);
    auto* track = n->AddComponent<engine::UIImage>();
    track->Stretch();
    track->kind = engine::ShapeKind::Capsule;
    track->color = on ? UiStyle::kGreen : Color::Hex(0x9A93B0);
    track->gradientBottom = on ? UiStyle::kGreenDark : Color::Hex(0x6E6785);
    track->outlineWidth = 3.f;
    // Track and knob take no raycasts, which leaves presses to the face made in Build.
    track->raycastTarget = false;
    Node* knob = Node::Create("Knob", n);
    auto* k = knob->AddComponent<engine::UIImage>();
    k->kind = engine::ShapeKind::Ellipse;
    k->size = {50.f, 50.f};
    k->anchorMin = k->anchorMax = {on ? 1.f : 0.f, 0.5f};
    // On the 150-wide face this puts the knob at x 118 when on and 32 when off; the word goes
    // opposite, at 46 or 104.
    k->SetPosition({on ? -32.f : 32.f, 0.f});
    k->color = Color::Hex(0xFFFFFF);
    k->outlineWidth = 3.f;
    k->raycastTarget = false;
    engine::UIText* word = UiStyle::PhraseLabel(n, "Label", on ? "ON" : "OFF", {70.f, 44.f}, 28.f);
    word->anchorMin = word->anchorMax = {on ? 0.f : 1.f, 0.5f};
    word->SetPosition({on ? 46.f : -46.f, 0.f});
    return n;
}

}  // namespace

SliderButton* SliderButton::Build(Node* parent, const char* name) {
    Node* n = Node::Create(name, parent);
    auto* face = n->AddComponent<engine::UIImage>();
    face->size = {150.f, 64.f};
    face->color = Color(1, 1, 1, 0);
    // Must precede the SliderButton, whose Awake looks for the button and wires nothing if there
    // is none.
    n->AddComponent<engine::UIButton>();
    Node* onLook = Look(n, "On", true);
    Node* offLook = Look(n, "Off", false);
    auto* slider = n->AddComponent<SliderButton>();
    slider->onState = onLook;
    slider->offState = offLook;
    // The looks are assigned after the component is added, so an Awake that already ran could not
    // have switched them.
    slider->ShowLook();
    return slider;
}
