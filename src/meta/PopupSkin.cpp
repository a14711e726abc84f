/*
 * Runs the screen between levels: an optional thank-you tab for a rescued captive, then a tab
 * where skins are previewed, worn or unlocked with a rewarded video. Show builds the avatar list
 * on first use, selects the worn skin and draws the free-skin meter from the win that RecordWin
 * stored beforehand. Selection goes through SelectSkin, which restarts the preview, saves the skin
 * if it is owned and picks one of the two bottom buttons. skinHelper holds the stored ownership
 * and worn name, while currentSkinData is what the player is looking at, so the two can differ.
 * Leaving through the next-level button runs the completion given to Show.
 */
#include "meta/PopupSkin.h"

#include <algorithm>
#include <cctype>

#include "engine/ui/UIName.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/Tween.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILayoutGroup.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIText.h"
#include "foundation/Utils.h"
#include "meta/NPCData.h"
#include "meta/NpcUI.h"
#include "meta/ResourceController.h"
#include "meta/SkinAvatar.h"
#include "meta/SkinType.h"
#include "presentation/CampaignLine.h"
#include "presentation/SoundController.h"
#include "presentation/UiStyle.h"
#include "services/AdMediationManager.h"
#include "services/AppOpenAdManager.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"
#include "services/TrackingKey.h"

using engine::Node;
using engine::Ref;

namespace {
// std::tolower is undefined for negative values, so each character is taken as unsigned char
// before the call.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
}  // namespace

// --- showing -----------------------------------------------------------------------------

void PopupSkin::Show(const NPCData* npcData, Action completion) {
    Node* npcPanel = npcTab.Get();
    Node* skinPanel = skinTab.Get();
    // A captive without a picture is treated like no captive at all, and the popup opens straight
    // on the skin tab.
    if (!npcData || npcData->templateWinUI.empty()) {
        if (npcPanel) npcPanel->SetActive(false);
        if (skinPanel) skinPanel->SetActive(true);
    } else {
        if (npcPanel) npcPanel->SetActive(true);
        if (skinPanel) skinPanel->SetActive(false);
        // Dropped first, so a failed instantiation leaves npc null and HideNpc then switches tabs
        // at once instead of talking to an old picture.
        npc = nullptr;
        if (Node* holder = npcHolder.Get()) {
            Utils::DestroyAllChild(holder);
            if (Node* picture = engine::Prefabs::Instantiate(npcData->templateWinUI, holder)) {
                picture->SetLocalPosition({0.f, 0.f, 0.f});
                npc = picture->GetComponent<NpcUI>();
            }
        }
        if (NpcUI* ui = npc.Get()) ui->ShowText(engine::Localization::Get().Translate(npcData->textWinUI));
    }
    GetNode()->SetActive(true);
    // The list stays hidden for kListDelay and is then shown and scrolled to the current skin.
    // SelectSkin below also focuses it, but at that point the list is still inactive, so the focus
    // is repeated once it is back.
    if (auto* scroll = skinScrollRect.Get()) scroll->GetNode()->SetActive(false);
    Ref<PopupSkin> self(this);
    engine::Tween::DelayedCall(kListDelay, [self] {
        PopupSkin* p = self.Get();
        if (!p) return;
        if (auto* scroll = p->skinScrollRect.Get()) scroll->GetNode()->SetActive(true);
        p->FocusCurrentSkin();
    }).SetTarget(this);
    // Init has to come first: it creates skinHelper and the avatars that the next three calls
    // read.
    Init();
    RefreshLocks();  // a reward link may have unlocked a skin since the last showing
    // For a stored name that has a record this selects the worn skin, so GetStatus answers
    // EQUIPPED and the popup opens with the next-level button.
    if (auto last = GetLastSkinData()) SelectSkin(*last);
    ShowProgress();
    // Kept until OnNextLevelButtonClick; a later Show replaces it.
    callback = std::move(completion);
}

