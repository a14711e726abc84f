/*
 * Runs the loading screen as two routines started together, one for the level data and the next
 * scene, the other for the app-open ad. The loading routine replaces the level list, starts a
 * scene load that is held back, plays the bar and the exit animations, and then lets the scene in.
 * The ad routine moves forward on flags set by callbacks; the loading routine does not wait for
 * it. Apart from these, the design sheet download works without a menu object, and Build creates
 * the node tree and connects the ad hooks to their managers.
 */
#include "battle/MainMenuScene.h"

#include <algorithm>

#include "battle/KeyboardControl.h"
#include "battle/LoadingBar.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/net/HttpClient.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "foundation/BuildSettings.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/Utils.h"

namespace {
// Both flags are static and so outlive a single menu; the hook puts them back to the values they
// are declared with.
const engine::ResetHook kForgetDesignMode("MainMenuScene", [] {
    MainMenuScene::isDesigningLevel = false;
    MainMenuScene::isLoading = true;
});
}  // namespace
#include "level/EditUtils.h"
#include "level/LevelController.h"
#include "meta/looks/HeroLooks.h"
#include "presentation/UiStyle.h"
#include "services/AppOpenAdManager.h"
#include "services/GameConfigController.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"
#include "services/TrackingKey.h"

#ifndef SS_BUILD_VERSION
// A build that does not define the version still compiles and shows "v0.0".
#define SS_BUILD_VERSION "0.0"
#endif

using engine::Node;
using engine::Ref;
using engine::Routine;

namespace {
// Played once when the bar is full; its length decides how long the loaded scene is still held
// back.
constexpr const char* kStartAnimation = "Start";
}

// A missing key reads as 0, so a fresh install goes to the tutorial; a stored value other than 0
// means the battle.
std::string MainMenuScene::NextSceneName() {
    return PPrefWrapper::GetInt(GameConstant::PPrefKey::CompleteTutorialKey, 0) != 0 ? "GameScene" : "Tutorial";
}

void MainMenuScene::Start() {
    if (auto* v = versionInfo.Get()) v->SetText(std::string("v") + SS_BUILD_VERSION);
    // The ad sequence's first step reads "Day0" before the loading sequence stores it.
    StartRoutine(AppOpenAdSequence());
    StartRoutine(LoadingSequence());
}

// Initialise, load, wait out the delay, show. A load that does not call back leaves this routine
// at its second wait, and the menu still finishes because the loading routine does not look at
// these flags.
Routine MainMenuScene::AppOpenAdSequence() {
    // -1 is the default for a missing key, so it means that no first day has been stored yet.
    isFirstTimePlay = PPrefWrapper::GetInt(GameConstant::PPrefKey::Day0, -1) == -1;
    // The callbacks may come after the menu is gone: they reach it through a Ref. The waits
    // capture only `this` (the routine dies with the menu).
    Ref<MainMenuScene> self(this);
    ads.initialize([self] {
        if (auto* m = self.Get()) m->adsInitialized = true;
    });
    co_await engine::Until([this] { return adsInitialized; });

    // Taken before the load is requested, so the time spent loading counts towards the delay
    // below.
    const double loadStart = engine::Time::time;
    ads.loadAd([self] {
        if (auto* m = self.Get()) m->adLoadEnded = true;
    });
    co_await engine::Until([this] { return adLoadEnded; });

    // The switches are read after the load has ended, so configuration values that arrive in the
    // meantime still count.
    if (!ads.enableAOA()) co_return;
    if (isFirstTimePlay && !ads.showAOAOnFirstLaunch()) co_return;
    // The ad is due kAdDelaySeconds after the request. A load that took 1.2 s waits another 1.8 s;
    // one that took 4 s goes straight on.
    const double waited = engine::Time::time - loadStart;
    if (waited < kAdDelaySeconds) co_await engine::Seconds(float(kAdDelaySeconds - waited));
    ads.showAdIfAvailable();
}

