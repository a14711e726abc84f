#pragma once
// A dropdown: a face showing the chosen option's text and an arrow; a tap opens the option list
// over everything (a veil behind it closes it), a tap on an option chooses it. While selected,
// Up/Down change the choice and Enter opens the list. Options are shown as given (a language
// list shows each language in its own script).

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

class UIText;

class UIDropdown : public UIElement, public UIPointerReceiver, public UIKeyReceiver {
public:
    UIDropdown() { raycastTarget = true; }

    std::vector<std::string> options;
    std::function<void(int)> onValueChanged;
    bool interactable = true;

    float fontSize = 30.f;
    float itemHeight = 64.f;
    int maxVisibleItems = 5;  // more options scroll
    Color faceColor = Color::Hex(0xFFFFFF);
    Color textColor = Color::Hex(0x2B2140);
    Color listColor = Color::Hex(0xF4F0FF);
    Color highlightColor = Color::Hex(0xFFE08A);

    int Value() const { return value_; }
    // Out-of-range indices are ignored. onValueChanged runs when the value changed.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    const std::string& CaptionText() const;

    void Show();  // opens the list
    void Hide();
    bool IsExpanded() const { return list_.Get() != nullptr; }
    // The open list's option buttons' nodes, in option order (empty when closed).
    std::vector<Node*> ItemNodes() const;

    bool TakesPress() const override { return true; }
    void OnUIPointerUp(Vec2 canvas, bool over) override;
    bool OnUIKey(const KeyEvent& key) override;
    void OnDisable() override { Hide(); }
    void OnDestroy() override { Hide(); }
    void DrawUI(RenderContext& ctx, const Affine2& toCanvas) override;

private:
    int value_ = 0;
    Ref<Node> list_;
};

}  // namespace engine
