#pragma once
// The main menu ("MainMenu"): a loading screen. It records the first run, makes the shipped
// sheet the level list, loads the tutorial or the battle in the background behind a loading
// bar, and meanwhile runs the app-open ad sequence. The loaded scene replaces it when the
// bar, the hero's "Start" animation and the logo's exit are done.

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace engine {
class Node;
class UIText;
class SkeletonGraphic;
}  // namespace engine
class LoadingBar;

class MainMenuScene : public engine::Component {
public:
    // --- scene references (editor values) ---------------------------------------------
    engine::Ref<engine::SkeletonGraphic> mcSkeleton;
    engine::Ref<engine::Node> loadingZone;
    engine::Ref<LoadingBar> loadingBar;
    engine::Ref<engine::Node> logo;
    engine::Ref<engine::UIText> versionInfo;

    bool isFirstTimePlay = false;
    static inline bool isDesigningLevel = false;
    // True until the menu lets the next scene appear; the ad layer reads it.
    static inline bool isLoading = true;

    // The app-open ad as the menu sees it; Build wires it to AppOpenAdManager. The remote
    // switches default to off, as the configuration's defaults do.
    struct AppOpenAds {
        std::function<void(std::function<void()>)> initialize = [](std::function<void()> done) { done(); };
        // Calls back once the load ends (loaded or failed); may never call back.
        std::function<void(std::function<void()>)> loadAd = [](std::function<void()> done) { done(); };
        std::function<void()> showAdIfAvailable = [] {};
        std::function<void()> blockShow = [] {};
        std::function<bool()> enableAOA = [] { return false; };
        std::function<bool()> showAOAOnFirstLaunch = [] { return false; };
    };
    AppOpenAds ads;
    // The shipped sheet's text ("ExcelLevelDesign"); empty when it cannot be read.
    std::function<std::string()> readLevelSheet;

    static constexpr float kBarSeconds = 5.f;
    static constexpr float kAdDelaySeconds = 3.f;
    static constexpr float kLogoRise = 2000.f;
    static constexpr float kLogoSeconds = 0.5f;

    void Start() override;

    // The design sheet's comma-separated export, fetched in the background (one HTTP GET of
    // "/spreadsheets/d/" + document id + "/export?format=csv" on the configured host). Exactly
    // one of the callbacks runs, on the main thread, in a later frame.
    static void DownloadDesignSheet(std::function<void(const std::string&)> onSuccess, std::function<void()> onFailure);
    // The same from a given server ("https://host", or a test's "http://127.0.0.1:port").
    static void DownloadDesignSheetFrom(const std::string& server, const std::string& documentId,
                                        std::function<void(const std::string&)> onSuccess, std::function<void()> onFailure);
    static std::string DesignSheetPath(const std::string& documentId);
    static inline long sheetConnectTimeoutMs = 5000;
    static inline long sheetTotalTimeoutMs = 20000;
    static inline size_t sheetMaxBytes = size_t{16} << 20;  // the parser's own limit
    // Where DownloadDesignSheet asks; empty: "https://" + the configured host (tests point it
    // at their own server).
    static inline std::string designSheetServer;

    // The scene the menu loads: "GameScene" once the tutorial is won, else "Tutorial".
    static std::string NextSceneName();
    // Tests and tools: the load in flight.
    std::shared_ptr<engine::SceneManager::AsyncOperation> Loading() const { return loadOperation; }

    // Builds the menu into the current scene.
    static MainMenuScene* Build();

private:
    engine::Routine AppOpenAdSequence();
    engine::Routine LoadingSequence();
    engine::Routine FirstRunRecord(int day0);

    std::shared_ptr<engine::SceneManager::AsyncOperation> loadOperation;
    bool adsInitialized = false;
    bool adLoadEnded = false;
};
