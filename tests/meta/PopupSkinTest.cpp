/*
 * Drives the skin popup through its own methods and checks what the player would see and what is
 * stored: the tab shown, the worn skin, the video unlock, the preview animation and the meter that
 * frees a skin after five wins. The fixture builds the popup beside the ad manager and resource
 * controller, with a scripted video SDK so that a test decides when a reward or a close arrives.
 * Equip events and ad notices are gathered in the order they happen, so tests can check order as
 * well as content. Preferences are shared by the popup, SkinHelper and SkinProgress, so tests seed
 * them before Show and read them back afterwards.
 */
#include "meta/PopupSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/UiStyle.h"
#include "foundation/EventSystemServiceStatic.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "engine/ui/UIScrollView.h"
#include "meta/Chatbox.h"
#include "meta/NPCData.h"
#include "meta/TextInputEffect.h"
#include "meta/NpcUI.h"
#include "meta/ResourceController.h"
#include "meta/SkinAvatar.h"
#include "meta/SkinProgress.h"
#include "meta/captives/Captives.h"
#include "services/AdMediationManager.h"
#include "services/AdMediationSdk.h"
#include "services/AnalyticsLog.h"
#include "support/EngineFixture.h"

namespace {

const char* kUnlocked = GameConstant::PPrefKey::UnlockedSkin;
const char* kLast = GameConstant::PPrefKey::LastSkin;

// A rewarded-video SDK that answers when the test says so.
class ScriptedSdk : public AdMediationSdk {
public:
    void SetSdkKey(const std::string&) override {}
    // Only stored here; the handlers run inside InitializeSdk, so registration has to come before
    // it.
    void AddInitializedHandler(std::function<void()> h) override { initialized.push_back(std::move(h)); }
    void InitializeSdk() override {
        for (auto& h : initialized) h();
    }
    void SubscribeRewardedEvents(RewardedEvents e) override { subscribers.push_back(std::move(e)); }
    void LoadRewardedAd(const std::string&) override {}
    bool IsRewardedAdReady(const std::string&) const override { return ready; }
    // Counts the call and answers nothing. The test can look at the state between showing and
    // answering, then call Reward or Close.
    void ShowRewardedAd(const std::string&) override { ++shows; }
    // The callbacks run inside this call, which is why tests check the outcome right after it
    // without running a frame.
    void Reward() {
        for (auto& s : subscribers) s.receivedReward("unit");
    }
    void Close() {
        for (auto& s : subscribers) s.hidden("unit");
    }
    std::vector<std::function<void()>> initialized;
    std::vector<RewardedEvents> subscribers;
    // Set to false to play the case where no video is available when the popup asks for one.
    bool ready = true;
    int shows = 0;
};

struct Notice {
    std::string text;  // empty: hidden
    bool closeButton = false;
    // Lets whole vectors of notices be compared, with Notice{} standing for a hide.
    bool operator==(const Notice&) const = default;
};

class PopupSkinTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        EventSystemServiceStatic::Clear();
        AdMediationManager::Reset();
        auto owned = std::make_unique<ScriptedSdk>();
        // Ownership moves to the manager on the next line; this raw pointer is kept only to script
        // the answers.
        sdk = owned.get();
        AdMediationManager::SetSdk(std::move(owned));
        engine::Node* services = engine::Node::Create("Services");
        services->AddComponent<AdMediationManager>();
        resources = services->AddComponent<ResourceController>();
        engine::Node* canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::UICanvas>();
        popup = PopupSkin::Build(canvas);
        popup->showAdNotify = [this](const std::string& text, bool close) {
            notices.push_back({text, close});
        };
        popup->hideAdNotify = [this] {
            // The empty notice is recorded before onHide runs, so a hide keeps its place in the
            // sequence whatever the hook does.
            notices.push_back({});
            if (onHide) onHide();
        };
        RunFrames(1);
        AdMediationManager::Initialize();
        // Drops anything sent during setup, so a test's event list starts empty.
        AnalyticsLog::ClearSentEvents();
        SkinHelper first;  // a fresh install owns and wears DEFAULT
        // Added after the first SkinHelper has equipped DEFAULT, so that opening event does not
        // end up in the list.
        EventSystemServiceStatic::AddListener(this, GameConstant::EventName::OnSetSkin, "test", [this](const EventArgs& a) {
            events.push_back(std::any_cast<std::string>(a[0]));
        });
    }
    void TearDown() override {
        // The listener captures this fixture, so it is removed before the fixture goes away.
        EventSystemServiceStatic::Clear();
        AdMediationManager::Reset();
        EngineTest::TearDown();
    }

    // Finds a list cell by skin type, skipping references that no longer resolve. The result is
    // null when no cell has that type.
    SkinAvatar* Avatar(SkinType type) {
        for (auto& ref : popup->Avatars())
            if (SkinAvatar* a = ref.Get(); a && a->skinData.skinType == type) return a;
        return nullptr;
    }
    void Select(SkinType type) {
        SkinAvatar* a = Avatar(type);
        // A fatal assertion leaves only this helper, not the calling test; it keeps the click
        // below from using a null cell.
        ASSERT_NE(a, nullptr);
        a->OnButtonClick();
    }
    bool UnlockShown() const { return popup->unlockByAdsBtn.Get()->ActiveSelf(); }
    bool NextShown() const { return popup->nextLevelBtn.Get()->ActiveSelf(); }
    // Collects every highlighted cell instead of stopping at the first, so comparing with a list
    // of one also proves that no second cell is marked.
    std::vector<SkinType> Marked() {
        std::vector<SkinType> out;
        for (auto& ref : popup->Avatars())
            if (ref.Get()->selected.Get()->ActiveSelf()) out.push_back(ref.Get()->skinData.skinType);
        return out;
    }
    // The fallback text tells a missing key apart from one that holds an empty string.
    static std::string Stored(const char* key) { return PPrefWrapper::GetString(key, "<absent>"); }
    static std::vector<std::string> EventNames() {
        std::vector<std::string> out;
        for (const auto& e : AnalyticsLog::SentEvents()) out.push_back(e.service + ":" + e.name);
        return out;
    }

    ScriptedSdk* sdk = nullptr;
    ResourceController* resources = nullptr;
    PopupSkin* popup = nullptr;
    std::vector<std::string> events;
    std::vector<Notice> notices;
    // Optional hook run during each hide notice, for looking at the stored state at that moment.
    std::function<void()> onHide;
};