Routine MainMenuScene::LoadingSequence() {
    // Read once and passed on by value, so the first-run check does not depend on what
    // RecordFirstRun stores later.
    const int day0 = PPrefWrapper::GetInt(GameConstant::PPrefKey::Day0, -1);
    StartRoutine(FirstRunRecord(day0));

    // Without a reader the text is empty, the same as for an unreadable sheet. A sheet that fails
    // to parse is logged and the menu carries on loading.
    std::string sheet = readLevelSheet ? readLevelSheet() : std::string();
    std::string error;
    if (!LevelController::ReplaceLevelDatas(sheet, nullptr, &error))
        engine::Log::Error("The shipped level sheet does not parse: {}", error);

    loadOperation = engine::SceneManager::LoadSceneAsync(NextSceneName());
    // Keeps the finished scene from replacing the menu while the bar and the exit animations are
    // still to play.
    loadOperation->allowSceneActivation = false;
    // A held load stops at 0.9; the bar does not move before that.
    co_await engine::Until([this] { return loadOperation->progress >= 0.9f || loadOperation->isDone; });

    // The tween holds a Ref and checks it at each step, so a bar destroyed halfway is skipped.
    Ref<LoadingBar> bar = loadingBar;
    engine::Tween::Value(bar.Get() ? bar.Get()->Value() : 0.f, 1.f, kBarSeconds, [bar](float v) {
        if (auto* b = bar.Get()) b->SetValue(v);
    }).SetTarget(bar.Get());
    // The wait runs on time and not on the tween's end, so a menu without a bar takes the same
    // five seconds.
    co_await engine::Seconds(kBarSeconds);

    // Stays 0 without a hero or without the animation; the scene is then let in with no further
    // pause. The wait below follows this length alone, not the logo's move.
    float startSeconds = 0.f;
    if (auto* hero = mcSkeleton.Get()) {
        if (const engine::Animation* a = hero->SetAnimation(kStartAnimation, false)) startSeconds = a->duration;
        else engine::Log::Warning("Object {} don't has animation name: {}", hero->Name(), kStartAnimation);
    }
    if (Node* zone = loadingZone.Get()) zone->SetActive(false);
    if (Node* l = logo.Get()) {
        engine::Vec3 p = l->LocalPosition();
        engine::Tween::LocalMove(l, {p.x, p.y - kLogoRise, p.z}, kLogoSeconds);  // interface y points down
    }
    co_await engine::Seconds(startSeconds);

    // The flag and the ad block are set before activation is allowed, so both already hold when
    // the next scene takes over.
    isLoading = false;
    ads.blockShow();
    loadOperation->allowSceneActivation = true;
}

// A routine of its own, so waiting for the analytics services does not delay the loading sequence.
Routine MainMenuScene::FirstRunRecord(int day0) {
    if (day0 != -1) co_return;
    // Recorded before the wait, so the first run is stored even if the services do not become
    // ready.
    Utils::RecordFirstRun();
    co_await engine::Until([] { return PlatformAnalyticsManager::isServicesReady(); });
    namespace K = GameConstant::TrackingKey;
    PlatformAnalyticsManager::LogEvent(K::d0_first_open);
    ProductAnalyticsManager::LogEvent(K::d0_first_open);
}

// --- the design sheet ----------------------------------------------------------------------

std::string MainMenuScene::DesignSheetPath(const std::string& documentId) {
    return "/spreadsheets/d/" + documentId + "/export?format=csv";
}

void MainMenuScene::DownloadDesignSheet(std::function<void(const std::string&)> onSuccess,
                                        std::function<void()> onFailure) {
    const std::string host = BuildSettings::Text(SettingKey::DesignHost);
    const std::string id = BuildSettings::Text(SettingKey::DesignDocumentId);
    // A set designSheetServer stands in for the host, but the document id is needed either way.
    if ((host.empty() && designSheetServer.empty()) || id.empty()) {
        engine::Log::Warning("The design sheet's host or document is not configured");
        // Posted instead of called directly, so the caller hears of a missing setting after this
        // function has returned, as with a real download.
        engine::MainThread::Post([onFailure] {
            if (onFailure) onFailure();
        });
        return;
    }
    // The configured host is a bare name and gets its scheme here; designSheetServer must already
    // include one.
    DownloadDesignSheetFrom(designSheetServer.empty() ? "https://" + host : designSheetServer, id, std::move(onSuccess),
                            std::move(onFailure));
}