// Counts the win apart from showing it. The result waits in pendingWin for the next ShowProgress,
// and a second win recorded before then replaces it. Init comes first because skinHelper is
// dereferenced here, and the locks are redrawn since the win may have unlocked a skin.
void PopupSkin::RecordWin() {
    Init();
    pendingWin = SkinProgress::RecordWin(*skinHelper);
    RefreshLocks();
}

// Draws the meter, the new-skin tags and the unlock banner. The stored win is used up here, so a
// second showing without a new win has no popping pip and no banner.
void PopupSkin::ShowProgress() {
    std::optional<SkinProgress::Win> win = std::move(pendingWin);
    // Moving out of an optional leaves it engaged, so it must be reset explicitly or the same win
    // would count again.
    pendingWin.reset();
    newSkin = win && win->unlocked ? *win->unlocked : std::string();
    for (auto& ref : avatars)
        if (SkinAvatar* a = ref.Get()) a->ShowNew(!newSkin.empty() && a->skinData.GetSkinName() == newSkin);

    // The meter is only called complete when nothing is left to unlock and this showing does not
    // itself announce a skin. Unlocking the last one therefore still shows the normal progress
    // line this time.
    const bool allOwned = skinHelper && !SkinProgress::NextLockedSkin(*skinHelper) && newSkin.empty();
    // A meter that has just filled shows full for this showing; the next one starts again.
    const int shown = !newSkin.empty() ? SkinProgress::kWinsPerSkin : allOwned ? SkinProgress::kWinsPerSkin : SkinProgress::Wins();
    // Index of the pip this win filled. A win that brings the count to 3 gives 2; one that unlocks
    // a skin gives the last pip, kWinsPerSkin - 1; no counted win gives -1, which matches no pip.
    const int fresh = win && win->counted ? (newSkin.empty() ? win->after - 1 : SkinProgress::kWinsPerSkin - 1) : -1;
    for (size_t i = 0; i < progressPips.size(); ++i) {
        engine::UIImage* pip = progressPips[i].Get();
        if (!pip) continue;
        const bool filled = int(i) < shown;
        pip->color = filled ? UiStyle::kGold : engine::Color::Hex(0x3A2F5E);
        pip->outlineColor = int(i) == fresh ? engine::Color::Hex(0xFFFFFF) : UiStyle::kPanelDark;
        pip->outlineWidth = int(i) == fresh ? 4.f : 2.f;
        Node* n = pip->GetNode();
        // A pop from an earlier showing may still be running and would go on changing the scale
        // reset on the next line.
        engine::Tween::KillTarget(n);
        n->SetLocalScale({1.f, 1.f, 1.f});
        // The pip this win filled pops.
        if (int(i) == fresh) {
            // The pip is enlarged immediately and starts to settle back to 1 after kListDelay, the
            // moment the skin list appears.
            n->SetLocalScale({1.6f, 1.6f, 1.f});
            engine::Tween::Scale(n, 1.f, 0.5f).SetEase(engine::Ease::OutBack).SetUpdate(true).SetDelay(kListDelay);
        }
    }
    if (Node* line = progressText.Get())
        if (auto* text = line->GetComponent<engine::LocalizedText>()) {
            text->phraseKey = allOwned ? "SKIN_PROGRESS_DONE" : "SKIN_PROGRESS";
            // Fills the phrase with the same number the pips show, so a meter that has just filled
            // reads full in both places.
            text->parameters = {std::to_string(shown), std::to_string(SkinProgress::kWinsPerSkin)};
            text->Refresh();
        }
    if (Node* banner = unlockBanner.Get()) {
        // Also hides a banner left over from an earlier showing when this one has no new skin.
        banner->SetActive(!newSkin.empty());
        if (!newSkin.empty()) {
            if (auto* text = banner->GetComponentInChildren<engine::LocalizedText>())
                text->SetParameter(0, engine::Localization::Get().Translate("SKIN_" + newSkin));
            // The closing timer below has the banner as its target, so this stops an earlier timer
            // too; otherwise it could shrink the new banner before its time.
            engine::Tween::KillTarget(banner);
            banner->SetLocalScale({0.f, 0.f, 1.f});
            engine::Tween::Scale(banner, 1.f, 0.5f).SetEase(engine::Ease::OutBack).SetUpdate(true).SetDelay(kListDelay);
            // It makes way for the preview after a while; the tag stays on the skin's button.
            Ref<Node> ribbon(banner);
            engine::Tween::DelayedCall(kBannerSeconds, [ribbon] {
                if (Node* b = ribbon.Get())
                    engine::Tween::Scale(b, 0.f, 0.3f).SetUpdate(true).OnComplete([ribbon] {
                        // Deactivated only after the shrink has finished, through the Ref because
                        // the node may be gone by then.
                        if (Node* gone = ribbon.Get()) gone->SetActive(false);
                    });
            }).SetTarget(banner);
        }
    }
}

