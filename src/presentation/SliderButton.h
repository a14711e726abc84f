#pragma once
// The settings panel's ON/OFF switch. A tap toggles it: the state is stored, then onStateSwitch
// runs, then the matching look (onState or offState) is shown. Pressing it makes it the
// interface's selected object; releasing clears the selection.

#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

enum class SLIDER_STATE : int {
    ON = 0,
    OFF = 1,
};

class SliderButton : public engine::Component {
public:
    engine::Ref<engine::Node> onState;
    engine::Ref<engine::Node> offState;
    std::function<void()> onStateSwitch;

    SLIDER_STATE State() const { return state; }
    void SetState(SLIDER_STATE value);

    void OnClick();
    void OnPointerDown();
    void OnPointerUp();
    void Awake() override;

    // The switch's face, looks and button under `parent`.
    static SliderButton* Build(engine::Node* parent, const char* name);

private:
    void ShowLook();
    SLIDER_STATE state = SLIDER_STATE::ON;
};
