/*
 * Connects the settings widgets to the services that hold the real values: Localization,
 * SoundController and PPrefWrapper. Build creates the widgets and fills the dropdown and its
 * label-to-name map; Start later copies the current values into the widgets and attaches their
 * handlers. From then on a change goes from widget to service. The started flag tells ToggleSound
 * whether the sound switch is already attached.
 */
#include "presentation/PopupSetting.h"

#include "engine/Engine.h"
#include "engine/ui/UIName.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIDropdown.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "presentation/PopupEffect.h"
#include "presentation/SliderButton.h"
#include "presentation/SoundController.h"
#include "presentation/UiStyle.h"

using engine::Color;
using engine::Node;
using engine::Ref;

namespace {
const char* const kHintKey = GameConstant::PPrefKey::HintColours;
}

// Build adds the installed languages to these two entries.
PopupSetting::PopupSetting() : languageByLocal{{"English", "English"}, {"日本", "Japanese"}} {}

void PopupSetting::Start() {
    // From here on ToggleSound goes through the slider.
    started = true;
    engine::UIDropdown* dropdown = languageDropdown.Get();
    if (dropdown) {
        Ref<PopupSetting> self(this);
        // The handler holds a Ref and checks it, so the dropdown never relies on a bare pointer to
        // the panel.
        dropdown->onValueChanged = [self](int index) {
            if (auto* p = self.Get()) p->OnLanguageChosen(index);
        };
        const std::string& current = engine::Localization::Get().CurrentLanguage();
        // Finds the option whose mapped name is the current language. With options "English", "日本"
        // and current "Japanese", index 0 maps to "English" and is passed over, and index 1 is
        // selected. Without a match the dropdown keeps its value.
        for (size_t i = 0; i < dropdown->options.size(); ++i) {
            auto it = languageByLocal.find(dropdown->options[i]);
            if (it != languageByLocal.end() && it->second == current) {
                // Selecting silently matters because the handler is already attached; a
                // notification would set the language again.
                dropdown->SetValueWithoutNotify(int(i));
                break;
            }
        }
    }
    if (SliderButton* slider = audioSliderButton.Get()) {
        SoundController* sound = SoundController::Instance();
        // Only the music flag decides the look, though the switch drives both sounds. Without a
        // controller it shows ON.
        slider->SetState(sound && !sound->isBGMOn ? SLIDER_STATE::OFF : SLIDER_STATE::ON);
        slider->onStateSwitch = [] {
            // The controller is looked up at each switch instead of being captured, so one that
            // appears later is used and a missing one is skipped.
            if (SoundController* s = SoundController::Instance()) {
                s->SwitchBGM();
                s->SwitchSFX();
            }
        };
    }
    // The same order for the hint marks: the look first, then the switch that stores them.
    if (SliderButton* hints = hintSliderButton.Get()) {
        // The fallback 1 makes the marks ON until a choice has been stored.
        hints->SetState(PPrefWrapper::GetInt(kHintKey, 1) != 0 ? SLIDER_STATE::ON : SLIDER_STATE::OFF);
        Ref<SliderButton> hintRef(hints);
        hints->onStateSwitch = [hintRef] {
            if (SliderButton* h = hintRef.Get()) PPrefWrapper::SetInt(kHintKey, h->State() == SLIDER_STATE::ON ? 1 : 0);
        };
    }
}

void PopupSetting::OnLanguageChosen(int index) {
    engine::UIDropdown* dropdown = languageDropdown.Get();
    // The index comes from the widget, so it is checked against both ends before it is used on
    // options.
    if (!dropdown || index < 0 || index >= int(dropdown->options.size())) return;
    auto it = languageByLocal.find(dropdown->options[size_t(index)]);
    if (it == languageByLocal.end()) return;  // an option without a language changes nothing
    engine::Localization::Get().SetLanguage(it->second);
}

void PopupSetting::Show() { GetNode()->SetActive(true); }

void PopupSetting::Quit() { engine::Engine::Get().QuitSaving(); }

// The dropdown is hidden first, so that its list is not left open for the next Show.
void PopupSetting::Hide() {
    if (auto* d = languageDropdown.Get()) d->Hide();
    GetNode()->SetActive(false);
}

// IsShown looks at the whole hierarchy, so under an inactive canvas this takes the Show branch
// even if the panel's own flag is set.
void PopupSetting::Toggle() {
    if (IsShown()) Hide();
    else Show();
}

bool PopupSetting::IsShown() const { return GetNode()->ActiveInHierarchy(); }