// Builds one avatar for each skin type that has a record, in AllSkinTypes order, which is also the
// order SelectNeighbour steps through. isInit makes later calls return at once, so the helper and
// avatars last as long as the popup.
void PopupSkin::Init() {
    if (isInit) return;
    skinHelper.emplace();
    avatars.clear();
    ResourceController* rc = ResourceController::Instance();
    std::string last = skinHelper->GetLastSkin();
    Ref<PopupSkin> self(this);
    for (SkinType type : AllSkinTypes()) {
        const SkinData* record = rc ? rc->GetSkinData(type) : nullptr;
        if (!record) continue;
        SkinAvatar* avatar = engine::Prefabs::InstantiateWith<SkinAvatar>(skinAvatarTemplate, skinHolder.Get(), "SkinAvatar");
        if (!avatar) continue;
        avatar->Load(*record, [self](const SkinData& data) {
            // A click goes through SelectSkin like every other selection; the Ref covers a click
            // handler that outlives the popup.
            if (PopupSkin* p = self.Get()) p->SelectSkin(data);
        });
        avatars.push_back(avatar);
        // Assigned directly instead of through SelectSkin, so building the list neither starts the
        // preview nor writes the stored skin.
        if (record->GetSkinName() == last) currentSkinData = *record;
    }
    RefreshLocks();
    isInit = true;
}

// Finds the record whose name equals the stored one. It can be called before Init, reading the
// name through a temporary helper, and gives nullopt without a resource controller or when neither
// a match nor a fallback exists.
std::optional<SkinData> PopupSkin::GetLastSkinData() {
    ResourceController* rc = ResourceController::Instance();
    if (!rc) return std::nullopt;
    std::string last = skinHelper ? skinHelper->GetLastSkin() : SkinHelper().GetLastSkin();
    for (SkinType type : AllSkinTypes())
        if (const SkinData* record = rc->GetSkinData(type); record && record->GetSkinName() == last) return *record;
    // A stored name without a record: select (and so wear) what the hero falls back to.
    if (const SkinData* fallback = rc->GetWearableSkinData(last)) return *fallback;
    return std::nullopt;
}

// --- selecting ---------------------------------------------------------------------------

void PopupSkin::SelectSkin(const SkinData& data) {
    // Set before anything else because the preview routine, GetStatus and FocusCurrentSkin all
    // read it.
    currentSkinData = data;
    for (auto& ref : avatars)
        if (SkinAvatar* a = ref.Get()) a->ShowSelected(a->skinData.skinType == data.skinType);
    // Only one preview loop may run; two would keep swapping skeletons and animations on the same
    // graphic.
    if (previewRoutine) StopRoutine(previewRoutine);
    previewRoutine = StartRoutine(ShowLevelsSkeleton());
    if (Node* label = skinName.Get())
        if (auto* phrase = label->GetComponent<engine::LocalizedText>()) phrase->SetKey("SKIN_" + data.GetSkinName());
    STATUS_BUTTON status = GetStatus();
    // Selecting an owned skin wears it at once, while one still behind an ad is only previewed and
    // the stored skin stays. Without a helper GetStatus answers UNLOCK_BY_ADS, so the dereference
    // here always finds one.
    if (status == STATUS_BUTTON::EQUIP || status == STATUS_BUTTON::EQUIPPED) skinHelper->SetLastSkin(data.GetSkinName());
    FocusCurrentSkin();
    SetButtonStatus(status);
}

