/*
 * Shows one page out of several and colours the buttons to match. Add ties each button to its
 * index, and Select then updates pages, colours and the callback together.
 */
#include "engine/ui/UITabs.h"

#include "engine/Node.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"

namespace engine {

int UITabs::Add(UIButton* button, Node* page) {
    int index = int(tabs.size());
    tabs.push_back({Ref<UIButton>(button), Ref<Node>(page)});
    if (button) {
        Ref<UITabs> self(this);
        // Replaces the button's earlier click handler. The index is fixed here, so reordering tabs
        // later would make buttons open the wrong page.
        button->onClick = [self, index] {
            if (auto* t = self.Get()) t->Select(index);
        };
    }
    // The first tab selects itself, which also runs onTabChanged if it is already set.
    if (selected_ < 0) Select(index);
    else if (page) page->SetActive(false);
    return index;
}

void UITabs::Select(int index) {
    if (index < 0 || index >= int(tabs.size())) return;
    bool changed = index != selected_;
    selected_ = index;
    for (size_t i = 0; i < tabs.size(); ++i) {
        const bool on = int(i) == index;
        if (Node* page = tabs[i].page.Get()) page->SetActive(on);
        if (UIButton* b = tabs[i].button.Get())
            if (auto* face = b->GetComponent<UIImage>()) {
                face->color = on ? selectedColor : idleColor;
                face->gradientBottom.reset();
            }
    }
    if (changed && onTabChanged) onTabChanged(index);
}

}  // namespace engine
