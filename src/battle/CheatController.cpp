/*
 * Turns quick presses on a hidden button into a panel that jumps to a level or unlocks design
 * mode. Build makes the nodes and wires their clicks; the keypad reaches Type and Backspace, which
 * edit the text of the selected field, and RefreshFields redraws both fields from that state. The
 * two confirm methods read those texts: one clamps the number and loads the level, the other
 * compares the code and calls ActivateDesignMode. Start enters design mode without a code when
 * MainMenuScene::isDesigningLevel or a command-line sheet asks for it.
 */
#include "battle/CheatController.h"

#include <algorithm>
#include <charconv>

#include "battle/DesignSheet.h"
#include "battle/GameController.h"
#include "battle/LogCanvas.h"
#include "battle/MainMenuScene.h"
#include "engine/ui/UIName.h"
#include "engine/Node.h"
#include "engine/Timers.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "foundation/BuildSettings.h"
#include "level/LevelController.h"
#include "level/SheetWatcher.h"
#include "presentation/UiStyle.h"

using engine::Node;
using engine::Ref;

namespace {

// Same length and same characters, looked at in full whatever the first difference.
bool SameCode(const std::string& typed, const std::string& code) {
    // The loop indexes both strings by code.size(), so unequal lengths must leave first. Two empty
    // strings would compare as equal; OnConfirmPassword rules that case out itself.
    if (typed.size() != code.size()) return false;
    unsigned char diff = 0;
    // XOR gives 0 for equal characters and OR keeps a difference once found: "12" against "13"
    // adds 0, then 1, and no later match can clear it.
    for (size_t i = 0; i < code.size(); ++i) diff |= static_cast<unsigned char>(typed[i] ^ code[i]);
    return diff == 0;
}

}  // namespace

// The command line wins over the build setting, and an empty path means the cloud export.
// ActivateDesignMode and DesignSheet::Reload both ask here, so the file being watched is also the
// one the reload button reads.
std::filesystem::path CheatController::LocalSheet() {
    if (!commandLineSheet.empty()) return commandLineSheet;
    return BuildSettings::Text(SettingKey::DesignSheetFile);
}

void CheatController::Start() {
    // A password set before Start is kept; the build setting only fills an empty one.
    if (password.empty()) password = BuildSettings::Text(SettingKey::DesignAccessCode);
    RefreshFields();
    // Design mode lasts for the whole run; a designer who starts the game on a local sheet is
    // in it from the start.
    if (MainMenuScene::isDesigningLevel || !commandLineSheet.empty()) ActivateDesignMode();
}

// --- the hidden button -----------------------------------------------------------------

void CheatController::OnCheatButtonClick() {
    ++pressCount;
    // An engine timer, not a tween: a level jump kills every tween, and a reset lost there would
    // leave the count past five for good.
    Ref<CheatController> self(this);
    // Each press starts its own timer, and the first to fire clears the whole count. Presses at 0,
    // 0.5, 1.0 and 1.5 s are wiped at 2.0 s, so a fifth at 2.2 s counts as 1. Real time keeps the
    // window the same length when the game is slowed.
    engine::Timers::After(kPressWindowSeconds, [self] {
        if (auto* c = self.Get()) c->pressCount = 0;
    }, engine::Timers::Clock::Real, this);
    // Equality, not "at least": a sixth quick press does not run OpenPanel again, which would move
    // the selection back to the level field under the player's hand.
    if (pressCount == pressCountToOpen) OpenPanel();
}

void CheatController::OpenPanel() {
    if (Node* p = cheatPanel.Get()) p->SetActive(true);
    // The selection outlives a close. Without this reset the keypad could type into the code field
    // after ActivateDesignMode has hidden its row.
    SelectField(Field::Level);
}

void CheatController::ClosePanel() {
    if (Node* p = cheatPanel.Get()) p->SetActive(false);
    // A half-typed code is dropped on close, while the level text stays for the next opening.
    SetCodeText("");
}

bool CheatController::IsPanelOpen() const {
    Node* p = cheatPanel.Get();
    return p && p->ActiveSelf();
}

// --- the fields and the keypad -----------------------------------------------------------

void CheatController::SelectField(Field field) {
    selected = field;
    RefreshFields();
}

void CheatController::Type(char digit) {
    if (digit < '0' || digit > '9') return;
    std::string& text = selected == Field::Level ? levelText : codeText;
    // A full field ignores further digits. Six level digits give at most 999999, which fits the
    // int that OnConfirmLevel parses into; SetLevelText and SetCodeText do not apply these limits.
    if (text.size() >= (selected == Field::Level ? kLevelDigits : kCodeDigits)) return;
    text.push_back(digit);
    RefreshFields();
}

