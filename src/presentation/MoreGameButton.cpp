#include "presentation/MoreGameButton.h"

#include "engine/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/UIButton.h"

void MoreGameButton::Awake() {
    // The button's own action (closing a popup, say) runs after the store opens.
    if (auto* button = GetComponent<engine::UIButton>())
        button->onClick = [then = button->onClick] {
            OpenStore();
            if (then) then();
        };
}

bool MoreGameButton::OpenStore() {
    if (engine::UrlOpener::Open(kStoreSearchWeb)) return true;
    engine::Log::Warning("[MoreGameButton] The store page could not be opened");
    return false;
}
