#pragma once
// Tabs: one button per page; choosing a tab shows its page and hides the others, and colours
// the tab buttons' faces (the chosen one in selectedColor).

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class UIButton;

class UITabs : public Component {
public:
    struct Tab {
        Ref<UIButton> button;
        Ref<Node> page;
    };
    std::vector<Tab> tabs;
    Color selectedColor = Color::Hex(0xF6C445);
    Color idleColor = Color::Hex(0x8E7CC3);
    std::function<void(int)> onTabChanged;

    // Adds a tab; its button's click selects it.
    int Add(UIButton* button, Node* page);
    // Out-of-range indices are ignored.
    void Select(int index);
    int Selected() const { return selected_; }

private:
    int selected_ = -1;
};

}  // namespace engine