void CheatController::Backspace() {
    std::string& text = selected == Field::Level ? levelText : codeText;
    if (!text.empty()) text.pop_back();
    RefreshFields();
}

void CheatController::SetLevelText(std::string text) {
    levelText = std::move(text);
    RefreshFields();
}

void CheatController::SetCodeText(std::string text) {
    codeText = std::move(text);
    RefreshFields();
}

void CheatController::RefreshFields() {
    if (auto* l = levelInputField.Get()) l->SetText(levelText.empty() ? std::string("-") : levelText);
    if (auto* c = passWordText.Get()) {
        // The code is never shown: one dot per digit.
        std::string dots;
        for (size_t i = 0; i < codeText.size(); ++i) dots += "\xE2\x97\x8F";
        c->SetText(dots.empty() ? std::string("-") : dots);
    }
    auto mark = [](engine::UIText* t, bool on) {
        if (!t) return;
        // FieldBox puts the text inside the button that carries the outline, so the image to
        // recolour is on the text's parent. A text without a parent, or a parent without an image,
        // is passed over.
        if (auto* face = t->GetNode()->GetParent() ? t->GetNode()->GetParent()->GetComponent<engine::UIImage>() : nullptr)
            face->outlineColor = on ? UiStyle::kGold : engine::Color::Hex(0x2B2140);
    };
    mark(levelInputField.Get(), selected == Field::Level);
    mark(passWordText.Get(), selected == Field::Code);
}

// --- confirming ---------------------------------------------------------------------------

void CheatController::OnConfirmLevel() {
    int level = 1;
    auto [end, ec] = std::from_chars(levelText.data(), levelText.data() + levelText.size(), level);
    // Only a text that is a number to its last character counts. "12a" stops at the "a", an
    // overflowing number sets ec, and an empty text parses nothing; all of them fall back to level
    // 1.
    if (ec != std::errc() || end != levelText.data() + levelText.size() || levelText.empty()) level = 1;
    LevelController* lc = LevelController::Instance();
    if (lc) {
        // With 40 levels, "0" becomes 1 and "250" becomes 40. The inner max keeps the upper bound
        // at 1 when the list is empty, because std::clamp needs its low bound not to exceed the
        // high one.
        level = std::clamp(level, 1, std::max(1, lc->totalLevel));
        lc->SetCurrentLevel(level);
        lc->LoadCurrentLevel();
    }
    ClosePanel();
}

void CheatController::OnConfirmPassword() {
    // The comparison must come before the field is cleared on the next line. An empty password
    // means no code is configured, and without the first test an empty field would match it.
    const bool match = !password.empty() && SameCode(codeText, password);
    SetCodeText("");
    if (!match) return;
    ActivateDesignMode();
    ClosePanel();
}

// Reached from Start and from a correct code. The flag it sets is static, so a controller built
// later in the same run finds it in Start and comes back here.
void CheatController::ActivateDesignMode() {
    if (Node* row = passwordRow.Get()) row->SetActive(false);
    if (auto* log = logCanvas.Get()) {
        // The log node is switched on before its first line is written.
        log->GetNode()->SetActive(true);
        log->ShowLog(kDesignModeActive);
    }
    if (Node* controls = designingPopup.Get()) controls->SetActive(true);
    MainMenuScene::isDesigningLevel = true;

    const std::filesystem::path local = LocalSheet();
    SheetWatcher* watcher = sheetWatcher.Get();
    // Design mode is already on at this point; without a local file only the watching is left out,
    // and reloads go to the cloud.
    if (local.empty() || !watcher) return;
    // The callback holds no controller pointer. It looks up the current GameController on each
    // change, and a change that arrives when there is none is dropped.
    watcher->onChanged = [](const std::string& text) {
        if (GameController* gc = GameController::Instance()) DesignSheet::Apply(*gc, text);
    };
    watcher->onError = [](const std::string& error) { DesignSheet::Log(error); };
    watcher->Watch(local);
    DesignSheet::Log("Watching " + local.string());
}

// --- the scene's objects ----------------------------------------------------------------------

namespace {

using namespace UiStyle;

Node* KeyButton(Node* parent, const std::string& label, engine::Vec2 at, engine::Vec2 size, engine::Color top,
                engine::Color bottom, std::function<void()> click) {
    Node* n = UiStyle::Button(parent, ("Key " + label).c_str(), size, top, bottom, std::move(click));
    n->GetComponent<engine::UIImage>()->SetPosition(at);
    UiStyle::Label(n, "Label", label, {size.x - 10.f, size.y - 10.f}, 30.f);
    return n;
}

engine::UIText* FieldBox(Node* parent, const char* name, engine::Vec2 at, std::function<void()> select) {
    Node* box = UiStyle::Button(parent, name, {190.f, 64.f}, engine::Color::Hex(0xFFFFFF), engine::Color::Hex(0xE8E2F5),
                                std::move(select));
    auto* face = box->GetComponent<engine::UIImage>();
    face->SetPosition(at);
    face->cornerRadius = 14.f;
    face->outlineWidth = 4.f;
    engine::UIText* text = UiStyle::Label(box, "Text", "-", {170.f, 54.f}, 32.f);
    text->color = engine::Color::Hex(0x2B2140);
    text->outlineWidth = 0.f;
    return text;
}

}  // namespace