void MainMenuScene::DownloadDesignSheetFrom(const std::string& server, const std::string& documentId,
                                            std::function<void(const std::string&)> onSuccess,
                                            std::function<void()> onFailure) {
    engine::HttpRequest request = engine::HttpRequest::Get(server + DesignSheetPath(documentId));
    request.connectTimeoutMs = sheetConnectTimeoutMs;
    request.totalTimeoutMs = sheetTotalTimeoutMs;
    // The smaller limit wins: raising sheetMaxBytes above the parser's limit changes nothing,
    // while lowering it takes effect.
    request.maxResponseBytes = std::min(sheetMaxBytes, EditUtils::kMaxSheetBytes);
    // The callbacks are copied into the handler because the request outlives this call. Either one
    // may be empty.
    engine::HttpClient::Get().Send(std::move(request), [onSuccess, onFailure](const engine::HttpResponse& r) {
        if (r.ok) {
            if (onSuccess) onSuccess(r.body);
            return;
        }
        // The address carries the document id: only the status and the reason are logged.
        engine::Log::Warning("The design sheet download failed (status {}): {}", r.status, r.error);
        if (onFailure) onFailure();
    });
}

// --- the scene's objects ---------------------------------------------------------------

MainMenuScene* MainMenuScene::Build() {
    using engine::Color;
    Node* canvas = Node::Create("Canvas");
    canvas->AddComponent<engine::UICanvas>();

    Node* sky = Node::Create("Backdrop", canvas);
    auto* backdrop = UiStyle::Dim(sky, Color::Hex(0x6FB7E8));
    backdrop->gradientBottom = Color::Hex(0xF7D9A8);
    backdrop->raycastTarget = false;
    Node* hills = Node::Create("Hills", canvas);
    auto* ground = hills->AddComponent<engine::UIImage>();
    // Horizontal anchors 0 and 1 with a width of 0 stretch the hills across the canvas; the pivot
    // at the bottom makes their 330 pixels rise from the lower edge.
    ground->anchorMin = {0.f, 1.f};
    ground->anchorMax = {1.f, 1.f};
    ground->pivot = {0.5f, 1.f};
    ground->size = {0.f, 330.f};
    ground->cornerRadius = 0.f;
    ground->color = Color::Hex(0x7CC46B);
    ground->gradientBottom = Color::Hex(0x4E9A4A);
    ground->raycastTarget = false;
    ground->icon = {engine::Shape::Ellipse({-170.f, -150.f}, {260.f, 90.f}, Color::Hex(0x8FD27A)),
                    engine::Shape::Ellipse({190.f, -140.f}, {240.f, 80.f}, Color::Hex(0x8FD27A))};

    // Logo: the title on a banner with a small tower.
    Node* logo = Node::Create("Logo", canvas);
    auto* banner = UiStyle::Face(logo, {440.f, 170.f}, UiStyle::kPanel, UiStyle::kPanelDark, 40.f);
    banner->SetAnchor({0.5f, 0.f});
    banner->SetPosition({0.f, 190.f});
    banner->raycastTarget = false;
    // The body is 100 high around y 0, so its top is at -50, where the roof's base lies. The roof
    // is 56 wide against the body's 46 and overhangs by 5 on both sides.
    engine::Shape tower = engine::Shape::RoundedRect({-170.f, 0.f}, {46.f, 100.f}, 8.f, Color::Hex(0xB8C2CC));
    tower.WithOutline(3.f);
    engine::Shape roof = engine::Shape::Polygon({{-198.f, -50.f}, {-142.f, -50.f}, {-170.f, -92.f}}, Color::Hex(0xD9534F));
    roof.WithOutline(3.f);
    banner->icon = {tower, roof};
    engine::UIText* title = UiStyle::Label(logo, "Title", "SPIRE SIEGE", {320.f, 90.f}, 56.f);
    title->SetPosition({30.f, -18.f});
    title->color = UiStyle::kGold;
    engine::UIText* tagline = UiStyle::PhraseLabel(logo, "Tagline", "MENU_TAGLINE", {320.f, 40.f}, 24.f);
    tagline->SetPosition({30.f, 46.f});

    // The hero, on the hill.
    Node* heroNode = Node::Create("MCSkeleton", canvas);
    auto* hero = heroNode->AddComponent<engine::SkeletonGraphic>(HeroLooks::LevelSkeleton(SkinType::DEFAULT, 0));
    hero->SetAnchor({0.5f, 1.f});
    // The same 330 as the hills' height, which puts the hero on their upper edge; change the two
    // together.
    hero->SetPosition({0.f, -330.f});
    hero->size = {320.f, 340.f};
    hero->canvasScale = 360.f;
    hero->Initialize();
    hero->SetAnimation("Idle", true);

    // Loading zone: label and bar near the bottom.
    Node* zone = Node::Create("LoadingZone", canvas);
    auto* zoneRect = zone->AddComponent<engine::UIElement>();
    zoneRect->SetAnchor({0.5f, 1.f});
    zoneRect->SetPosition({0.f, -150.f});
    zoneRect->size = {400.f, 110.f};
    engine::UIText* loadingLabel = UiStyle::PhraseLabel(zone, "LoadingText", "LOADING", {380.f, 44.f}, 30.f);
    loadingLabel->SetPosition({0.f, -28.f});
    LoadingBar* bar = LoadingBar::Build(zone, 380.f, 36.f);
    // Relies on the bar's node carrying a UIImage, as the lookup is not checked.
    bar->GetNode()->GetComponent<engine::UIImage>()->SetPosition({0.f, 26.f});

    engine::UIText* version = UiStyle::Label(canvas, "VersionInfo", "", {160.f, 32.f}, 20.f);
    version->SetAnchor({1.f, 1.f});
    version->pivot = {1.f, 1.f};
    version->SetPosition({-14.f, -10.f});
    version->alignment = engine::TextAlign::Right;

    // A root node beside the canvas, not under it; the menu reaches the interface through the
    // references set at the end.
    Node* menuNode = Node::Create("MainMenu");
    auto* menu = menuNode->AddComponent<MainMenuScene>();
    // The desktop keys: full screen here (the menu has no floor, popup or settings of its own;
    // the app-open splash takes its keys itself).
    menuNode->AddComponent<KeyboardControl>();
    menu->ads.initialize = [](std::function<void()> done) { AppOpenAdManager::Sdk().Initialize(std::move(done)); };
    // The manager is looked up at the call, not now. Without one, done is not called, so the ad
    // sequence stays at its load wait and no ad is shown.
    menu->ads.loadAd = [](std::function<void()> done) {
        if (auto* aoa = AppOpenAdManager::Instance()) aoa->LoadAd(std::move(done));
    };
    menu->ads.showAdIfAvailable = [] {
        if (auto* aoa = AppOpenAdManager::Instance()) aoa->ShowAdIfAvailable();
    };
    menu->ads.blockShow = [] {
        if (auto* aoa = AppOpenAdManager::Instance()) aoa->blockShow = true;
    };
    // The remote switches as the configuration holds them when the ad is due (off by default).
    menu->ads.enableAOA = [] {
        const auto* config = GameConfigController::Instance();
        return config && config->enableAOA;
    };
    menu->ads.showAOAOnFirstLaunch = [] {
        const auto* config = GameConfigController::Instance();
        return config && config->showAOAOnFirstLaunch;
    };
    // readLevelSheet is not set here; the caller must supply it before Start runs, or the level
    // sheet counts as empty.
    menu->mcSkeleton = hero;
    menu->loadingZone = zone;
    menu->loadingBar = bar;
    menu->logo = logo;
    menu->versionInfo = version;
    return menu;
}
