#include "battle/BattleScene.h"

#include <memory>

#include "battle/BattleLayout.h"
#include "battle/BeatableHints.h"
#include "battle/BossDwell.h"
#include "battle/CheatController.h"
#include "battle/DefeatBeat.h"
#include "battle/FirstLevelHint.h"
#include "battle/GameController.h"
#include "battle/Hud.h"
#include "battle/ItemTips.h"
#include "battle/KeyboardControl.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIText.h"
#include "level/LevelController.h"
#include "meta/PopupEnemyInfo.h"
#include "meta/PopupNPC.h"
#include "meta/PopupSkin.h"
#include "presentation/PopupAskRating.h"
#include "presentation/SoundSign.h"
#include "presentation/StoreReview.h"
#include "services/AdMediationManager.h"
#include "services/AskRatingController.h"
#include "meta/ResourceController.h"
#include "presentation/BGController.h"
#include "presentation/BloodEffectController.h"
#include "presentation/CameraController.h"
#include "presentation/CameraShake.h"
#include "presentation/Intro.h"
#include "presentation/MinusStrengthText.h"
#include "presentation/PopupAdNotify.h"
#include "presentation/PopupLose.h"
#include "presentation/PopupMoreGame.h"
#include "presentation/PopupSetting.h"
#include "presentation/PopupWin.h"
#include "presentation/PriestBuffEffectController.h"
#include "presentation/SoundController.h"
#include "presentation/TimeController.h"
#include "presentation/TipCard.h"
#include "presentation/VictoryCelebration.h"
#include "world/SpellStarController.h"
#include "world/WorldTemplates.h"

using engine::Node;
using engine::Ref;

namespace {
constexpr float kTowerDistance = 2.5f;  // the camera pans by the same distance
}  // namespace

void RegisterBattleTemplates() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterWorldTemplates();
    MinusStrengthText::RegisterTemplates();
    BloodEffectController::RegisterTemplates();
    PriestBuffEffectController::RegisterTemplates();
}