// Classifies the current skin, testing for the worn one first. A skin with unlockByAds false
// counts as owned even without an unlock record: not worn gives EQUIP, never UNLOCK_BY_ADS.
STATUS_BUTTON PopupSkin::GetStatus() {
    if (!currentSkinData || !skinHelper) return STATUS_BUTTON::UNLOCK_BY_ADS;
    std::string name = currentSkinData->GetSkinName();
    if (skinHelper->GetLastSkin() == name) return STATUS_BUTTON::EQUIPPED;
    if (skinHelper->HasUnlockSkin(name) || !currentSkinData->unlockByAds) return STATUS_BUTTON::EQUIP;
    return STATUS_BUTTON::UNLOCK_BY_ADS;
}

// Both buttons sit at the same spot, so both are hidden before one is shown. EQUIP and EQUIPPED
// lead to the same next-level button, since selecting an owned skin already wears it.
void PopupSkin::SetButtonStatus(STATUS_BUTTON status) {
    Node* unlock = unlockByAdsBtn.Get();
    Node* next = nextLevelBtn.Get();
    if (unlock) unlock->SetActive(false);
    if (next) next->SetActive(false);
    if (status == STATUS_BUTTON::UNLOCK_BY_ADS) {
        if (unlock) unlock->SetActive(true);
    } else if (next) {
        next->SetActive(true);
    }
}

// Uses the same ownership rule as GetStatus, so a padlocked avatar and the unlock button agree.
// Call it after each change to the unlocked skins; without a helper no avatar is drawn locked.
void PopupSkin::RefreshLocks() {
    for (auto& ref : avatars)
        if (SkinAvatar* a = ref.Get())
            a->ShowLocked(a->skinData.unlockByAds && skinHelper && !skinHelper->HasUnlockSkin(a->skinData.GetSkinName()));
}

// Marks the avatar of the current skin and scrolls it into view. The marks are updated even when
// there is no scroll view or matching avatar; only the scrolling is skipped.
void PopupSkin::FocusCurrentSkin() {
    SkinAvatar* focus = nullptr;
    for (auto& ref : avatars)
        if (SkinAvatar* a = ref.Get()) {
            bool match = currentSkinData && a->skinData.skinType == currentSkinData->skinType;
            a->ShowSelected(match);
            if (match) focus = a;
        }
    engine::UIScrollView* scroll = skinScrollRect.Get();
    engine::UIElement* content = scroll ? scroll->Content() : nullptr;
    auto* button = focus ? focus->GetNode()->GetComponent<engine::UIElement>() : nullptr;
    if (!content || !button) return;
    engine::Vec2 snap = Utils::GetSnapToPositionToBringChildIntoView(scroll, button);
    // Clamped to the scroll range, so a list that fits stays where it is.
    scroll->SetContentPosition({snap.x, content->Position().y});
}

void PopupSkin::OnEquipButtonClick() {
    if (currentSkinData) Equip(currentSkinData->GetSkinName());
}

// Stores the name and then asks GetStatus again, which answers EQUIPPED if that name is the
// current skin. The helper is created on demand because this can run before Init.
void PopupSkin::Equip(const std::string& name) {
    if (!skinHelper) skinHelper.emplace();
    skinHelper->SetLastSkin(name);
    SetButtonStatus(GetStatus());
}

// --- the preview ---------------------------------------------------------------------------