void PopupSetting::ToggleSound() {
    SliderButton* slider = audioSliderButton.Get();
    // After Start the tap must go through the slider, because Start reads the music flag just once
    // and a direct switch would leave the slider showing the old state. Before Start the slider
    // has no handler, so clicking it would not reach the controller.
    if (started && slider) {
        slider->OnClick();
        return;
    }
    // Not opened yet: the same switches; the panel reads them when it starts.
    if (SoundController* s = SoundController::Instance()) {
        s->SwitchBGM();
        s->SwitchSFX();
    }
}

namespace {

// Places a left-aligned caption in the left column; y is the row's centre and should match that of
// the control beside it. The rows are 90 apart: -150, -60 and 30.
engine::UIText* RowLabel(Node* parent, const char* name, const char* key, float y) {
    engine::UIText* t = UiStyle::PhraseLabel(parent, name, key, {170.f, 60.f}, 32.f);
    t->SetPosition({-125.f, y});
    t->alignment = engine::TextAlign::Left;
    return t;
}

}  // namespace

PopupSetting* PopupSetting::Build(Node* canvas) {
    Node* root = Node::Create("PopupSetting", canvas);
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "PopupSetting");
    UiStyle::Dim(root);
    auto* popup = root->AddComponent<PopupSetting>();
    Ref<PopupSetting> self(popup);
    // A tap on the veil beside the panel closes it.
    auto* veil = root->AddComponent<engine::UIButton>();
    veil->pressedLook = false;
    veil->onClick = [self] {
        if (auto* p = self.Get()) p->Hide();
    };

    Node* panel = UiStyle::Panel(root, "Content", {470.f, 620.f}, 36.f);
    panel->AddComponent<engine::UIButton>()->pressedLook = false;  // a press on the panel itself does nothing

    engine::UIText* title = UiStyle::PhraseLabel(panel, "Title", "SETTINGS", {340.f, 70.f}, 48.f);
    title->SetPosition({0.f, -250.f});
    title->color = UiStyle::kGold;

    RowLabel(panel, "LanguageLabel", "LANGUAGE", -150.f);
    Node* dd = Node::Create("LanguageDropdown", panel);
    auto* dropdown = dd->AddComponent<engine::UIDropdown>();
    dropdown->size = {210.f, 64.f};
    dropdown->SetPosition({105.f, -150.f});
    // One option per installed catalogue, each in its own language ("English", "日本", ...).
    for (const auto& language : engine::Localization::Get().Languages()) {
        // The label is both the visible option and the key by which Start and OnLanguageChosen
        // find the language, so the two must be added together.
        dropdown->options.push_back(language.label);
        // emplace leaves an existing key alone, so for a label the constructor already holds, the
        // constructor's name wins.
        popup->languageByLocal.emplace(language.label, language.name);
    }
    dropdown->fontSize = 28.f;
    popup->languageDropdown = dropdown;
    dd->AddComponent<engine::UIName>(engine::UIName::BUTTON, "LANGUAGE_DROPDOWN");

    RowLabel(panel, "SoundLabel", "SOUND", -60.f);
    SliderButton* slider = SliderButton::Build(panel, "SoundSwitch");
    slider->GetComponent<engine::UIElement>()->SetPosition({135.f, -60.f});
    popup->audioSliderButton = slider;
    slider->GetNode()->AddComponent<engine::UIName>(engine::UIName::BUTTON, "SOUND_SWITCH");

    RowLabel(panel, "HintLabel", "HINT_MARKS", 30.f);
    SliderButton* hints = SliderButton::Build(panel, "HintSwitch");
    hints->GetComponent<engine::UIElement>()->SetPosition({135.f, 30.f});
    popup->hintSliderButton = hints;

    UiStyle::PhraseButton(panel, "MoreGamesButton", {0.f, 140.f}, {300.f, 76.f}, UiStyle::kGold, UiStyle::kGoldDark,
                          "MORE_GAMES", {270.f, 60.f}, 32.f, [self] {
        // Calls a copy, so the action may replace onMoreGames while it runs.
        if (auto* p = self.Get())
            if (auto fn = p->onMoreGames) fn();
    });

    UiStyle::PhraseButton(panel, "CloseButton", {-100.f, 240.f}, {190.f, 76.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "CLOSE", {165.f, 60.f}, 34.f, [self] {
        if (auto* p = self.Get()) p->Hide();
    });
    // Quit is static, so this handler needs no Ref to the panel.
    UiStyle::PhraseButton(panel, "QuitButton", {100.f, 240.f}, {190.f, 76.f}, Color::Hex(0xEF6A7F), Color::Hex(0xC23A52),
                          "QUIT", {165.f, 60.f}, 34.f, [] { PopupSetting::Quit(); });

    root->AddComponent<PopupEffect>()->scaleContent = panel;
    root->SetActive(false);
    return popup;
}