TEST_F(PopupSkinTest, TabFollowsTheCaptiveRecord) {
    Captives::RegisterTemplates();
    struct Case {
        const char* name;
        // An empty optional becomes a null record pointer in the call to Show.
        std::optional<NPCData> record;
        bool npcTab;
    } cases[] = {
        {"no record", std::nullopt, false},
        {"record without picture", NPCData{4, "NPC/MILO", "", "NPC_MILO_HELP", "NPC_MILO_THANKS"}, false},
        {"record with picture", NPCData{4, "NPC/MILO", "NpcUI/MILO", "NPC_MILO_HELP", "NPC_MILO_THANKS"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popup->Show(c.record ? &*c.record : nullptr, nullptr);
        EXPECT_EQ(popup->npcTab.Get()->ActiveSelf(), c.npcTab);
        EXPECT_EQ(popup->skinTab.Get()->ActiveSelf(), !c.npcTab);
        // The NPC object has to exist exactly when its tab is shown, so a record whose picture
        // path is empty must not create one.
        EXPECT_EQ(popup->Npc() != nullptr, c.npcTab);
        popup->Hide();
    }
    // The thanks, then on to the skins once the picture has left.
    RunFor(1.5f);
    // The last case had a picture, and its NPC must still be there after Hide and the wait. The
    // second showing below starts from that state.
    NpcUI* npc = popup->Npc();
    ASSERT_NE(npc, nullptr);
    popup->Show(&*cases[2].record, nullptr);
    RunFor(1.5f);
    EXPECT_EQ(popup->Npc()->chatbox.Get()->text.Get()->Target(), engine::Localization::Get().Translate("NPC_MILO_THANKS"));
    popup->HideNpc();
    // Leaving takes time: straight after HideNpc the tab is still active, and the swap to the
    // skins is expected within 0.3 seconds.
    EXPECT_TRUE(popup->npcTab.Get()->ActiveSelf());
    RunFor(0.3f);
    EXPECT_FALSE(popup->npcTab.Get()->ActiveSelf());
    EXPECT_TRUE(popup->skinTab.Get()->ActiveSelf());
}

TEST_F(PopupSkinTest, ListIsBuiltOnceAndEachShowingSelectsTheWornSkin) {
    popup->Show(nullptr, nullptr);
    ASSERT_EQ(popup->Avatars().size(), kSkinTypeCount);
    EXPECT_FALSE(popup->skinScrollRect.Get()->GetNode()->ActiveSelf()) << "the list appears after 0.35 s";
    RunFor(0.4f);
    EXPECT_TRUE(popup->skinScrollRect.Get()->GetNode()->ActiveSelf());
    EXPECT_EQ(Marked(), std::vector<SkinType>{SkinType::DEFAULT});

    // Written straight to preferences, so no event tells the popup. The next Show has to read the
    // worn skin again to select GINTAMA.
    PPrefWrapper::SetString(kLast, "GINTAMA");
    popup->Hide();
    popup->Show(nullptr, nullptr);
    RunFrames(2);
    EXPECT_EQ(popup->Avatars().size(), kSkinTypeCount);
    // The avatar vector could be refilled while old cells stayed under the holder, so the child
    // nodes are counted as well.
    EXPECT_EQ(popup->skinHolder.Get()->ChildCount(), kSkinTypeCount) << "not rebuilt";
    EXPECT_EQ(popup->CurrentSkinData()->skinType, SkinType::GINTAMA);
    EXPECT_EQ(Marked(), std::vector<SkinType>{SkinType::GINTAMA});
}

TEST_F(PopupSkinTest, SelectingEquipsOwnedSkinsOnlyAndChangesNothingForALockedOne) {
    // A temporary helper is enough, because Unlock saves to the shared preferences that the popup
    // reads.
    SkinHelper().Unlock("ZORO");
    resources->skinDatas[size_t(SkinType::LEVI)].unlockByAds = false;  // free, though never unlocked
    popup->Show(nullptr, nullptr);
    // Showing may announce the worn skin too; from here on only the clicks count.
    events.clear();

    Select(SkinType::ZORO);
    EXPECT_EQ(Stored(kLast), "ZORO");
    EXPECT_EQ(events, std::vector<std::string>{"ZORO"});
    EXPECT_TRUE(NextShown());
    EXPECT_FALSE(UnlockShown());
    EXPECT_EQ(popup->Status(), STATUS_BUTTON::EQUIPPED);

    // Kept to prove that neither the locked skin nor the free one changes the list of owned skins.
    std::string unlockedBefore = Stored(kUnlocked);
    // A locked skin can be selected, which swaps the next-level button for the unlock button. The
    // worn skin stays ZORO and no event is sent.
    Select(SkinType::MIKU);
    EXPECT_EQ(Stored(kLast), "ZORO");
    EXPECT_EQ(Stored(kUnlocked), unlockedBefore);
    EXPECT_EQ(events, std::vector<std::string>{"ZORO"});
    EXPECT_TRUE(UnlockShown());
    EXPECT_FALSE(NextShown());

    // LEVI is absent from the owned list but needs no video, so a click equips it just as it does
    // an owned skin.
    Select(SkinType::LEVI);
    EXPECT_EQ(Stored(kLast), "LEVI");
    EXPECT_EQ(events, (std::vector<std::string>{"ZORO", "LEVI"}));
    EXPECT_TRUE(NextShown());
    EXPECT_EQ(Stored(kUnlocked), unlockedBefore) << "wearing a free skin does not record it as unlocked";
}

TEST_F(PopupSkinTest, RewardStoresTheSkinBeforeTheNoticeClosesAndSendsFourEvents) {
    popup->Show(nullptr, nullptr);
    Select(SkinType::MIKU);
    std::string lastAtHide, unlockedAtHide;
    onHide = [&] {
        // Records only the first hide, the one caused by the reward. The later Close hides again
        // and must not overwrite these values.
        if (lastAtHide.empty()) {
            lastAtHide = Stored(kLast);
            unlockedAtHide = Stored(kUnlocked);
        }
    };
    AnalyticsLog::ClearSentEvents();
    popup->UnlockByAds();
    ASSERT_EQ(notices.size(), 1u);
    // The loading notice has no close button, and it is the only notice until the SDK answers.
    EXPECT_EQ(notices[0], (Notice{engine::Localization::Get().Translate("LOADING"), false}));
    EXPECT_EQ(sdk->shows, 1);
    sdk->Reward();
    // Both values were captured while the notice was closing. They show that the skin was already
    // unlocked and equipped by then, not just by the end of the reward.
    EXPECT_EQ(lastAtHide, "MIKU");
    EXPECT_EQ(unlockedAtHide, R"(["DEFAULT","MIKU"])");
    // Two services times two event names give four entries: first the general name and the one
    // with the skin's name for platform, then the same pair for product.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"platform:unlock_hero", "platform:unlock_hero_miku",
                                                      "product:unlock_hero", "product:unlock_hero_miku"}));
    EXPECT_EQ(std::get<std::string>(AnalyticsLog::SentEvents()[0].params.at("hero_name")), "miku");
    EXPECT_TRUE(NextShown());
    EXPECT_FALSE(Avatar(SkinType::MIKU)->lockBadge.Get()->ActiveSelf());
    sdk->Close();  // closing after the reward only hides the notice
    EXPECT_EQ(notices.back(), Notice{});
    // A close after the reward must not be taken for an early one, so the early-close message may
    // not appear anywhere in the sequence.
    for (const Notice& n : notices) EXPECT_NE(n.text, engine::Localization::Get().Translate("WATCH_AD_CLOSE"));
}