engine::Routine PopupSkin::ShowLevelsSkeleton() {
    // Loops over four hero levels, index 0 to 3, playing a power-up and two attacks for each. It
    // ends by itself when the graphic or the skin's skeletons are missing; SelectSkin starts a new
    // one for each selection.
    int index = 0;
    std::string attack = "Attack_1";
    const std::string powerUp = "PowerUp";
    while (true) {
        if (index >= 4) index = 0;
        engine::SkeletonGraphic* graphic = previewSkeleton.Get();
        if (!graphic || !currentSkinData || currentSkinData->previewSkeletons.empty()) co_return;
        if (currentSkinData->skinType == SkinType::DEFAULT) {
            // The default skin has a separate skeleton per level. The index is clamped to the
            // list, so with 2 skeletons levels 0 to 3 show entries 0, 1, 1, 1.
            size_t i = std::min(size_t(index), currentSkinData->previewSkeletons.size() - 1);
            graphic->SetSkeletonData(currentSkinData->previewSkeletons[i]);
        } else {
            // Other skins keep all levels in one skeleton and switch skin and attack by number:
            // index 2 uses Skin_3 and Attack_LVL3.
            attack = "Attack_LVL" + std::to_string(index + 1);
            graphic->SetSkeletonData(currentSkinData->previewSkeletons[0]);
            graphic->SetSkin("Skin_" + std::to_string(index + 1));
            if (engine::Skeleton* skeleton = graphic->GetSkeleton()) {
                // Clears the pose left from the previous level and lays the current animation
                // state over it again, so the swap starts from a defined pose.
                skeleton->SetToSetupPose();
                if (auto* state = graphic->GetState()) state->Apply(*skeleton);
            }
        }
        graphic->GetState()->timeScale = 2.f;
        const engine::Animation* power = graphic->SetAnimation(powerUp, false);
        // The animation plays at double speed, so the wait is half its length: a 1.2 second clip
        // holds for 0.6. A missing animation gives no wait.
        co_await engine::Seconds(power ? power->duration / 2.f : 0.f);
        // The graphic may have been destroyed during the wait, so it is fetched again after each
        // one before being used.
        graphic = previewSkeleton.Get();
        if (!graphic) co_return;
        graphic->GetState()->timeScale = 1.f;
        for (int strike = 0; strike < 2; ++strike) {
            graphic = previewSkeleton.Get();
            if (!graphic) co_return;
            const engine::Animation* a = graphic->SetAnimation(attack, false);
            co_await engine::Seconds(a ? a->duration : 0.f);
        }
        co_await engine::Seconds(kPreviewTail);
        ++index;
    }
}

// --- unlocking -------------------------------------------------------------------------------

void PopupSkin::PauseMusic() {
    // Both music helpers act only while the player has background music switched on, so an ad
    // never starts music that was turned off.
    if (auto* s = SoundController::Instance(); s && s->isBGMOn) s->PauseBGM();
}

void PopupSkin::ResumeMusic() {
    if (auto* s = SoundController::Instance(); s && s->isBGMOn) s->ResumeBGM();
}

void PopupSkin::UnlockByAds() {
    if (!currentSkinData) return;
    if (showAdNotify) showAdNotify(engine::Localization::Get().Translate("LOADING"), false);
    PauseMusic();
    // Copied now because the player may select another skin before the ad reports back; the reward
    // belongs to the skin that was asked for.
    std::string name = currentSkinData->GetSkinName();
    // Shared by the success and close handlers, which outlive this call. It lets the close handler
    // tell a finished video from one closed early: only the latter shows the WATCH_AD_CLOSE
    // message.
    auto success = std::make_shared<bool>(false);
    // Keeps an app-open ad from being shown while the rewarded one is being requested.
    if (auto* aoa = AppOpenAdManager::Instance()) aoa->AllowAOA(false);
    Ref<PopupSkin> self(this);
    Action succeeded = [self, name, success] {
        *success = true;
        // Comes before the Ref check in all three handlers, so the music returns even if the popup
        // has been destroyed meanwhile.
        ResumeMusic();
        PopupSkin* p = self.Get();
        if (!p) return;
        p->OnUnlockSuccess(name);
        if (p->hideAdNotify) p->hideAdNotify();
    };
    Action failed = [self] {
        ResumeMusic();
        if (PopupSkin* p = self.Get(); p && p->showAdNotify)
            p->showAdNotify(engine::Localization::Get().Translate("WATCH_AD_FAIL"), true);
    };
    Action closed = [self, success] {
        ResumeMusic();
        PopupSkin* p = self.Get();
        if (!p) return;
        if (p->hideAdNotify) p->hideAdNotify();
        if (!*success && p->showAdNotify) p->showAdNotify(engine::Localization::Get().Translate("WATCH_AD_CLOSE"), true);
    };
    AdMediationManager::ShowRewardedAd(nullptr, succeeded, failed, closed);
    // Right after the request, not when the video ends.
    if (auto* aoa = AppOpenAdManager::Instance()) aoa->AllowAOA(true);
}

