#pragma once
// The screen after every won level: the rescued captive's thanks (NPC tab) or the skin list
// (skin tab). In the list the player browses every skin, watches the selected one go through
// the hero's four levels, equips an owned skin just by selecting it, unlocks a locked one with
// a rewarded video, and goes on to the next level.
//
// The list and the popup's SkinHelper are built on the first showing and kept; every showing
// selects the worn skin (DEFAULT when the stored name has no record) and scrolls to it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "meta/STATUS_BUTTON.h"
#include "meta/SkinData.h"
#include "meta/SkinHelper.h"
#include "meta/SkinProgress.h"

namespace engine {
class SkeletonGraphic;
class UIImage;
class UIScrollView;
}  // namespace engine
class NpcUI;
class SkinAvatar;
struct NPCData;

class PopupSkin : public engine::Component {
public:
    using Action = std::function<void()>;

    // --- scene references (editor values) ------------------------------------------------
    // The notice box (PopupAdNotify): shows a text, with or without its close button; hides.
    std::function<void(const std::string& text, bool showCloseButton)> showAdNotify;
    Action hideAdNotify;
    engine::Ref<engine::SkeletonGraphic> previewSkeleton;
    engine::Ref<engine::Node> skinHolder;
    std::string skinAvatarTemplate = "SkinAvatar";
    engine::Ref<engine::Node> unlockByAdsBtn;
    engine::Ref<engine::Node> nextLevelBtn;
    engine::Ref<engine::UIScrollView> skinScrollRect;
    engine::Ref<engine::Node> npcTab;
    engine::Ref<engine::Node> skinTab;
    engine::Ref<engine::Node> npcHolder;
    // The selected skin's name (its phrase follows the language).
    engine::Ref<engine::Node> skinName;
    // The free-skin meter: one pip per win of kWinsPerSkin, its line, and the banner of a skin
    // the meter has just given.
    std::vector<engine::Ref<engine::UIImage>> progressPips;
    engine::Ref<engine::Node> progressText;
    engine::Ref<engine::Node> unlockBanner;

    // Seconds of real time before the list appears and scrolls to the worn skin.
    static constexpr float kListDelay = 0.35f;
    static constexpr float kPreviewTail = 0.5f;
    // Real seconds the banner of a skin given by the win meter stays up.
    static constexpr float kBannerSeconds = 3.5f;

    void Show(const NPCData* npcData, Action completion);
    // A won level, before its showing: fills the meter (a full one unlocks the next locked
    // skin); that showing then marks what changed.
    void RecordWin();
    // What the latest RecordWin did, until the next showing after it has shown it.
    const std::optional<SkinProgress::Win>& PendingWin() const { return pendingWin; }
    // The skin the showing marks as new, or empty.
    const std::string& MarkedNewSkin() const { return newSkin; }
    void SelectSkin(const SkinData& data);
    void FocusCurrentSkin();
    void UnlockByAds();
    void OnEquipButtonClick();
    void Equip(const std::string& skinName);
    void OnNextLevelButtonClick();
    void HideNpc();
    void Hide();
    // The keyboard: the arrows move the selection through the list (`step` cells, clamped at its
    // ends), and leaving the popup goes on as its buttons do (the thanks to the skins, the skins
    // to the next level), whatever skin is selected.
    void SelectNeighbour(int step);
    void Leave();
    static constexpr int kColumns = 4;  // skin cells per row of the list

    bool IsShown() const;
    bool IsInit() const { return isInit; }
    const std::optional<SkinData>& CurrentSkinData() const { return currentSkinData; }
    const std::vector<engine::Ref<SkinAvatar>>& Avatars() const { return avatars; }
    NpcUI* Npc() const;
    STATUS_BUTTON Status() { return GetStatus(); }

    // The popup (hidden) under an interface canvas node.
    static PopupSkin* Build(engine::Node* canvas);

private:
    std::optional<SkinData> GetLastSkinData();
    void Init();
    engine::Routine ShowLevelsSkeleton();
    STATUS_BUTTON GetStatus();
    void SetButtonStatus(STATUS_BUTTON status);
    void OnUnlockSuccess(const std::string& skinName);
    void RefreshLocks();
    void ShowProgress();
    static void PauseMusic();
    static void ResumeMusic();

    engine::Ref<NpcUI> npc;
    bool isInit = false;
    std::optional<SkinHelper> skinHelper;
    std::optional<SkinData> currentSkinData;
    std::vector<engine::Ref<SkinAvatar>> avatars;
    Action callback;
    engine::RoutineHandle previewRoutine;
    std::optional<SkinProgress::Win> pendingWin;
    std::string newSkin;
};