CheatController* CheatController::Build(Node* canvas, Node* host, Node* hiddenButton) {
    auto* cheat = host->AddComponent<CheatController>();
    Ref<CheatController> self(cheat);
    // Wraps a method as a click handler through a Ref, so a click that comes after the controller
    // has gone does nothing.
    auto call = [self](void (CheatController::*fn)()) {
        return [self, fn] {
            if (auto* c = self.Get()) (c->*fn)();
        };
    };

    // The HUD's hidden button counts the presses.
    if (hiddenButton)
        if (auto* button = hiddenButton->GetComponent<engine::UIButton>()) button->onClick = call(&CheatController::OnCheatButtonClick);
    cheat->cheatButton = hiddenButton;

    // The log, and the design controls in the strip's right column (the bottom band, clear of
    // every floor).
    cheat->logCanvas = LogCanvas::Build(canvas);
    Node* controls = Node::Create("DesigningPopup", canvas);
    auto* controlsRect = controls->AddComponent<engine::UIElement>();
    const engine::Rect strip = LogCanvas::kRect;
    const float column = LogCanvas::kControlsWidth - 4.f;
    controlsRect->SetAnchor({0.f, 1.f});
    controlsRect->pivot = {0.f, 1.f};
    controlsRect->size = {column, strip.h};
    // The pivot is at the left edge, so taking the column's width off the strip's right end makes
    // the controls finish flush with the strip.
    controlsRect->SetPosition({strip.x + strip.w - column, strip.y + strip.h - 960.f});
    // Two buttons share the height with a gap of 4 between them. A strip 100 high gives 48 each,
    // centred at -26 and 26, which fills -50 to 50.
    const float buttonHeight = (strip.h - 4.f) / 2.f;
    Node* reload = UiStyle::Button(controls, "ReloadDesignButton", {column, buttonHeight}, kGreen, kGreenDark, [] {
        if (auto* gc = GameController::Instance()) gc->Screens().OnReloadDesignButtonClick();
    });
    reload->GetComponent<engine::UIImage>()->SetPosition({0.f, -(buttonHeight + 4.f) / 2.f});
    reload->GetComponent<engine::UIImage>()->cornerRadius = 14.f;
    UiStyle::PhraseLabel(reload, "Label", "DESIGN_RELOAD", {column - 10.f, buttonHeight - 10.f}, 20.f);
    Node* clear = UiStyle::Button(controls, "ClearLogButton", {column, buttonHeight}, kPanel, kPanelDark, [] {
        if (auto* gc = GameController::Instance()) gc->Screens().OnClearLogButtonClick();
    });
    clear->GetComponent<engine::UIImage>()->SetPosition({0.f, (buttonHeight + 4.f) / 2.f});
    clear->GetComponent<engine::UIImage>()->cornerRadius = 14.f;
    UiStyle::PhraseLabel(clear, "Label", "DESIGN_CLEAR_LOG", {column - 10.f, buttonHeight - 10.f}, 20.f);
    Node* busy = Node::Create("Loading", canvas);
    auto* busyFace = UiStyle::Face(busy, {300.f, 60.f}, kPanel, kPanelDark, 30.f);
    busyFace->SetAnchor({0.5f, 0.5f});
    // The busy plate lets presses through to what lies under it.
    busyFace->raycastTarget = false;
    UiStyle::PhraseLabel(busy, "Label", "DESIGN_DOWNLOADING", {280.f, 50.f}, 26.f);
    busy->SetActive(false);
    cheat->busyIndicator = busy;
    controls->SetActive(false);
    cheat->designingPopup = controls;
    // Drawn with the HUD, under every popup: a popup's veil keeps presses off them too.
    if (hiddenButton && hiddenButton->GetParent() == canvas) {
        // A sibling index only has meaning under one parent, hence the test above. With the button
        // at 3, the log goes to 4 and the controls to 5.
        const int at = hiddenButton->GetSiblingIndex() + 1;
        cheat->logCanvas.Get()->GetNode()->SetSiblingIndex(at);
        controls->SetSiblingIndex(at + 1);
    }

    // The panel.
    Node* panel = Node::Create("CheatPanel", canvas);
    UiStyle::Dim(panel);
    Node* card = Node::Create("Card", panel);
    UiStyle::Face(card, {470.f, 680.f}, kPanel, kPanelDark, 34.f);
    engine::UIText* title = UiStyle::PhraseLabel(card, "Title", "DESIGN_TITLE", {380.f, 56.f}, 38.f);
    title->SetPosition({0.f, -290.f});
    KeyButton(card, "X", {196.f, -290.f}, {56.f, 56.f}, kGold, kGoldDark, call(&CheatController::ClosePanel))
        ->AddComponent<engine::UIName>(engine::UIName::BUTTON, "POPUP_CLOSE");


    Node* levelRow = Node::Create("LevelRow", card);
    levelRow->AddComponent<engine::UIElement>()->size = {440.f, 70.f};
    levelRow->GetComponent<engine::UIElement>()->SetPosition({0.f, -206.f});
    UiStyle::PhraseLabel(levelRow, "Label", "DESIGN_LEVEL", {110.f, 50.f}, 28.f)->SetPosition({-160.f, 0.f});
    cheat->levelInputField = FieldBox(levelRow, "LevelInputField", {0.f, 0.f}, [self] {
        if (auto* c = self.Get()) c->SelectField(Field::Level);
    });
    Node* go = KeyButton(levelRow, "", {160.f, 0.f}, {110.f, 64.f}, kGreen, kGreenDark, call(&CheatController::OnConfirmLevel));
    // KeyButton always adds a plain "Label". It is destroyed at once so that the translated label
    // made next is the only child of that name.
    if (auto* l = go->Find("Label")) Node::DestroyImmediate(l);
    UiStyle::PhraseLabel(go, "Label", "DESIGN_GO", {100.f, 54.f}, 28.f);
    cheat->confirmButton = go;
    go->AddComponent<engine::UIName>(engine::UIName::BUTTON, "DESIGN_GO");

    Node* codeRow = Node::Create("PasswordRow", card);
    codeRow->AddComponent<engine::UIElement>()->size = {440.f, 70.f};
    codeRow->GetComponent<engine::UIElement>()->SetPosition({0.f, -126.f});
    UiStyle::PhraseLabel(codeRow, "Label", "DESIGN_CODE", {110.f, 50.f}, 28.f)->SetPosition({-160.f, 0.f});
    cheat->passWordText = FieldBox(codeRow, "PassWordText", {0.f, 0.f}, [self] {
        if (auto* c = self.Get()) c->SelectField(Field::Code);
    });
    Node* unlock = KeyButton(codeRow, "", {160.f, 0.f}, {110.f, 64.f}, kGold, kGoldDark, call(&CheatController::OnConfirmPassword));
    if (auto* l = unlock->Find("Label")) Node::DestroyImmediate(l);
    UiStyle::PhraseLabel(unlock, "Label", "DESIGN_UNLOCK", {100.f, 54.f}, 24.f);
    cheat->passwordRow = codeRow;

    // Keypad: 1-9, then back, 0.
    const float key = 84.f, gap = 10.f, top = -20.f;
    // The first nine keys fill rows of three and the tenth, 0, sits in the middle of the fourth
    // row. For i = 5 the digit is '6', row 1, column 2, which places it at x = 94, y = -20 + 94 =
    // 74.
    for (int i = 0; i < 10; ++i) {
        int row = i < 9 ? i / 3 : 3;
        int col = i < 9 ? i % 3 : 1;
        char digit = i < 9 ? char('1' + i) : '0';
        engine::Vec2 at{(float(col) - 1.f) * (key + gap), top + float(row) * (key + gap)};
        KeyButton(card, std::string(1, digit), at, {key, key}, engine::Color::Hex(0x8E7CC3), kPanelDark, [self, digit] {
            if (auto* c = self.Get()) c->Type(digit);
        })->AddComponent<engine::UIName>(engine::UIName::BUTTON, std::string("DESIGN_KEY_") + digit);
    }
    // Same grid, fourth row, right column: x = 94, y = -20 + 282 = 262, beside the 0.
    KeyButton(card, "<", {(key + gap), top + 3.f * (key + gap)}, {key, key}, kGold, kGoldDark,
              call(&CheatController::Backspace))
        ->AddComponent<engine::UIName>(engine::UIName::BUTTON, "DESIGN_KEY_BACK");
    panel->SetActive(false);
    cheat->cheatPanel = panel;
    panel->AddComponent<engine::UIName>(engine::UIName::POPUP, "DesignPanel");

    cheat->sheetWatcher = host->AddComponent<SheetWatcher>();
    return cheat;
}
