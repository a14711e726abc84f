/*
 * Opens a named popup in the battle scene, at once or after a delay. ScheduleGalleryPopup puts a
 * GalleryOpener component on a new node; its Update waits for the set time, then calls
 * OpenGalleryPopup once and logs the reason if that fails. OpenGalleryPopup finds the matching
 * component in the current scene, so the scene must already be built when it runs.
 */
#include "tools/PopupGallery.h"

#include "battle/GameController.h"
#include "engine/Input.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/UIDropdown.h"
#include "meta/PopupEnemyInfo.h"
#include "presentation/PopupAdNotify.h"
#include "presentation/PopupLose.h"
#include "presentation/PopupMoreGame.h"
#include "presentation/PopupSetting.h"
#include "presentation/PopupWin.h"

// The list and the branches of OpenGalleryPopup are kept in step by hand: a name added here also
// needs a branch there, or it ends as an unknown popup.
const std::vector<std::string>& PopupGalleryNames() {
    static const std::vector<std::string> names{"settings", "language", "win",     "lose",       "loading",
                                                "ad-failed", "ad-closed", "more-games", "coming-soon", "keyboard"};
    return names;
}

namespace {
template <class T> T* Find() { return engine::Scene::Current().FindComponent<T>(); }
}  // namespace

bool OpenGalleryPopup(const std::string& name, std::string& error) {
    // Fills in the error and returns false, so a branch can report and leave in one statement.
    auto missing = [&](const char* what) {
        error = std::string("the battle scene has no ") + what;
        return false;
    };
    auto& loc = engine::Localization::Get();
    if (name == "settings" || name == "language") {
        auto* p = Find<PopupSetting>();
        if (!p) return missing("settings panel");
        p->Show();
        if (name == "language") {
            if (!p->languageDropdown.Get()) return missing("language dropdown");
            // Opened once the panel has popped in, as a player would.
            engine::Ref<engine::UIDropdown> dropdown = p->languageDropdown;
            // The call runs 0.7 seconds later, when the panel may be gone. The lambda holds a Ref
            // by value and asks it again instead of keeping a raw pointer.
            engine::Tween::DelayedCall(0.7f, [dropdown] {
                if (auto* d = dropdown.Get()) d->Show();
            });
        }
        return true;
    }
    if (name == "win") {
        auto* p = Find<PopupWin>();
        if (!p) return missing("win popup");
        p->Show();
        return true;
    }
    if (name == "lose") {
        auto* p = Find<PopupLose>();
        if (!p) return missing("lose popup");
        p->Show();
        return true;
    }
    if (name == "loading" || name == "ad-failed" || name == "ad-closed") {
        auto* p = Find<PopupAdNotify>();
        if (!p) return missing("notice popup");
        const char* key = name == "loading" ? "LOADING" : name == "ad-failed" ? "WATCH_AD_FAIL" : "WATCH_AD_CLOSE";
        // The second argument is false for "loading" alone; the two ad notices pass true.
        p->Show(loc.Translate(key), name != "loading");
        return true;
    }
    if (name == "more-games") {
        auto* p = Find<PopupMoreGame>();
        if (!p) return missing("more-games popup");
        p->Show();
        return true;
    }
    if (name == "coming-soon") {
        GameController* gc = GameController::Instance();
        // Without a controller the panel counts as missing, so both cases give the same error.
        engine::Node* panel = gc ? gc->Screens().comingSoonPanel.Get() : nullptr;
        if (!panel) return missing("coming-soon panel");
        panel->SetActive(true);
        return true;
    }
    if (name == "keyboard") {
        // Not a popup: the focus marker of keyboard play, as the first arrow shows it.
        engine::KeyEvent up;
        up.key = engine::Key::Up;
        engine::Input::PushKey(up);
        return true;
    }
    error = "unknown popup \"" + name + "\"";
    return false;
}

namespace {

class GalleryOpener : public engine::Component {
public:
    std::string name;
    float at = 0.f;
    void Update() override {
        // A first start introduces level 1's enemy after the camera's overview: that codex page
        // is put away whenever it shows, so the popup asked for is the one on screen.
        if (auto* codex = Find<PopupEnemyInfo>(); codex && codex->IsShown() && name != "codex") codex->Close();
        // The codex check above stands before this return on purpose: it goes on closing that page
        // in later frames, after the popup has opened.
        if (opened || engine::Time::unscaledTime < at) return;
        // Set before the attempt, so a popup that cannot open is reported once and not tried again
        // each frame.
        opened = true;
        std::string error;
        if (!OpenGalleryPopup(name, error)) engine::Log::Error("--popup {}: {}", name, error);
    }
    bool opened = false;
};

}  // namespace

void ScheduleGalleryPopup(const std::string& name, float seconds) {
    engine::Node* n = engine::Node::Create("GalleryOpener");
    auto* opener = n->AddComponent<GalleryOpener>();
    opener->name = name;
    // An absolute moment on the unscaled clock, which a paused or slowed game does not hold back:
    // asked at 10.0 with 1.5 seconds, it opens at 11.5.
    opener->at = float(engine::Time::unscaledTime) + seconds;
}