// Stores the unlock and wears the skin before GetStatus and RefreshLocks read them. The button
// follows the current selection, which may no longer be the skin just unlocked.
void PopupSkin::OnUnlockSuccess(const std::string& name) {
    if (!skinHelper) skinHelper.emplace();
    skinHelper->Unlock(name);
    skinHelper->SetLastSkin(name);
    SetButtonStatus(GetStatus());
    RefreshLocks();
    namespace K = GameConstant::TrackingKey;
    std::string lower = Lower(name);
    // Each service gets two events: a common one carrying the hero as a parameter, and one with
    // the lowercase hero name appended to the event name itself.
    std::string named = K::unlock_hero_without_params + lower;
    PlatformAnalyticsManager::LogEvent(K::unlock_hero, {{K::hero_name, lower}});
    PlatformAnalyticsManager::LogEvent(named);
    ProductAnalyticsManager::LogEvent(K::unlock_hero, {{K::hero_name, AnalyticsValue(lower)}});
    ProductAnalyticsManager::LogEvent(named);
}

// --- leaving ----------------------------------------------------------------------------------

void PopupSkin::OnNextLevelButtonClick() {
    GetNode()->SetActive(false);
    if (callback) {
        // Moved out and cleared before it runs, so the completion fires once at most and may call
        // Show with a new one without losing it.
        Action run = std::move(callback);
        callback = nullptr;
        run();
    }
}

// Moves from the thank-you tab to the skin tab. With a picture the switch is handed to it as a
// callback for when it has left; without one it happens immediately.
void PopupSkin::HideNpc() {
    Ref<PopupSkin> self(this);
    auto toSkins = [self] {
        PopupSkin* p = self.Get();
        if (!p) return;
        if (Node* n = p->npcTab.Get()) n->SetActive(false);
        if (Node* s = p->skinTab.Get()) s->SetActive(true);
    };
    if (NpcUI* ui = npc.Get()) ui->Hide(toSkins);
    else toSkins();
}

// Closes without running the completion, unlike the next-level button.
void PopupSkin::Hide() { GetNode()->SetActive(false); }

// Moves the selection by step places in the list, for example -1 or 1, and only while the skin tab
// is showing.
void PopupSkin::SelectNeighbour(int step) {
    Node* tab = skinTab.Get();
    if (!IsShown() || !tab || !tab->ActiveSelf() || avatars.empty() || !currentSkinData) return;
    int at = 0;
    for (size_t i = 0; i < avatars.size(); ++i)
        if (SkinAvatar* a = avatars[i].Get(); a && a->skinData.skinType == currentSkinData->skinType) at = int(i);
    // Clamped rather than wrapped: with 8 avatars, a step of 1 from index 7 stays at 7. Because to
    // then equals at, nothing is selected again and the preview is not restarted.
    const int to = std::clamp(at + step, 0, int(avatars.size()) - 1);
    if (SkinAvatar* a = avatars[size_t(to)].Get(); a && to != at) SelectSkin(a->skinData);
}

// Backs out one stage at a time: from the thank-you tab to the skins, and from the skins out of
// the popup, running the completion.
void PopupSkin::Leave() {
    if (!IsShown()) return;
    if (Node* n = npcTab.Get(); n && n->ActiveSelf()) HideNpc();
    else OnNextLevelButtonClick();
}

bool PopupSkin::IsShown() const { return GetNode()->ActiveInHierarchy(); }

NpcUI* PopupSkin::Npc() const { return npc.Get(); }

// --- layout ----------------------------------------------------------------------------------