GameController* BuildBattleScene(const BattleSceneOptions& options) {
    RegisterBattleTemplates();

    // Camera rig: the rig moves, its shake axis shakes, the camera looks.
    Node* rig = Node::Create("CameraRig");
    Node* shakeAxis = Node::Create("ShakeAxis", rig);
    Node* camNode = Node::Create("Main Camera", shakeAxis);
    auto* camera = camNode->AddComponent<engine::Camera>();
    // Frames the hero's tower and the nearest enemy tower side by side, the ground just above
    // the band of the pan arrows (the framing's play position, see BattleFramingNeed).
    rig->SetLocalPosition({kTowerDistance / 2.f, 4.05f, 0.f});
    auto* shake = rig->AddComponent<CameraShake>();
    shake->MainAxis = rig;
    shake->ShakeAxis = shakeAxis;

    Node* presentation = Node::Create("Presentation");
    presentation->AddComponent<ResourceController>();
    presentation->AddComponent<SoundController>();
    presentation->AddComponent<TimeController>();
    presentation->AddComponent<BloodEffectController>();
    presentation->AddComponent<PriestBuffEffectController>();
    presentation->AddComponent<SpellStarController>();
    presentation->AddComponent<BGController>();

    Node* world = Node::Create("World");
    Node* towerHolder = Node::Create("TowerHolder", world);
    Node* jumpEffect = BuildJumpEffect(world);

    // The settings button is wired once the panel exists (it is built over the HUD).
    auto settingsRef = std::make_shared<Ref<PopupSetting>>();
    Hud hud = BuildHud([settingsRef] {
        if (auto* s = settingsRef->Get()) s->Toggle();
    });
    Node* canvas = hud.canvas;
    // Over the battle, under every popup.
    VictoryCelebration* victory = VictoryCelebration::Build(canvas, world);
    // The tutorial has no loss.
    if (options.withLevelController) DefeatBeat::Build(canvas);
    PopupEnemyInfo* popupEnemyInfo = PopupEnemyInfo::Build(canvas);
    TipCard* tipCard = TipCard::Build(canvas);
    // Over the HUD too: any tap skips it.
    BossDwell* bossDwell = options.withLevelController ? BossDwell::Build(canvas) : nullptr;
    PopupNPC* popupNPC = PopupNPC::Build(canvas);
    PopupSkin* popupSkin = PopupSkin::Build(canvas);
    PopupLose* popupLose = PopupLose::Build(canvas);
    PopupWin* popupWin = PopupWin::Build(canvas);
    PopupMoreGame* popupMoreGame = PopupMoreGame::Build(canvas);
    PopupSetting* popupSetting = PopupSetting::Build(canvas);
    PopupAdNotify* popupAdNotify = PopupAdNotify::Build(canvas);
    *settingsRef = popupSetting;
    Ref<PopupMoreGame> moreGameRef(popupMoreGame);
    popupSetting->onMoreGames = [settingsRef, moreGameRef] {
        if (auto* s = settingsRef->Get()) s->Hide();
        if (auto* m = moreGameRef.Get()) m->Show();
    };
    Intro* intro = Intro::Build(canvas);

    Node* controllers = Node::Create("GameController");
    auto* cam = controllers->AddComponent<CameraController>();
    cam->camera = camera;
    cam->cameraShake = shake;
    cam->moveLeftButton = hud.moveLeftButton;
    cam->moveRightButton = hud.moveRightButton;
    GameController* gc = options.makeController ? options.makeController(controllers)
                                                : controllers->AddComponent<GameController>();
    gc->Level().towerHolder = towerHolder;
    gc->Screens().jumpEffect = jumpEffect;
    gc->Screens().popupLose = popupLose;
    gc->Screens().popupEnemyInfo = popupEnemyInfo;
    gc->Screens().popupNPC = popupNPC;
    gc->Screens().popupSkin = popupSkin;
    // The codex looks for a new kind once the camera has shown the whole level.
    Ref<PopupEnemyInfo> codexRef(popupEnemyInfo);
    cam->onOverviewEnd = [codexRef] {
        if (auto* codex = codexRef.Get()) codex->CheckToShowNewEnemyInfo();
    };
    gc->Screens().popupWin = popupWin;
    gc->Screens().popupAdNotify = popupAdNotify;
    gc->Screens().popupSetting = popupSetting;
    gc->Screens().intro = intro;
    if (options.withLevelController) gc->Screens().victory = victory;
    cam->towerDistance = kTowerDistance;
    cam->framingNeed = [gcRef = Ref<GameController>(gc)](int index) { return BattleFramingNeed(gcRef.Get(), index); };
    gc->Level().towerDistance = kTowerDistance;
    Node* comingSoon = hud.comingSoonPanel;
    gc->Screens().comingSoonPanel = comingSoon;
    Ref<GameController> gcRef(gc);
    if (popupLose) {
        popupLose->onRestart = [gcRef] {
            if (auto* g = gcRef.Get()) g->Level().Restart();
        };
        popupLose->onSkip = [gcRef] {
            if (auto* g = gcRef.Get()) g->Outcome().NextLevel();
        };
    }
    cam->enemyTowerCount = [gcRef] {
        auto* g = gcRef.Get();
        return g ? g->EnemyTowerCount() : 0;
    };

    // Desktop keys, in the tutorial too. Enter and Space press a popup's main button.
    auto* keys = controllers->AddComponent<KeyboardControl>();
    keys->popupSetting = popupSetting;
    keys->popupLose = popupLose;
    keys->soundSign = SoundSign::Build(canvas);
    Ref<PopupWin> winRef(popupWin);
    keys->AddPopup(popupWin->GetNode(), [winRef] {
        if (auto* p = winRef.Get()) p->Hide();
    }, {"ContinueButton"});
    keys->AddPopup(popupMoreGame->GetNode(), [moreGameRef] {
        if (auto* p = moreGameRef.Get()) p->Hide();
    });
    Ref<PopupAdNotify> noticeRef(popupAdNotify);
    keys->AddPopup(popupAdNotify->GetNode(), [noticeRef] {
        // Without its close button the notice waits for its flow.
        if (auto* p = noticeRef.Get(); p && p->CloseButtonShown()) p->Hide();
    }, {"CloseButton"});
    keys->AddPopup(hud.comingSoonPanel, nullptr, {"ReplayButton"});
    keys->AddPopup(popupEnemyInfo->GetNode(), [codexRef] {
        if (auto* p = codexRef.Get()) p->Close();
    }, {"CloseButton"});
    Ref<PopupNPC> npcRef(popupNPC);
    keys->AddPopup(popupNPC->GetNode(), [npcRef] {
        if (auto* p = npcRef.Get()) p->Hide();
    }, {"CloseButton"});
    // The skin popup leads on to the next level: Esc goes on as its buttons do, Enter presses
    // the button that shows (a locked skin's is the unlock), the arrows browse the skins.
    Ref<PopupSkin> skinRef(popupSkin);
    keys->AddPopup(popupSkin->GetNode(), [skinRef] {
        if (auto* p = skinRef.Get()) p->Leave();
    }, {"ContinueButton", "NextLevelButton", "UnlockByAdsButton"}, [skinRef](int across, int down) {
        if (auto* p = skinRef.Get()) p->SelectNeighbour(across + down * PopupSkin::kColumns);
    });

    if (!options.withLevelController) return gc;
    controllers->AddComponent<FirstLevelHint>();
    controllers->AddComponent<BeatableHints>();
    controllers->AddComponent<ItemTips>()->card = tipCard;
    Ref<BossDwell> dwellRef(bossDwell);
    keys->AddPopup(bossDwell->caption.Get(), [dwellRef] {
        if (auto* d = dwellRef.Get()) d->Skip();
    });
    Ref<TipCard> tipRef(tipCard);
    keys->AddPopup(tipCard->GetNode(), [tipRef] {
        if (auto* t = tipRef.Get()) t->Close();
    }, {"CloseButton"});
    CheatController* cheat = CheatController::Build(canvas, controllers, hud.cheatButton);
    gc->Screens().loading = cheat->busyIndicator;
    Ref<CheatController> cheatRef(cheat);
    keys->AddPopup(cheat->cheatPanel.Get(), [cheatRef] {
        if (auto* c = cheatRef.Get()) c->ClosePanel();
    });

    // The rating prompt listens to the level controller's advances.
    auto* rating = controllers->AddComponent<AskRatingController>();
    Ref<AskRatingController> ratingRef(rating);
    rating->popupAskRating = PopupAskRating::Build(canvas, [ratingRef] {
        if (auto* r = ratingRef.Get()) r->OnYestBtnClick();
    });
    // Esc on the rating question is its "later" button; Enter presses nothing there (it would
    // open the store).
    Ref<Node> ratingPopup(rating->popupAskRating.Get());
    keys->AddPopup(ratingPopup.Get(), [ratingPopup] {
        if (auto* n = ratingPopup.Get()) n->SetActive(false);
    });
    // The desktop's stand-in for a store's review sheet; Esc is its Later, Enter presses nothing.
    Ref<StoreReview> reviewRef(StoreReview::Build(canvas));
    keys->AddPopup(reviewRef->GetNode(), [reviewRef] {
        if (auto* r = reviewRef.Get()) r->OnLater();
    });
    popupSkin->showAdNotify = [noticeRef](const std::string& text, bool showCloseButton) {
        if (auto* p = noticeRef.Get()) p->Show(text, showCloseButton);
    };
    popupSkin->hideAdNotify = [noticeRef] {
        if (auto* p = noticeRef.Get()) p->Hide();
    };
    // The level skip of the lose popup uses the same notice.
    gc->Screens().showAdNotify = popupSkin->showAdNotify;
    gc->Screens().hideAdNotify = popupSkin->hideAdNotify;

    // Created last, so every controller above has started when it loads the first level.
    auto* lc = controllers->AddComponent<LevelController>();
    lc->onNewLevel.push_back([ratingRef](int level) {
        if (auto* r = ratingRef.Get()) r->OnNewLevel(level);
    });
    lc->startLevel = options.startLevel;
    lc->loadNewLevel = [gcRef] {
        if (auto* g = gcRef.Get()) g->Level().LoadNewLevel();
    };
    Ref<engine::UIText> levelRef(hud.levelText);
    lc->levelText = [levelRef](int level) { SetHudLevel(levelRef.Get(), level); };
    Ref<Node> panelRef(comingSoon);
    lc->showComingSoonPanel = [panelRef] {
        if (auto* p = panelRef.Get()) p->SetActive(true);
    };
    return gc;
}
