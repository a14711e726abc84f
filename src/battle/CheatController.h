#pragma once
// The hidden design panel of the battle screen. Five quick presses on the HUD's unmarked button
// (between the settings gear and the level badge) open it; it jumps to any level, and the access code (a build setting) turns on design mode:
// the on-screen log and the reload and clear-log buttons. A designer can also point the game at
// a local sheet (--design-sheet or the "design.sheetFile" setting): reloads then read that file,
// and every save of it reloads by itself.
//
// The panel types with its own keypad, so it works the same with a mouse and on a touch screen.

#include <filesystem>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class Node;
class UIText;
}  // namespace engine
class LogCanvas;
class SheetWatcher;

class CheatController : public engine::Component {
public:
    // --- scene references (editor values) ----------------------------------------------
    engine::Ref<engine::Node> cheatButton;
    int pressCountToOpen = 5;
    engine::Ref<engine::Node> cheatPanel;
    engine::Ref<engine::UIText> levelInputField;
    engine::Ref<engine::Node> confirmButton;
    engine::Ref<engine::Node> passwordRow;
    engine::Ref<engine::UIText> passWordText;
    engine::Ref<LogCanvas> logCanvas;
    engine::Ref<engine::Node> designingPopup;
    engine::Ref<SheetWatcher> sheetWatcher;
    // Shown while a reload fetches the sheet (the battle's busy indicator).
    engine::Ref<engine::Node> busyIndicator;

    // The access code. Empty (not configured) means design mode cannot be unlocked.
    std::string password;

    static constexpr float kPressWindowSeconds = 2.f;
    static constexpr const char* kDesignModeActive = "DesignModeActive";
    static constexpr size_t kLevelDigits = 6;
    static constexpr size_t kCodeDigits = 8;

    // The sheet file the design mode reads instead of the cloud export; empty: the cloud.
    // The command line sets it (and then design mode starts on).
    static inline std::filesystem::path commandLineSheet;
    static std::filesystem::path LocalSheet();

    void Start() override;

    void OnCheatButtonClick();
    int PressCount() const { return pressCount; }
    void OpenPanel();
    void ClosePanel();
    bool IsPanelOpen() const;

    // The keypad types into the level field or the code field.
    enum class Field { Level, Code };
    void SelectField(Field field);
    Field SelectedField() const { return selected; }
    void Type(char digit);
    void Backspace();
    const std::string& LevelText() const { return levelText; }
    void SetLevelText(std::string text);
    void SetCodeText(std::string text);

    void OnConfirmLevel();
    void OnConfirmPassword();
    // Design mode on: log, controls, and the watched local sheet when there is one.
    void ActivateDesignMode();

    // The panel, the log and the design controls on the battle's canvas; presses on
    // `hiddenButton` (a UIButton) open the panel.
    static CheatController* Build(engine::Node* canvas, engine::Node* host, engine::Node* hiddenButton);

private:
    void RefreshFields();
    int pressCount = 0;
    Field selected = Field::Level;
    std::string levelText;
    std::string codeText;
};