TEST_F(PopupSkinTest, EarlyCloseAndFailedVideoKeepTheSkinLocked) {
    popup->Show(nullptr, nullptr);
    Select(SkinType::SASUKE);
    auto& tr = engine::Localization::Get();

    popup->UnlockByAds();
    sdk->Close();  // closed before the reward
    // Order matters: the loading notice is hidden first and the message follows, otherwise the
    // hide would remove the message at once.
    EXPECT_EQ(notices, (std::vector<Notice>{{tr.Translate("LOADING"), false}, {}, {tr.Translate("WATCH_AD_CLOSE"), true}}));

    notices.clear();
    sdk->ready = false;  // nothing to show
    popup->UnlockByAds();
    // With no video ready there is no hide in between; the failure message directly follows the
    // loading notice.
    EXPECT_EQ(notices, (std::vector<Notice>{{tr.Translate("LOADING"), false}, {tr.Translate("WATCH_AD_FAIL"), true}}));

    EXPECT_EQ(Stored(kUnlocked), R"(["DEFAULT"])");
    EXPECT_EQ(Stored(kLast), "DEFAULT");
    EXPECT_TRUE(UnlockShown());
}

TEST_F(PopupSkinTest, PreviewCyclesTheFourLevelsOfTheSelectedSkin) {
    struct Case {
        SkinType skin;
        std::vector<std::string> attacks;
        bool fourAssets;  // DEFAULT swaps its asset per level; others swap skeleton skins
    } cases[] = {
        {SkinType::TANJIRO, {"Attack_LVL1", "Attack_LVL2", "Attack_LVL3", "Attack_LVL4"}, false},
        {SkinType::DEFAULT, {"Attack_1", "Attack_1", "Attack_1", "Attack_1"}, true},
    };
    popup->Show(nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.skin));
        Select(c.skin);
        const SkinData& data = *popup->CurrentSkinData();
        std::vector<std::string> attacks, skins;
        std::vector<const engine::SkeletonData*> assets;
        std::string lastAnim;
        float lastTime = 0.f;
        // Samples the preview frame by frame until eight strikes are seen, two for each of four
        // levels. The limit of 2400 frames ends the loop if the preview stalls, and the count
        // check after it then fails.
        for (int frame = 0; frame < 60 * 40 && attacks.size() < 8; ++frame) {
            engine::SkeletonGraphic* g = popup->previewSkeleton.Get();
            const engine::Animation* a = g->GetState() ? g->GetState()->Current() : nullptr;
            std::string anim = a ? a->name : "";
            float time = g->GetState() ? g->GetState()->TrackTime() : 0.f;
            // For a repeated strike the name stays the same, so the restart shows only as track
            // time falling, for instance from 0.9 back to 0.02.
            bool started = anim != lastAnim || time < lastTime;  // a new animation, or the same one again
            lastTime = time;
            // PowerUp plays between strikes and is left out, so the recorded list holds attacks
            // only. Skin and asset are noted at the same moment, keeping the three vectors aligned
            // by index.
            if (started && anim != "PowerUp" && !anim.empty()) {
                attacks.push_back(anim);
                skins.push_back(g->GetSkeleton()->SkinName());
                assets.push_back(g->Data());
            }
            if (anim == "PowerUp") {
                EXPECT_FLOAT_EQ(g->GetState()->timeScale, 2.f);
            }
            lastAnim = anim;
            RunFrames(1);
        }
        ASSERT_EQ(attacks.size(), 8u);
        // Each level owns two neighbouring entries: level 2 is checked at indexes 4 and 5.
        for (size_t level = 0; level < 4; ++level) {
            EXPECT_EQ(attacks[level * 2], c.attacks[level]) << "level " << level;
            EXPECT_EQ(attacks[level * 2 + 1], c.attacks[level]) << "the strike plays twice";
            if (c.fourAssets) {
                // Compares addresses, so it proves that this very asset is in use and not one with
                // equal content.
                EXPECT_EQ(assets[level * 2], data.previewSkeletons[level].get());
            } else {
                // Skin names count from 1 while levels count from 0, so level 0 expects Skin_1.
                // The asset stays the first one throughout.
                EXPECT_EQ(skins[level * 2], "Skin_" + std::to_string(level + 1));
                EXPECT_EQ(assets[level * 2], data.previewSkeletons[0].get());
            }
        }
    }
}

