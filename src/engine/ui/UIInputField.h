#pragma once
// A one-line text box. A tap selects it (keyboard focus): the platform then delivers typed text,
// including what an input method composes (Japanese), shown underlined at the caret until it is
// committed. Backspace/Delete/Left/Right/Home/End edit; Enter or Escape, or a tap elsewhere, ends
// the edit (onEndEdit).

#include <functional>
#include <string>

#include "engine/ui/UIElement.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

class UIInputField : public UIElement, public UIPointerReceiver, public UIKeyReceiver {
public:
    UIInputField() { raycastTarget = true; }

    std::string placeholder;
    int characterLimit = 0;  // code points; 0 = none
    bool interactable = true;
    float fontSize = 30.f;
    Color backgroundColor = Color::Hex(0xFFFFFF);
    Color textColor = Color::Hex(0x2B2140);
    Color placeholderColor = Color(0.17f, 0.13f, 0.25f, 0.45f);
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

    const std::string& Text() const { return text_; }
    // Cut to the limit (whole code points); invalid UTF-8 and control characters are dropped.
    void SetText(const std::string& text);
    // Byte offset of the caret in Text(), always on a code point boundary.
    size_t CaretPosition() const { return caret_; }
    const std::string& Composition() const { return composition_; }
    bool IsFocused() const;

    void Select();
    void Deselect();

    bool TakesPress() const override { return true; }
    void OnUIPointerUp(Vec2 canvas, bool over) override;
    bool OnUIKey(const KeyEvent& key) override;
    bool OnUIText(const std::string& utf8) override;
    bool OnUIComposition(const std::string& utf8, int cursor) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnDisable() override;
    void DrawUI(RenderContext& ctx, const Affine2& toCanvas) override;

private:
    void Insert(const std::string& utf8);
    void Changed();
    std::string text_;
    std::string composition_;
    size_t caret_ = 0;
    bool focused_ = false;
};

}  // namespace engine