PopupSkin* PopupSkin::Build(Node* canvas) {
    using engine::Color;
    // The template has to be registered before Init instantiates the avatars.
    SkinAvatar::RegisterTemplate();
    Node* root = Node::Create("PopupSkin", canvas);
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "PopupSkin");
    UiStyle::Dim(root);
    Node* panel = UiStyle::Panel(root, "Panel", {520.f, 930.f}, 40.f);
    // Added early so that the button handlers can hold a Ref to it and the pips can be stored as
    // they are made.
    auto* popup = root->AddComponent<PopupSkin>();
    Ref<PopupSkin> self(popup);
    // Both tabs say where the campaign stands, under their titles.
    CampaignLine::Build(panel, {0.f, -370.f}, 460.f, 24.f);

    // NPC tab: the rescued captive says thanks.
    Node* npcTab = Node::Create("NpcTab", panel);
    npcTab->AddComponent<engine::UIElement>()->size = {520.f, 930.f};
    UiStyle::PhraseLabel(npcTab, "Title", "SKIN_RESCUED", {460.f, 60.f}, 44.f)->SetPosition({0.f, -425.f});
    Node* npcHolder = Node::Create("NpcHolder", npcTab);
    npcHolder->AddComponent<engine::UIElement>()->size = {420.f, 440.f};
    npcHolder->GetComponent<engine::UIElement>()->SetPosition({0.f, -20.f});
    UiStyle::PhraseButton(npcTab, "ContinueButton", {0.f, 370.f}, {280.f, 86.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "NPC_CLOSE", {250.f, 70.f}, 38.f, [self] {
        if (auto* p = self.Get()) p->HideNpc();
    });

    // Skin tab: the preview, the selected skin's name, the list and one of the two buttons.
    Node* skinTab = Node::Create("SkinTab", panel);
    skinTab->AddComponent<engine::UIElement>()->size = {520.f, 930.f};
    UiStyle::PhraseLabel(skinTab, "Title", "SKIN_TITLE", {460.f, 60.f}, 40.f)->SetPosition({0.f, -425.f});
    Node* stage = Node::Create("PreviewStage", skinTab);
    auto* stageFace = stage->AddComponent<engine::UIImage>();
    stageFace->kind = engine::ShapeKind::Ellipse;
    stageFace->size = {280.f, 160.f};
    stageFace->color = Color::Hex(0x8FC7E8);
    stageFace->gradientBottom = Color::Hex(0xCFE9C4);
    stageFace->outlineWidth = 3.f;
    stageFace->raycastTarget = false;
    stageFace->SetPosition({0.f, -262.f});
    Node* preview = Node::Create("PreviewSkeleton", stage);
    auto* graphic = preview->AddComponent<engine::SkeletonGraphic>();
    graphic->canvasScale = 170.f;
    graphic->size = {10.f, 10.f};
    // Relative to the stage, and y grows downward: the stage centre at -262 plus 66 puts the
    // skeleton's origin at -196 in the tab.
    graphic->SetPosition({0.f, 66.f});
    Node* name = Node::Create("SkinName", skinTab);
    auto* nameText = name->AddComponent<engine::UIText>();
    nameText->size = {440.f, 48.f};
    nameText->fontSize = 34.f;
    nameText->outlineWidth = 2.5f;
    nameText->color = UiStyle::kGold;
    nameText->SetPosition({0.f, -158.f});
    // Has no phrase yet; SelectSkin sets the key to SKIN_ plus the skin's name.
    name->AddComponent<engine::LocalizedText>();

    // The free-skin meter: a pip per win, and how far it has come.
    Node* meter = Node::Create("SkinProgress", skinTab);
    meter->AddComponent<engine::UIElement>()->size = {440.f, 52.f};
    meter->GetComponent<engine::UIElement>()->SetPosition({0.f, -104.f});
    for (int i = 0; i < SkinProgress::kWinsPerSkin; ++i) {
        Node* pipNode = Node::Create("Pip", meter);
        auto* pip = pipNode->AddComponent<engine::UIImage>();
        pip->kind = engine::ShapeKind::Ellipse;
        pip->size = {22.f, 22.f};
        pip->color = Color::Hex(0x3A2F5E);
        pip->outlineWidth = 2.f;
        pip->outlineColor = UiStyle::kPanelDark;
        pip->raycastTarget = false;
        // Centres the row whatever the count is: five pips would sit at -68, -34, 0, 34 and 68.
        pip->SetPosition({(float(i) - float(SkinProgress::kWinsPerSkin - 1) / 2.f) * 34.f, -13.f});
        // The order matters, as ShowProgress uses the position in this list as the win number.
        popup->progressPips.push_back(pip);
    }
    engine::UIText* meterText = UiStyle::PhraseLabel(meter, "Line", "SKIN_PROGRESS", {440.f, 26.f}, 21.f);
    meterText->SetPosition({0.f, 13.f});
    popup->progressText = meterText->GetNode();

    // The moment a full meter gives a skin: a ribbon over the stage.
    Node* banner = Node::Create("SkinUnlockedBanner", skinTab);
    auto* ribbon = UiStyle::Face(banner, {400.f, 58.f}, UiStyle::kGold, UiStyle::kGoldDark, 29.f);
    ribbon->SetPosition({0.f, -212.f});
    UiStyle::PhraseLabel(banner, "Label", "SKIN_PROGRESS_UNLOCKED", {370.f, 50.f}, 30.f);
    banner->SetActive(false);
    popup->unlockBanner = banner;

    auto* scroll = engine::UIScrollView::Build(skinTab, {430.f, 430.f}, "SkinScroll");
    // Scrolls sideways only, which is why FocusCurrentSkin changes x and keeps y.
    scroll->horizontal = true;
    scroll->vertical = false;
    scroll->SetPosition({0.f, 140.f});
    Node* content = scroll->Content()->GetNode();
    auto* grid = content->AddComponent<engine::UILayoutGroup>();
    grid->axis = engine::UILayoutGroup::Axis::Grid;
    grid->cellSize = {SkinAvatar::kSize, SkinAvatar::kSize};
    grid->spacing = 12.f;
    grid->columns = kColumns;
    grid->SetPadding(8.f);

    Node* unlock = UiStyle::Button(skinTab, "UnlockByAdsButton", {300.f, 86.f}, UiStyle::kGold, UiStyle::kGoldDark, [self] {
        if (auto* p = self.Get()) p->UnlockByAds();
    });
    unlock->GetComponent<engine::UIImage>()->SetPosition({0.f, 410.f});
    // A film frame with a play mark: the unlock costs one video.
    Node* video = Node::Create("VideoIcon", unlock);
    auto* videoFace = video->AddComponent<engine::UIImage>();
    videoFace->size = {44.f, 32.f};
    videoFace->cornerRadius = 7.f;
    videoFace->color = Color::Hex(0x3A2F5E);
    videoFace->outlineWidth = 2.f;
    videoFace->raycastTarget = false;
    videoFace->SetPosition({-105.f, 0.f});
    videoFace->icon = {engine::Shape::Polygon({{-6.f, -9.f}, {-6.f, 9.f}, {9.f, 0.f}}, Color(1, 1, 1, 1))};
    unlock->AddComponent<engine::UIName>(engine::UIName::BUTTON, "SKIN_UNLOCK");
    // Shifted right to leave room for the icon: the label spans -70 to 120, the icon -127 to -83.
    UiStyle::PhraseLabel(unlock, "Label", "SKIN_UNLOCK", {190.f, 70.f}, 38.f)->SetPosition({25.f, 0.f});
    Node* next = UiStyle::PhraseButton(skinTab, "NextLevelButton", {0.f, 410.f}, {300.f, 86.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                                       "SKIN_NEXT_LEVEL", {270.f, 70.f}, 38.f, [self] {
        if (auto* p = self.Get()) p->OnNextLevelButtonClick();
    });

    popup->previewSkeleton = graphic;
    popup->skinHolder = content;
    popup->unlockByAdsBtn = unlock;
    popup->nextLevelBtn = next;
    popup->skinScrollRect = scroll;
    popup->npcTab = npcTab;
    popup->skinTab = skinTab;
    popup->npcHolder = npcHolder;
    popup->skinName = name;
    // Stays inactive until Show, which also fills the avatar list through Init.
    root->SetActive(false);
    return popup;
}