TEST_F(PopupSkinTest, NextLevelRunsTheActionOnceAndHideRunsNothing) {
    int runs = 0;
    popup->Show(nullptr, [&runs] { ++runs; });
    // Hiding drops the action without running it, so the first lambda never counts.
    popup->Hide();
    EXPECT_EQ(runs, 0);
    popup->Show(nullptr, [&runs] { ++runs; });
    popup->OnNextLevelButtonClick();
    // A second click, as from a quick double tap, must find the action already used up.
    popup->OnNextLevelButtonClick();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(PopupSkinTest, AStoredSkinWithoutRecordSelectsAndWearsDefault) {
    PPrefWrapper::SetString(kLast, "NO_SUCH_SKIN");
    popup->Show(nullptr, nullptr);
    EXPECT_EQ(popup->CurrentSkinData()->skinType, SkinType::DEFAULT);
    // The fallback is written back as well, so the unknown name does not remain in preferences.
    EXPECT_EQ(Stored(kLast), "DEFAULT");
    EXPECT_TRUE(NextShown());
}

// --- the free route: a skin for every five wins --------------------------------------------------

TEST_F(PopupSkinTest, EveryFifthWinUnlocksTheNextLockedSkinWithoutWearingIt) {
    const char* kProgress = GameConstant::PPrefKey::SkinProgress;
    struct Case {
        const char* name;
        int wins;
        std::vector<std::string> ownedBefore;  // beyond DEFAULT
        int videoAfterWin;                      // a video unlock of GAO_BLUE after this many wins (0: none)
        std::vector<std::string> freed;         // the skins the meter gave, in order
        int meterAfter;
        int meterBefore = 0;
    };
    // Built from the full type list, so the case where all is owned still holds when a skin is
    // added.
    std::vector<std::string> every;
    for (SkinType t : AllSkinTypes())
        if (t != SkinType::DEFAULT) every.push_back(std::string(ToString(t)));
    // Five wins free the first locked skin in list order. With GAO_BLUE and ICHIGO owned that is
    // MIKU. Unlocking GAO_BLUE by video after the fourth win also makes the fifth give MIKU. When
    // nothing is left to give, the meter stays at 2 through five wins.
    const Case cases[] = {
        {"4 wins", 4, {}, 0, {}, 4},
        {"5 wins", 5, {}, 0, {"GAO_BLUE"}, 0},
        {"10 wins", 10, {}, 0, {"GAO_BLUE", "MIKU"}, 0},
        {"skins owned out of order are skipped", 5, {"GAO_BLUE", "ICHIGO"}, 0, {"MIKU"}, 0},
        {"a video unlock in between", 5, {}, 4, {"MIKU"}, 0},
        {"every skin already owned: the meter stands still", 5, every, 0, {}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own empty store in memory; the helper below then sets up
        // DEFAULT as on a first run.
        engine::PreferenceStore::Get().CloseToMemory();
        SkinHelper helper;  // a fresh install: DEFAULT, worn
        for (const auto& n : c.ownedBefore) helper.Unlock(n);
        PPrefWrapper::SetInt(kProgress, c.meterBefore);
        AnalyticsLog::ClearSentEvents();
        std::vector<std::string> freed;
        for (int w = 1; w <= c.wins; ++w) {
            SkinProgress::Win win = SkinProgress::RecordWin(helper);
            if (win.unlocked) freed.push_back(*win.unlocked);
            // The unlock goes through another helper than the one passed to RecordWin. The next
            // win must notice it in the shared store, or GAO_BLUE would be given twice.
            if (w == c.videoAfterWin) SkinHelper().Unlock("GAO_BLUE");
        }
        EXPECT_EQ(freed, c.freed);
        // The fallback of -1 cannot be mistaken for a valid meter value, so a missing key would
        // fail here.
        EXPECT_EQ(PPrefWrapper::GetInt(kProgress, -1), c.meterAfter);
        EXPECT_EQ(SkinProgress::Wins(), c.meterAfter);
        EXPECT_EQ(Stored(kLast), "DEFAULT") << "a free skin waits to be chosen";
        auto owned = SkinHelper::ParseUnlocked(Stored(kUnlocked));
        ASSERT_TRUE(owned);
        for (const auto& n : c.freed)
            EXPECT_NE(std::find(owned->begin(), owned->end(), n), owned->end()) << n << " is stored as owned";
        // One event per skin given, to each service, with its name in lower case.
        std::vector<std::string> sent, expected;
        // Comparing the whole list in order also catches surplus events, such as one sent for a
        // win that frees nothing.
        for (const auto& e : AnalyticsLog::SentEvents())
            sent.push_back(e.service + ":" + e.name + ":" + std::get<std::string>(e.params.at("hero_name")));
        for (const auto& n : c.freed) {
            std::string lower = n;
            // The cast is needed because std::tolower is undefined for negative values other than
            // EOF, and plain char may be signed.
            for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            expected.push_back("platform:skin_progress_unlock:" + lower);
            expected.push_back("product:skin_progress_unlock:" + lower);
        }
        EXPECT_EQ(sent, expected);
    }
}

TEST_F(PopupSkinTest, AStoredMeterOutsideItsRangeReadsAsEmpty) {
    // Valid values run from 0 to 4, since the fifth win resets the meter. So 5 is the nearest
    // value above the range and -3 lies below it.
    for (int stored : {-3, 5, 99}) {
        PPrefWrapper::SetInt(GameConstant::PPrefKey::SkinProgress, stored);
        EXPECT_EQ(SkinProgress::Wins(), 0) << stored;
        SkinHelper helper;
        SkinProgress::Win win = SkinProgress::RecordWin(helper);
        // The stray value counts as 0, so one win makes 1. Starting from 5 or 99 must not free a
        // skin at once.
        EXPECT_EQ(win.after, 1) << stored;
        EXPECT_FALSE(win.unlocked) << stored;
    }
}

TEST_F(PopupSkinTest, TheShowingAfterAWinMarksWhatTheMeterGave) {
    // Counts filled pips by their gold colour, which is the only thing read from them here.
    auto pipsFilled = [&] {
        int n = 0;
        for (auto& ref : popup->progressPips) n += ref.Get()->color == UiStyle::kGold;
        return n;
    };
    auto marked = [&] {
        std::vector<SkinType> out;
        for (auto& ref : popup->Avatars())
            if (ref.Get()->IsMarkedNew()) out.push_back(ref.Get()->skinData.skinType);
        return out;
    };
    engine::Node* banner = popup->unlockBanner.Get();
    // Starts one win short of the fourth, so both a partly filled and a full meter are covered
    // with two wins.
    PPrefWrapper::SetInt(GameConstant::PPrefKey::SkinProgress, 3);

    popup->RecordWin();  // the fourth
    popup->Show(nullptr, nullptr);
    EXPECT_EQ(pipsFilled(), 4);
    EXPECT_TRUE(marked().empty());
    EXPECT_FALSE(banner->ActiveSelf());
    popup->Hide();

    popup->RecordWin();  // the fifth fills the meter
    // The cells exist from the earlier showing. The badge must be gone before the next Show, so
    // the win itself has to refresh it.
    EXPECT_FALSE(Avatar(SkinType::GAO_BLUE)->lockBadge.Get()->ActiveSelf()) << "owned at once";
    popup->Show(nullptr, nullptr);
    EXPECT_EQ(popup->MarkedNewSkin(), "GAO_BLUE");
    EXPECT_EQ(marked(), std::vector<SkinType>{SkinType::GAO_BLUE});
    // The stored meter is already back at 0 after the fifth win, so the popup must remember that
    // this showing follows a full one.
    EXPECT_EQ(pipsFilled(), SkinProgress::kWinsPerSkin) << "the full meter shows for this showing";
    EXPECT_TRUE(banner->ActiveSelf());
    EXPECT_NE(banner->GetComponentInChildren<engine::UIText>()->text.find(engine::Localization::Get().Translate("SKIN_GAO_BLUE")),
              std::string::npos);
    EXPECT_EQ(popup->CurrentSkinData()->skinType, SkinType::DEFAULT) << "the worn skin stays selected";
    // Waits half a second past the banner's time, so the check does not fall on the exact moment
    // it hides.
    RunFor(PopupSkin::kBannerSeconds + 0.5f);
    EXPECT_FALSE(banner->ActiveSelf()) << "the banner makes way";
    EXPECT_EQ(marked(), std::vector<SkinType>{SkinType::GAO_BLUE}) << "the tag stays for the showing";
    // Wearing it is one tap, as for any owned skin.
    Select(SkinType::GAO_BLUE);
    EXPECT_EQ(Stored(kLast), "GAO_BLUE");
    popup->Hide();

    // A showing without a win (after a skipped level) marks nothing and shows the meter as stored.
    popup->Show(nullptr, nullptr);
    // The mark belongs to a single showing: Hide or the next Show has to clear it, or GAO_BLUE
    // would look new again.
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(pipsFilled(), 0);
    EXPECT_FALSE(banner->ActiveSelf());
}

}  // namespace
