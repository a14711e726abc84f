/*
 * Plays a list of tokens against a headless game and reports the resulting state as one JSON
 * object. RunSimulate parses the tokens, loads the sheet, prepares store and engine, opens the
 * scene, then handles one token at a time by sending input and running simulated frames. Snapshot
 * and its helpers turn the live scene into JSON; TerminalOutcome decides win or loss. The scene
 * may be replaced whenever frames run, so GameController is fetched again after such steps.
 * SimulateLiveState, SimulateProceed and SimulateTouchPoint offer the same parts without a full
 * run.
 */
#include "tools/SimulateTool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>
#include <vector>

#include "battle/BattleLayout.h"
#include "battle/BattleScene.h"
#include "battle/BossDwell.h"
#include "battle/GameController.h"
#include "battle/SceneFlow.h"
#include "engine/Assets.h"
#include "engine/Scene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/DataDirLock.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/TapArea.h"
#include "engine/platform/SdlPlatform.h"
#include "foundation/BuildSettings.h"
#include "foundation/Utils.h"
#include "presentation/AdScreens.h"
#include "services/AdMediationManager.h"
#include "services/AppOpenAdManager.h"
#include "foundation/GameConstant.h"
#include "level/LevelController.h"
#include "meta/NPCData.h"
#include "meta/PopupEnemyInfo.h"
#include "meta/PopupSkin.h"
#include "presentation/TipCard.h"
#include "presentation/Intro.h"
#include "level/SheetFile.h"
#include "tools/FlowHarness.h"
#include "tools/RequiredAssets.h"
#include "services/AnalyticsLog.h"
#include "world/Enemy.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"
#include "world/PetDragon.h"
#include "world/RangeEnemy.h"
#include "world/BossEntity.h"
#include "world/Bee.h"
#include "world/ButterFly.h"
#include "world/Vampire.h"
#include "world/EffectControl.h"

using json = nlohmann::ordered_json;

// A plain literal: its figures, such as the 120 second limit and the 0.45 seconds in flight, do
// not follow the constants in the code, and its key names do not follow Snapshot, Occupant or
// LayoutJson. A change there needs the same change here.
const char* const kSimulateHelp = R"(TOKENS (comma-separated, in order):
  p<i>       tap floor i (0 = bottom) of the hero's current tower
  e<i>       tap floor i of the nearest enemy tower
  e<k>.<i>   tap floor i of enemy tower k (0 = nearest)
  w<s>       let s simulated seconds pass (w3, w0.5), whatever is happening
  <tap>~<s>  any tap token followed by ~ and seconds (e0~0.4, p1~1): tap, let s seconds pass
             and go on at once, without waiting for the turn to end (a frame mid-visit)
  press:NAME press the topmost visible, enabled button called NAME as a finger does (a pointer
             down and up at its centre); accepted only when that button took the press.
             Labelled buttons are called by their phrase key (SKIN_NEXT_LEVEL, SKIP_LEVEL,
             RESTART, CONTINUE, ENEMY_INFO_OK, REPLAY_LEVEL, SKIN_UNLOCK, NPC_CLOSE, OK, CLOSE,
             DESIGN_GO, ...), icon buttons by a fixed name: HUD_SETTINGS, HUD_RESTART,
             HUD_PAN_LEFT, HUD_PAN_RIGHT, AD_CLOSE (the rewarded video's close), POPUP_CLOSE (a
             popup's cross), SKIN_<SkinType> (a skin cell, e.g. SKIN_DEFAULT), SOUND_SWITCH,
             LANGUAGE_DROPDOWN, HUD_DESIGN (design mode's hidden button), DESIGN_KEY_0 to
             DESIGN_KEY_9 and DESIGN_KEY_BACK (its keypad); an open dropdown's items by their
             text (English, 日本)
  key:NAME   send a key as the window does: Escape, Return, Space, Left, Right, Up, Down, F11,
             a letter (m, r, ...); Alt+ and Ctrl+ prefixes add the modifier. Always accepted
After a press or a key the tool runs until no turn runs and no level is loading (then, when a
level was loaded, until its camera overview ends), at most 120 simulated seconds.
A tap is made where a player would touch the floor (on screen, never over the interface; a
floor with no such point is not tapped and its token is not accepted); the tool then
runs until the turn is over, the level is won or lost, or 120 simulated seconds pass
(--turn-limit). Tokens
after a terminal outcome still run. With no tokens the level is reported as built.

OUTPUT (one JSON object):
  level          the level number asked for
  outcome        "stuck" when any turn did not end within 120 s (--turn-limit; or the level was not
                 built), else "won" | "lost" | "coming_soon" (first terminal outcome
                 reached; a hero killed by the blast of the bomber that cleared the last
                 floor has lost: the game shows no win for it), else "playing"
  stuckAt        index in taps of the first turn that did not end, else null
  taps           [{token, accepted}] one per token; waits are always accepted
  hero           {strength, armor (0 once broken, never below), alive, visualLevel, floorIndex
                 (index in myTower, -1 if none), pet: null | {strength}, effects: [{type,
                 strength}] (bee poison sources)}
  myTower        {floors: [{occupants: [{type, strength, worth}]}]} floors bottom first
  enemyTowers    [{floors: [{locked, occupants: [{type, strength, worth, alive, shield?,
                 sleeping?, level?, strengthFromBlood?, dodged?}]}]}] nearest first, floors
                 bottom first; worth: the strength the hero's own blow earns by killing or taking
                 it (an enemy's worth before any damage, so a wounded one pays more than it shows,
                 and a vampire's drink on top; 0 for a bomber, a pet, an armour item and a star
                 strike, whose stars' kills pay instead); shield for shield bearers, sleeping for
                 shooters, bosses and bees, level (0, 1, 2) for bosses and bees, strengthFromBlood
                 for vampires, dodged for butterflies (true once it has flown from the hero's
                 first visit)
  currentLevel   the current level number after the run
  highestLevel   the highest level reached
  events         [{service, name, params}] analytics events sent during the run
  popup          the popup waiting for the player: "codex", "captive" (the win popup's thanks),
                 "skins" (the win popup's skin list), or null
  scene          the scene's name: "StartScene", "MainMenu", "Tutorial" or "GameScene"
  popups         every open popup, topmost first: [{name, buttons: [names of its visible,
                 enabled buttons, as press:NAME takes them]}], and for PopupAdNotify "text", the
                 phrase key it shows (LOADING, WATCH_AD_FAIL, WATCH_AD_CLOSE). Names: PopupLose,
                 PopupSkin, PopupEnemyInfo, PopupSetting, PopupAdNotify, PopupMoreGame,
                 PopupAskRating, PopupNPC, PopupWin, RewardedVideo, AppOpenAd, ComingSoon,
                 DesignPanel, StoreReview
  skin           the skin the hero wears (its stored name, e.g. "DEFAULT")
  codex          the codex entry the level introduces when it opens (e.g. "SWORD"), or null
                 when every kind in it has been introduced (or no entry covers it)
  captive        the level's captive {template, winPicture, text, thanks} (phrase keys), or null
  simSeconds     simulated seconds from the start of the run
  layout         with --layout: what the player sees in the final frame, in pixels of the
                 540x960 reference screen, rectangles as [x, y, w, h] with y down:
                 {view: [540, 960], hud: [rect] (every interface element drawn over the world),
                 texts: [{text, rect}] (every visible world text: badges, armour and shield
                 values, floating loss texts), floors: [{tower: "my" | enemy tower index,
                 index, rect, tappable, onScreen, size}] (tappable: a tap there would be accepted
                 now; onScreen: some of it is inside the view; size: [w, h] of that part),
                 faults: [{tap, moment, fault}] what was unreadable at each moment looked at:
                 the level's start (before tap `tap`), in flight (0.45 s after the tap),
                 mid-visit, turn end, and the final frame (tap null): overlapping texts, badges
                 cut by the screen's edge, past their tower's sides or stacked out of line,
                 playable floors off screen or under the interface, tower tops under the
                 level label at a level's start}
Before each tap the tool does what a player would: it closes the codex popup, and after a win
it waits for the skin popup, leaves the captive's thanks and presses the skin popup's
next-level button, then waits for the next level and its camera overview. Press and key tokens
do none of this: they are the player's own presses.
--start-scene menu|tutorial|battle: battle (the default) opens --level; tutorial opens the
tutorial; menu starts the game as a player does (start scene, loading menu, then the tutorial
on a fresh data directory, else the battle at the stored level).
With --screenshot FILE the final frame is also written as a PNG picture.
The state is taken when the last token's turn ended; for "won", at the moment the last tower
fell, unless later tokens ran. Wall time is reported on standard error.
EXIT CODES: 0 every turn ended (whatever the outcome); 1 the sheet does not parse, a shipped
skeleton is missing or the screenshot was not written; 2 bad arguments or an unreadable sheet; 3 stuck.)";

namespace {

// One parsed token; kind decides which fields count. Mine uses floor, Enemy uses tower and floor,
// Wait uses seconds, Press uses button and SendKey uses key. The default of -1 in after marks an
// ordinary tap, because 0 is a valid delay ("e0~0"). text keeps the token as typed for the report.
struct Token {
    enum Kind { Mine, Enemy, Wait, Press, SendKey } kind = Mine;
    int tower = 0;
    int floor = 0;
    float seconds = 0;
    float after = -1.f;  // a tap's "~<seconds>": go on after this long, the turn may still run
    std::string text;
    std::string button;  // press:NAME
    engine::KeyEvent key;
};

bool ParseInt(const std::string& s, int& out) {
    // Six digits at most keep std::stoi within the range of int, so it cannot throw here. Signs
    // and spaces are refused by the digit check: "12" gives 12, while "+1" and "-1" fail.
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoi(s);
    return true;
}

std::optional<Token> ParseTapToken(const std::string& raw, std::string& error);

// "<tap>~<seconds>": the tap, then a fixed wait instead of the end of the turn.
std::optional<Token> ParseToken(const std::string& raw, std::string& error) {
    Token input;
    input.text = raw;
    // The two prefixes are tested before anything else. "press:" would otherwise be read as a tap
    // on a floor of the hero's tower, since it starts with p, and a tilde inside a button name
    // would be taken for a delay.
    if (raw.rfind("press:", 0) == 0) {
        input.kind = Token::Press;
        input.button = raw.substr(6);
        if (input.button.empty()) {
            error = "bad press token '" + raw + "' (expected press:NAME)";
            return std::nullopt;
        }
        return input;
    }
    if (raw.rfind("key:", 0) == 0) {
        input.kind = Token::SendKey;
        auto key = FlowHarness::ParseKey(raw.substr(4));
        if (!key) {
            error = "bad key token '" + raw + "' (expected key:NAME, e.g. key:Escape, key:Return, key:Left, key:m)";
            return std::nullopt;
        }
        input.key = *key;
        return input;
    }
    auto tilde = raw.find('~');
    if (tilde == std::string::npos) return ParseTapToken(raw, error);
    std::string tap = raw.substr(0, tilde), wait = raw.substr(tilde + 1);
    char* end = nullptr;
    // An empty delay leaves end null and v at -1, so it is refused below.
    double v = wait.empty() ? -1.0 : std::strtod(wait.c_str(), &end);
    // end must have reached the end of the text, so "0.4x" fails. Writing !(v >= 0.0) instead of v
    // < 0.0 also refuses a NaN, which strtod accepts as text. A wait token cannot carry a delay of
    // its own.
    if (tap.empty() || tap[0] == 'w' || !end || *end != '\0' || !(v >= 0.0) || v > 3600.0) {
        error = "bad tap token '" + raw + "' (expected <tap>~<seconds>, 0 to 3600, after a p or e token)";
        return std::nullopt;
    }
    auto t = ParseTapToken(tap, error);
    if (!t) return std::nullopt;
    // "e0~0.4" is parsed as the tap "e0" with after set to 0.4; text is then put back to the full
    // form, so the report shows what was typed.
    t->after = float(v);
    t->text = raw;
    return t;
}

// Handles the w, p and e forms. The first letter picks the kind and the rest must be a number in
// full. Only the form is checked here: whether such a tower or floor exists is not known until the
// token is played.
std::optional<Token> ParseTapToken(const std::string& raw, std::string& error) {
    Token t;
    t.text = raw;
    if (raw.size() < 2) {
        error = "bad tap token '" + raw + "'";
        return std::nullopt;
    }
    std::string rest = raw.substr(1);
    if (raw[0] == 'w') {
        t.kind = Token::Wait;
        char* end = nullptr;
        double v = std::strtod(rest.c_str(), &end);
        if (!end || *end != '\0' || !(v >= 0.0) || v > 3600.0) {
            error = "bad wait token '" + raw + "' (expected w<seconds>, 0 to 3600)";
            return std::nullopt;
        }
        t.seconds = float(v);
        return t;
    }
    if (raw[0] == 'p') {
        t.kind = Token::Mine;
        if (!ParseInt(rest, t.floor)) {
            error = "bad tap token '" + raw + "' (expected p<floor>)";
            return std::nullopt;
        }
        return t;
    }
    if (raw[0] == 'e') {
        t.kind = Token::Enemy;
        auto dot = rest.find('.');
        // "e3" leaves tower at 0, the nearest, and sets floor to 3; "e1.2" means tower 1, floor 2.
        // An empty half, as in "e.2" or "e1.", fails in ParseInt.
        bool ok = dot == std::string::npos ? ParseInt(rest, t.floor)
                                           : ParseInt(rest.substr(0, dot), t.tower) && ParseInt(rest.substr(dot + 1), t.floor);
        if (!ok) {
            error = "bad tap token '" + raw + "' (expected e<floor> or e<tower>.<floor>)";
            return std::nullopt;
        }
        return t;
    }
    error = "unknown tap token '" + raw + "' (tokens start with p, e, w, press: or key:)";
    return std::nullopt;
}

// What the hero's own blow earns when it kills or takes `e` (the gains of Player::Attack): an
// enemy pays its worth as it stood before any damage (a wounded dragon still pays in full) and
// a vampire what it drank on top; a bomber, a pet and an armour item pay no strength; a bonus
// weapon its number; a star strike pays through what its stars kill, not by itself.
long long KillWorth(const Entity* e) {
    // The faction is looked at before the name, so an armour item is told from a weapon only among
    // bonuses. An enemy first worth 50 and wounded down to 20 still gives 50; a vampire that began
    // at 30 and drank 12 gives 42.
    switch (e->GetFaction()) {
        case Faction::BONUS: return NameContains(e->entityType, "ARMOR") ? 0 : e->strength;
        case Faction::PET:
        case Faction::SPELL: return 0;
        default: break;
    }
    if (NameContains(e->entityType, "BOMBER")) return 0;
    long long worth = e->originStrength;
    if (auto* vampire = dynamic_cast<const Vampire*>(e)) worth += vampire->strengthFromBlood;
    return worth;
}

// Describes one occupant of a floor. Optional keys are added by testing the entity's class, so an
// enemy that fits several tests gets the keys of each. The order of the assignments is the order
// in the report, because json is the ordered variant here.
json Occupant(Entity* e, bool enemySide) {
    json o;
    o["type"] = std::string(ToString(e->entityType));
    o["strength"] = e->strength;
    o["worth"] = KillWorth(e);
    // Occupants of the hero's own tower stop at type, strength and worth.
    if (!enemySide) return o;
    o["alive"] = e->IsAlive;
    if (auto* butterfly = dynamic_cast<ButterFly*>(e)) o["dodged"] = butterfly->dodged;
    if (auto* shield = dynamic_cast<EnemyShield*>(e)) o["shield"] = shield->shield;
    if (auto* range = dynamic_cast<RangeEnemy*>(e)) o["sleeping"] = range->IsSleeping();
    if (auto* boss = dynamic_cast<BossEntity*>(e)) {
        o["sleeping"] = boss->IsSleeping();
        o["level"] = boss->CurrentLevel();
    }
    if (auto* bee = dynamic_cast<Bee*>(e)) o["level"] = bee->CurrentLevel();
    if (auto* vampire = dynamic_cast<Vampire*>(e)) o["strengthFromBlood"] = vampire->strengthFromBlood;
    return o;
}

// A null tower gives an empty floors array, so a reader finds the same shape with or without a
// level. Floors whose reference has gone are left out, and locked is written for enemy towers
// only.
json TowerJson(Tower* tower, bool enemySide) {
    json floors = json::array();
    if (tower)
        for (auto& fr : tower->floors) {
            Floor* f = fr.Get();
            if (!f) continue;
            json floor;
            if (enemySide) floor["locked"] = f->IsLocked();
            json occupants = json::array();
            for (Entity* e : f->Enemies()) occupants.push_back(Occupant(e, enemySide));
            floor["occupants"] = occupants;
            floors.push_back(floor);
        }
    json t;
    t["floors"] = floors;
    return t;
}

json HeroJson(GameController* gc) {
    Player* hero = gc ? gc->Hero() : nullptr;
    json h;
    // Without a hero the keys keep their places with neutral values; -1 stands for no visual level
    // and no floor. A run that ends in the menu is reported this way.
    if (!hero) {
        h["strength"] = 0;
        h["armor"] = 0;
        h["alive"] = false;
        h["visualLevel"] = -1;
        h["floorIndex"] = -1;
        h["pet"] = nullptr;
        h["effects"] = json::array();
        return h;
    }
    h["strength"] = hero->strength;
    h["armor"] = std::max(hero->armor, 0);  // a broken armour (at or below 0) is no armour
    h["alive"] = hero->IsAlive;
    h["visualLevel"] = hero->CurrentLevel();
    Tower* mine = gc->MyTower();
    Floor* floor = hero->GetCurrentFloor();
    // The index is asked of the hero's own tower, and is -1 when there is no tower or the hero
    // stands on no floor.
    h["floorIndex"] = mine && floor ? mine->IndexOf(floor) : -1;
    if (PetDragon* pet = hero->GetPet()) h["pet"] = json{{"strength", pet->strength}};
    else h["pet"] = nullptr;
    json effects = json::array();
    // An effect is listed only while the entity that caused it still exists, as its type and
    // strength are read from that entity.
    if (auto* control = hero->GetComponent<EffectControl>())
        for (const auto& data : control->effectDatas)
            if (Entity* source = data.source.Get())
                effects.push_back(json{{"type", std::string(ToString(source->entityType))}, {"strength", source->strength}});
    h["effects"] = effects;
    return h;
}

// What the level shows a designer before any tap: the codex entry it introduces and its captive.
struct LevelFacts {
    json codex = nullptr;
    json captive = nullptr;
};

// RunSimulate calls this before any token runs, because closing popups and moving on to another
// level can change what counts as new. Either part stays null when its source is absent, so a null
// controller is accepted and gives two nulls.
LevelFacts FactsOf(GameController* gc) {
    LevelFacts facts;
    LevelController* lc = LevelController::Instance();
    const LevelData* data = lc ? lc->GetCurrentLevelData() : nullptr;
    PopupEnemyInfo* codex = gc ? gc->Screens().popupEnemyInfo.Get() : nullptr;
    if (data && codex)
        if (const EnemyInfo* info = codex->FindNewEnemyInfo(*data)) facts.codex = std::string(ToString(info->enemyType));
    if (const NPCData* npc = gc ? gc->GetNPCData() : nullptr)
        facts.captive = json{{"template", npc->npcTemplate}, {"winPicture", npc->templateWinUI}, {"text", npc->text},
                             {"thanks", npc->textWinUI}};
    return facts;
}

// The popup waiting for the player: "codex", "captive" (the win popup's thanks), "skins".
json OpenPopup(GameController* gc) {
    if (!gc) return nullptr;
    // The skin popup is asked before the codex, so it is the one reported if both are open. While
    // its captive tab is active the player sees the thanks, and the answer is "captive" instead of
    // "skins".
    if (PopupSkin* skins = gc->Screens().popupSkin.Get(); skins && skins->IsShown()) {
        engine::Node* npcTab = skins->npcTab.Get();
        return npcTab && npcTab->ActiveSelf() ? "captive" : "skins";
    }
    if (PopupEnemyInfo* codex = gc->Screens().popupEnemyInfo.Get(); codex && codex->IsShown()) return "codex";
    return nullptr;
}

std::string WornSkin() { return engine::PreferenceStore::Get().GetString(GameConstant::PPrefKey::LastSkin, ""); }

// Reads the whole state from the live singletons at the moment of the call, so calling it later
// gives another answer. Each part accepts a missing controller or level. The level key repeats the
// number asked for, while currentLevel is the one being played. The keys stuckAt, codex, captive
// and layout are added by the callers.
json Snapshot(int level, const std::string& outcome, const json& taps, double simStart) {
    GameController* gc = GameController::Instance();
    LevelController* lc = LevelController::Instance();
    json j;
    j["level"] = level;
    j["outcome"] = outcome;
    j["taps"] = taps;
    j["hero"] = HeroJson(gc);
    j["myTower"] = TowerJson(gc ? gc->MyTower() : nullptr, false);
    json towers = json::array();
    if (gc)
        for (auto& t : gc->EnemyTowers()) towers.push_back(TowerJson(t.Get(), true));
    j["enemyTowers"] = towers;
    j["currentLevel"] = lc ? lc->CurrentLevel() : 0;
    j["highestLevel"] = engine::PreferenceStore::Get().GetInt(GameConstant::PPrefKey::HighestLevel, 1);
    j["skin"] = WornSkin();
    j["popup"] = OpenPopup(gc);
    j["scene"] = FlowHarness::SceneName();
    j["popups"] = FlowHarness::PopupsJson();
    json events = json::array();
    for (const auto& e : AnalyticsLog::SentEvents()) {
        json params = json::object();
        for (const auto& [k, v] : e.params) {
            // Integers stay numbers in the JSON; a value that is not an int64_t is taken as a
            // string.
            if (auto* i = std::get_if<int64_t>(&v)) params[k] = *i;
            else params[k] = std::get<std::string>(v);
        }
        events.push_back(json{{"service", e.service}, {"name", e.name}, {"params", params}});
    }
    j["events"] = events;
    // Time is counted from simStart and rounded to milliseconds: 12.34567 becomes 12.346.
    j["simSeconds"] = std::round((engine::Time::unscaledTime - simStart) * 1000.0) / 1000.0;
    return j;
}

// Where a player would touch the floor: a point of its tap area on the screen that no
// interface covers. A floor with no such point cannot be touched, so it is not tapped at all.
std::optional<engine::Vec2> TouchPoint(Floor* floor) {
    auto* area = floor ? floor->GetComponent<engine::TapArea>() : nullptr;
    engine::Camera* cam = engine::Camera::Main();
    // A null floor ends here as well, so callers may pass the result of a failed lookup.
    if (!area || !cam) return std::nullopt;
    const engine::Rect view{0.f, 0.f, cam->screenSize.x, cam->screenSize.y};
    // The right and bottom edges are outside: on a 540 pixel wide screen x = 539.9 passes and 540
    // does not. The second test refuses a point where a handler above the world's priority would
    // take the touch.
    auto touchable = [&view](engine::Vec2 p) {
        return p.x >= view.x && p.y >= view.y && p.x < view.x + view.w && p.y < view.y + view.h &&
               !engine::Input::IsOverHandler(p, engine::Input::kWorldPriority);
    };
    // k is a position within the tap area from 0 to 1 on both axes, with 0.5 in the middle. For an
    // area 200 wide, k.x = 0.3 lies 40 units left of its centre. The local point then goes through
    // the node's transform and the camera, so moves and zoom are included.
    auto toScreen = [&](engine::Vec2 k) {
        engine::Vec2 local = area->offset + engine::Vec2{(k.x - 0.5f) * area->size.x, (k.y - 0.5f) * area->size.y};
        return cam->WorldToScreenPoint(area->GetNode()->TransformPoint(local));
    };
    // The centre is tried first, then points left and right of it, then the quarter heights; the
    // first that can be touched wins.
    for (engine::Vec2 k : {engine::Vec2{0.5f, 0.5f}, {0.3f, 0.5f}, {0.7f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.75f}})
        if (engine::Vec2 screen = toScreen(k); touchable(screen)) return screen;
    // A floor cut by the screen's edge is touched in the middle of the part that shows.
    const engine::Vec2 a = toScreen({0.f, 0.f}), b = toScreen({1.f, 1.f});
    const engine::Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    const engine::Rect seen = BattleLayout::Intersect(box, view);
    if (seen.w > 0.f && seen.h > 0.f)
        if (engine::Vec2 middle{seen.x + seen.w / 2.f, seen.y + seen.h / 2.f}; touchable(middle)) return middle;
    return std::nullopt;
}

// Builds the scene and brings it to `level`, whatever level the saved state resumes at (past
// the sheet's end the scene opens on the coming-soon panel and builds nothing). Null when no
// level was built.
GameController* OpenRequestedLevel(int level) {
    // Works in two steps: build the scene with the wanted start level, then load that level
    // explicitly if the scene settled on something else. Both waits stop after 30 simulated
    // seconds, and the final check of HasLevel decides whether a controller is returned.
    engine::Engine& eng = engine::Engine::Get();
    BattleSceneOptions sceneOptions;
    sceneOptions.startLevel = level;
    BuildBattleScene(sceneOptions);
    // The coming-soon panel counts as settled too. No level appears behind it, so waiting for
    // HasLevel alone would use up the whole limit.
    auto settled = [] {
        GameController* g = GameController::Instance();
        if (!g) return false;
        if (g->HasLevel()) return true;
        engine::Node* panel = g->Screens().comingSoonPanel.Get();
        return panel && panel->ActiveSelf();
    };
    eng.RunUntil(settled, 30.f);
    GameController* gc = GameController::Instance();
    LevelController* lc = LevelController::Instance();
    if (!gc || !lc) return nullptr;
    // Reached when the scene shows the coming-soon panel, is still empty, or opened another
    // number. The panel is put away and the current level set before LoadNewLevel is called.
    if (!gc->HasLevel() || lc->CurrentLevel() != level) {
        if (engine::Node* panel = gc->Screens().comingSoonPanel.Get()) panel->SetActive(false);
        lc->SetCurrentLevel(level);
        gc->Level().LoadNewLevel();
        eng.RunUntil([] {
            GameController* g = GameController::Instance();
            return g && g->HasLevel();
        }, 30.f);
        // Fetched again because frames have run since the last lookup.
        gc = GameController::Instance();
    }
    return gc && gc->HasLevel() ? gc : nullptr;
}

// The game's own ad providers and their screens, so a skip or an unlock plays its video as in
// the game (the "ads.*" build settings decide how it goes). Kept across scene loads; installed
// after Engine::Reset, which forgets the last run's rewarded flow.
void InstallAdServices() {
    AdScreens::Install();
    engine::Node* root = engine::Node::Create("SimulatedAds");
    // The app-open manager is created as a child of this root, so keeping the root across scene
    // loads keeps both managers.
    root->DontDestroyOnLoad();
    root->AddComponent<AdMediationManager>()->AndroidRewardedAdId = BuildSettings::Text(SettingKey::RewardedAdUnitId);
    engine::Node::Create("AppOpenAdManager", root)->AddComponent<AppOpenAdManager>();
}

// The game's scenes for a run that starts before the battle: the menu reads the run's sheet,
// the tutorial its shipped level.
void RegisterSimulatedScenes(const std::string& sheet) {
    SceneFlowOptions flow;
    // The sheet is captured by value: the function is stored in the scene flow and may be called
    // after this function's reference has ended. The tutorial is read from its file at each call,
    // and a failed read is logged.
    flow.readLevelSheet = [sheet] { return sheet; };
    flow.readTutorialLevel = [] {
        std::string text, error;
        if (!SheetFile::Read(engine::AssetPath("levels/Tutorial.csv").string(), text, error)) engine::Log::Error("{}", error);
        return text;
    };
    RegisterGameScenes(flow);
}

// --- "~<seconds>" taps, --layout and observed moments ----------------------------------------

using Observer = std::function<void(size_t, SimulateOptions::Moment)>;

// Tells the observer once in flight, kInFlightSeconds after the tap, and once kMidVisitSeconds
// after the hero has landed on the tapped floor.
class MidVisitWatch {
public:
    // The watch is made after the tap's own frame has run, so one frame is taken off the clock to
    // get the moment of the tap.
    MidVisitWatch(const Observer& o, size_t token, Floor* floor)
        : observe_(o), token_(token), floor_(floor), tappedAt_(engine::Time::unscaledTime - engine::Engine::kHeadlessDelta) {}
    // Called from the turn's wait loop, once per check. The flight moment is tested first and does
    // not depend on a landing. The first poll that finds the hero on the floor only notes the
    // time; the mid-visit moment follows from there. Each flag is set before its call, so neither
    // moment is reported twice. The added 1e-6 keeps rounding in the summed frame times from
    // delaying a moment by a frame.
    void Poll() {
        if (!observe_ || done_) return;
        if (!flightSeen_ && engine::Time::unscaledTime - tappedAt_ + 1e-6 >= SimulateOptions::kInFlightSeconds) {
            flightSeen_ = true;
            observe_(token_, SimulateOptions::Moment::IN_FLIGHT);
        }
        GameController* gc = GameController::Instance();
        Player* hero = gc ? gc->Hero() : nullptr;
        if (landedAt_ < 0.0) {
            // A floor that has been destroyed gives a null reference; the explicit test keeps it
            // from matching a hero who stands on no floor.
            if (hero && floor_.Get() && hero->GetCurrentFloor() == floor_.Get()) landedAt_ = engine::Time::unscaledTime;
            return;
        }
        if (engine::Time::unscaledTime - landedAt_ + 1e-6 < SimulateOptions::kMidVisitSeconds) return;
        done_ = true;
        observe_(token_, SimulateOptions::Moment::MID_VISIT);
    }

private:
    // Held by reference, so the observer must outlive the watch. RunSimulate keeps it for the
    // whole run and makes a new watch for each accepted tap that waits for its turn.
    const Observer& observe_;
    size_t token_;
    engine::Ref<Floor> floor_;
    double tappedAt_;
    double landedAt_ = -1.0;
    bool flightSeen_ = false;
    bool done_ = false;
};

// After a timed tap: the time passes (one frame of it went to the tap), whatever the turn does.
void RunTimedTap(engine::Engine& eng, float seconds, std::string& outcome, const std::function<std::string()>& terminal) {
    // A delay of 0, or one shorter than a frame, leaves nothing to run, and the next token follows
    // directly.
    float rest = seconds - engine::Engine::kHeadlessDelta;
    if (rest > 0.f) eng.RunFor(rest);
    // The first terminal outcome stands; later ones do not replace it.
    if (outcome.empty()) outcome = terminal();
}

// A dead hero has lost, even when the blast that killed him also cleared the last floor; a win
// counts once the hero has outlived that exchange and the win sequence runs. Empty: neither.
std::string TerminalOutcome(GameController* gc) {
    if (!gc) return "";
    // Death is tested before the win, which gives "lost" when both hold. The coming-soon panel
    // comes last, so a win that leads to it is still a win.
    if (Player* hero = gc->Hero(); hero && !hero->IsAlive) return "lost";
    if (gc->Won()) return "won";
    if (gc->ComingSoonShown()) return "coming_soon";
    return "";
}

json RectJson(const engine::Rect& r) {
    // One decimal is enough for pixels: 10.26 becomes 10.3. The rounding is done in double so that
    // the JSON does not show float remainders.
    auto round1 = [](float v) { return std::round(double(v) * 10.0) / 10.0; };
    return json::array({round1(r.x), round1(r.y), round1(r.w), round1(r.h)});
}

// Turns a captured layout into the report's form and puts the faults beside it. The faults are
// passed in because they come from several moments of the run, while the layout is that of a
// single frame.
json LayoutJson(const BattleLayout& layout, const json& faults) {
    json j;
    j["view"] = json::array({int(layout.view.x), int(layout.view.y)});
    json hud = json::array();
    for (const auto& r : layout.hud) hud.push_back(RectJson(r));
    j["hud"] = hud;
    json texts = json::array();
    for (const auto& t : layout.texts) texts.push_back(json{{"text", t.text}, {"rect", RectJson(t.rect)}});
    j["texts"] = texts;
    json floors = json::array();
    for (const auto& f : layout.floors) {
        // A negative tower index means the hero's own tower and is written as "my"; enemy towers
        // keep their number.
        json tower = f.tower < 0 ? json("my") : json(f.tower);
        // How much of the floor a player can see and touch: the part of it inside the view.
        const engine::Rect seen = BattleLayout::Intersect(f.rect, {0.f, 0.f, layout.view.x, layout.view.y});
        // A floor at x = 500, 100 wide and 80 high, shows 40 by 80 in a 540 wide view, so size is
        // [40, 80]. With no overlap in either direction size is [0, 0].
        const bool onScreen = seen.w > 0.f && seen.h > 0.f;
        const json seenRect = RectJson(seen);
        json size = onScreen ? json::array({seenRect[2], seenRect[3]}) : json::array({0, 0});
        floors.push_back(json{{"tower", tower}, {"index", f.index}, {"rect", RectJson(f.rect)}, {"tappable", f.tappable},
                              {"onScreen", onScreen}, {"size", size}});
    }
    j["floors"] = floors;
    j["faults"] = faults;
    return j;
}

// After a press or a key: runs until no turn runs and no level is loading; when a new level
// (or the same one again) was loaded, until its camera overview has ended too. False when a
// turn was still running at the limit.
bool SettleAfterInput(engine::Engine& eng, const engine::Ref<Player>& heroBefore, float limit) {
    // True while the intro is in its Close state, which is treated as a level change in progress.
    auto covered = [] {
        GameController* g = GameController::Instance();
        Intro* intro = g ? g->Screens().intro.Get() : nullptr;
        return intro && intro->State() == IntroState::Close;
    };
    // The order of these tests matters. Without a controller, as in the menu, there is nothing to
    // wait for. A covered screen is never settled, whatever the level under it says. Coming soon
    // is accepted before HasLevel is required, since no level follows it. A win or a dead hero
    // ends the wait even if the fight flag is still set.
    bool settled = eng.RunUntil([&] {
        GameController* g = GameController::Instance();
        if (!g) return true;
        if (covered()) return false;
        if (g->ComingSoonShown()) return true;  // past the sheet's end no level is built
        if (!g->HasLevel()) return false;
        if (g->Won()) return true;
        if (Player* hero = g->Hero(); hero && !hero->IsAlive) return true;
        return !g->IsFighting();
    }, limit);
    GameController* g = GameController::Instance();
    Player* hero = g ? g->Hero() : nullptr;
    // A different hero is the sign that a level was loaded, and it works when the same number is
    // loaded again. Coming from the menu, heroBefore is empty, so the first hero counts as new and
    // gets the overview too.
    if (hero && !(engine::Ref<Player>(hero) == heroBefore)) eng.RunFor(BattleSceneOptions::kOverviewSeconds);
    // Only a running fight at the limit counts as stuck. A level that was still loading when the
    // time ran out gives true.
    return settled || !g || !g->IsFighting();
}

}  // namespace

// These words appear as "moment" in the layout faults, so changing one changes the report's
// format.
const char* SimulateOptions::MomentName(Moment moment) {
    switch (moment) {
        case Moment::LEVEL_START: return "level start";
        case Moment::IN_FLIGHT: return "in flight";
        case Moment::MID_VISIT: return "mid-visit";
        case Moment::TURN_END: return "turn end";
    }
    return "";
}

// Reports the scene as it stands, without running frames. There are no tokens, so taps is empty
// and stuckAt null. With a start time of 0, simSeconds is simply the engine's unscaled clock. The
// codex and captive are read now, not at the level's start as in RunSimulate.
std::string SimulateLiveState(bool layout) {
    GameController* gc = GameController::Instance();
    LevelController* lc = LevelController::Instance();
    std::string outcome = TerminalOutcome(gc);
    json j = Snapshot(lc ? lc->CurrentLevel() : 0, outcome.empty() ? "playing" : outcome, json::array(), 0.0);
    j["stuckAt"] = nullptr;
    const LevelFacts facts = FactsOf(gc);
    if (layout) {
        BattleLayout now = BattleLayout::Capture();
        json faults = json::array();
        for (auto& f : BattleLayout::Faults(now, {})) faults.push_back(json{{"tap", nullptr}, {"moment", "now"}, {"fault", f}});
        j["layout"] = LayoutJson(now, faults);
    }
    j["codex"] = facts.codex;
    j["captive"] = facts.captive;
    // The output is compact, on one line. Bytes that are not valid UTF-8 are replaced, where the
    // default handler would throw.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::pair<float, float>> SimulateTouchPoint(Floor* floor) {
    // The same choice of point as for a token, handed out as a plain pair so that callers need no
    // engine vector type.
    auto point = TouchPoint(floor);
    if (!point) return std::nullopt;
    return std::pair{point->x, point->y};
}

// Clears the way for the next tap in the order the game shows things: win sequence, captive's
// thanks, skin popup, next level, then codex, boss overview and tip card. Steps that do not apply
// are passed over, so it can run before each tap. It runs frames itself, up to 30 seconds for each
// long wait, and pointers taken before the call may be stale afterwards.
void SimulateProceed() {
    engine::Engine& eng = engine::Engine::Get();
    GameController* gc = GameController::Instance();
    if (!gc) return;
    // A won level leads to the skin popup a moment later: a player waits for it.
    if (gc->Won() && !gc->ComingSoonShown()) {
        // Held as a Ref because the controller may be destroyed during the wait; the condition
        // then sees null and ends it.
        engine::Ref<GameController> game(gc);
        eng.RunUntil([game] {
            GameController* g = game.Get();
            PopupSkin* skins = g ? g->Screens().popupSkin.Get() : nullptr;
            return !g || !g->Won() || g->ComingSoonShown() || (skins && skins->IsShown());
        }, 30.f);
        gc = GameController::Instance();
        if (!gc) return;
    }
    if (PopupSkin* skins = gc->Screens().popupSkin.Get(); skins && skins->IsShown()) {
        if (engine::Node* npcTab = skins->npcTab.Get(); npcTab && npcTab->ActiveSelf()) {
            skins->HideNpc();
            // The skin list is used only once the captive's tab has closed, or after 5 seconds at
            // the latest.
            eng.RunUntil([&] { return !npcTab->ActiveSelf(); }, 5.f);
        }
        // The next level stands when a new hero does (a random replay may repeat the number).
        engine::Ref<Player> oldHero(gc->Hero());
        skins->OnNextLevelButtonClick();
        // Waiting for HasLevel alone could stop at once on the level just won, which may still be
        // standing. A new hero or the coming-soon panel ends the wait.
        eng.RunUntil([oldHero] {
            GameController* g = GameController::Instance();
            if (!g) return true;
            Player* hero = g->Hero();
            return (g->HasLevel() && hero && !(engine::Ref<Player>(hero) == oldHero)) || g->ComingSoonShown();
        }, 30.f);
        eng.RunFor(BattleSceneOptions::kOverviewSeconds);
        gc = GameController::Instance();
        if (!gc) return;
    }
    if (PopupEnemyInfo* codex = gc->Screens().popupEnemyInfo.Get(); codex && codex->IsShown()) codex->Close();
    // The boss overview: a tap skips it (or its turn, if it has not begun).
    if (auto* dwell = engine::Scene::Current().FindComponent<BossDwell>()) dwell->Skip();
    // An item's tip card: its "got it".
    if (auto* tip = engine::Scene::Current().FindComponent<TipCard>(); tip && tip->IsShown()) tip->Close();
}

std::optional<uint64_t> ParseSeed(const std::string& text) {
    // Twenty digits are the length of the largest 64-bit value, so longer texts are refused, even
    // with leading zeros.
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t digit = uint64_t(c - '0');
        // Tests for overflow before multiplying. For 18446744073709551615 the last step has value
        // 1844674407370955161 and digit 5, the bound is the same number, and it passes. With a
        // last digit of 6 the bound falls to 1844674407370955160 and the text is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Tokens, sheet, skeletons and level number are checked before the store is opened, so a bad call
// leaves the data directory alone. Local guard objects put the global settings back on whichever
// return is taken. The JSON goes to out, messages and timing to err. A stuck run still prints its
// report.
int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err) {
    auto wallStart = std::chrono::steady_clock::now();
    // The report lists every event of the run, however many levels it chains.
    struct KeepEveryEvent {
        // The member is initialised before the constructor's body runs, so it holds the old
        // setting when SetKeptEvents(0) replaces it; the destructor puts it back.
        size_t before = AnalyticsLog::KeptEvents();
        KeepEveryEvent() { AnalyticsLog::SetKeptEvents(0); }
        ~KeepEveryEvent() { AnalyticsLog::SetKeptEvents(before); }
    } keepEveryEvent;
    std::vector<Token> tokens;
    std::stringstream ss(options.taps);
    std::string item;
    while (std::getline(ss, item, ',')) {
        // Empty pieces are skipped, so "e0,,e1" and a trailing comma are accepted. An empty list
        // plays nothing and reports the level as built.
        if (item.empty()) continue;
        std::string error;
        auto t = ParseToken(item, error);
        if (!t) {
            err << "simulate: " << error << "\n";
            return kExitBadArguments;
        }
        tokens.push_back(*t);
    }
    std::string content;
    std::string readError;
    if (!SheetFile::Read(options.sheet, content, readError)) {
        err << "simulate: " << readError << "\n";
        return kExitBadArguments;
    }
    CollectedParseLog log;
    std::string parseError;
    // This replaces the level list shared by the process, which the range check below and the
    // scene then use. On failure the collected parser lines are printed under the error.
    if (!LevelController::ReplaceLevelDatas(content, &log, &parseError)) {
        err << "simulate: the sheet " << options.sheet << " does not parse: " << parseError << "\n";
        for (const auto& line : log.lines) err << "  " << line << "\n";
        return 1;
    }
    // Only the skeletons are checked, as the run has read its own sheet from options.sheet.
    if (auto missing = MissingRequiredAsset(false)) {
        err << "simulate: " << *missing << "\n";
        return kExitFailed;
    }
    int total = int(LevelController::levelDatas.size());
    if (options.level < 1 || options.level > total) {
        err << "simulate: level " << options.level << " is not in the sheet (1 to " << total << ")\n";
        return kExitBadArguments;
    }
    // Seeded before the level is built, with a fixed default, so that runs without a seed draw
    // from the same sequence.
    Utils::Seed(options.seed.value_or(SimulateOptions::kDefaultSeed));
    // Nothing is heard here: skip making the sounds.
    struct SynthesisOff {
        bool was = engine::Audio::SynthesisEnabled();
        SynthesisOff() { engine::Audio::SetSynthesisEnabled(false); }
        ~SynthesisOff() { engine::Audio::SetSynthesisEnabled(was); }
    } synthesisOff;

    auto& store = engine::PreferenceStore::Get();
    std::unique_ptr<engine::DataDirLock> dataLock;
    if (!options.dataDir.empty()) {
        // A game running on that directory would lose what this run writes, or the reverse.
        engine::DataDirLock::Result lock = engine::DataDirLock::Acquire(options.dataDir);
        if (lock.status == engine::DataDirLock::Status::InUse) {
            err << "simulate: " << lock.message << "\n";
            return 1;
        }
        if (lock.status == engine::DataDirLock::Status::Unlockable) {
            err << "simulate: " << lock.message << "; " << lock.fix << ", or use another --data-dir\n";
            return 1;
        }
        dataLock = std::move(lock.lock);
        store.Open(options.dataDir);
    } else {
        // Without a directory the run keeps its state in memory and leaves no stored progress.
        store.CloseToMemory();
    }
    if (!options.language.empty()) {
        if (!engine::Localization::Get().SetLanguage(options.language)) {
            err << "simulate: unknown language '" << options.language << "' (English or Japanese)\n";
            return kExitBadArguments;
        }
    } else {
        engine::Localization::Get().LoadStoredLanguage();
    }
    engine::Engine& eng = engine::Engine::Get();
    eng.Reset();  // a run reports only its own events
    // Nobody sees these frames unless a picture or the screen's layout is asked for: what only
    // places the drawing is skipped (the report holds nothing of it). Watched again on return.
    const bool watched = !options.screenshot.empty() || options.layout || bool(options.observe);
    // A screenshot, the layout and an observer need real positions, so any of the three turns
    // watching on. The guard below sets it to true on return, not to an earlier value.
    eng.SetWatched(watched);
    struct WatchedAgain {
        ~WatchedAgain() { engine::Engine::Get().SetWatched(true); }
    } watchedAgain;
    InstallAdServices();
    // Read after Reset, so that simSeconds leaves out anything that ran before this call.
    const double simStart = engine::Time::unscaledTime;

    if (options.startScene != "battle" && options.startScene != "tutorial" && options.startScene != "menu") {
        err << "simulate: --start-scene takes menu, tutorial or battle, not '" << options.startScene << "'\n";
        return kExitBadArguments;
    }
    GameController* gc = nullptr;
    if (options.startScene == "battle") {
        engine::Scene::Current().Unload("GameScene");
        gc = OpenRequestedLevel(options.level);
    } else {
        // For menu and tutorial the game's own scene flow decides which level opens; options.level
        // must still be in range and is echoed in the report. After two frames gc may be null,
        // which is normal here and handled by FactsOf and the token loop.
        RegisterSimulatedScenes(content);
        engine::SceneManager::LoadScene(options.startScene == "menu" ? "StartScene" : "Tutorial");
        eng.RunFrames(2);
        gc = GameController::Instance();
    }
    // Only a battle start demands a level. The report is printed with the outcome "stuck" and no
    // taps; stuckAt stays null because no token caused it.
    if (!gc && options.startScene == "battle") {
        err << "simulate: level " << options.level << " was not built within 30 simulated seconds\n";
        json stuckResult = Snapshot(options.level, "stuck", json::array(), simStart);
        stuckResult["stuckAt"] = nullptr;
        stuckResult["codex"] = nullptr;
        stuckResult["captive"] = nullptr;
        out << stuckResult.dump() << "\n";
        return kExitStuck;
    }
    // Taken before the overview and the tokens, so the report describes the level as it opened
    // even if the run goes on to others.
    const LevelFacts facts = FactsOf(gc);
    if (options.startScene == "battle") eng.RunFor(BattleSceneOptions::kOverviewSeconds);  // the camera overview ends before a player taps

    std::string outcome;  // first terminal outcome
    std::optional<json> winSnapshot;
    bool lastEndedInWin = false;
    json taps = json::array();
    // Also refreshes the outer gc, since the controller may have been replaced while frames ran.
    // Code after a call relies on that.
    auto terminal = [&]() -> std::string {
        gc = GameController::Instance();
        return TerminalOutcome(gc);
    };
    // The state reported for a win is the one of the moment the last tower fell.
    std::optional<json> fallSnapshot;
    // Keeps the first frame in which the level is completed, before the win sequence changes the
    // scene. The current tap is already in taps by then. If the hero dies in the same exchange,
    // the outcome is "lost" and this snapshot goes unused.
    auto noteFall = [&] {
        GameController* g = GameController::Instance();
        if (g && g->Completed() && !fallSnapshot) fallSnapshot = Snapshot(options.level, "won", taps, simStart);
    };
    std::optional<size_t> stuckAt;  // the first turn that did not end
    // With --layout, every moment the caller would look at is checked as well.
    json layoutFaults = json::array();
    // Stays an empty function when nobody wants the moments, which lets callers skip the work with
    // a plain test of look. Tower tops are checked only at a level's start. Faults are collected
    // before the caller's own observer runs.
    const Observer look = !options.layout && !options.observe ? Observer() : Observer([&](size_t token, SimulateOptions::Moment m) {
        if (options.layout) {
            BattleLayout::Checks checks;
            checks.tops = m == SimulateOptions::Moment::LEVEL_START;
            for (auto& f : BattleLayout::Faults(BattleLayout::Capture(), checks))
                layoutFaults.push_back(json{{"tap", token}, {"moment", SimulateOptions::MomentName(m)}, {"fault", f}});
        }
        if (options.observe) options.observe(token, m);
    });
    engine::Ref<Player> startedHero;  // the hero of the level whose start was looked at
    auto afterToken = [&](const Token& t) {
        // The index comes from the address, so t must be the element inside tokens and not a copy.
        // The loop therefore takes it by reference, and the vector must not grow while it runs.
        if (options.afterToken) options.afterToken(size_t(&t - tokens.data()));
    };
    for (const Token& t : tokens) {
        lastEndedInWin = false;
        if (t.kind == Token::Wait) {
            eng.RunFor(t.seconds);
            // Every path through this loop adds exactly one entry to taps, which keeps the indexes
            // of taps and tokens the same. stuckAt depends on it.
            taps.push_back(json{{"token", t.text}, {"accepted", true}});
            if (outcome.empty()) outcome = terminal();
            afterToken(t);
            continue;
        }
        if (t.kind == Token::Press || t.kind == Token::SendKey) {
            GameController* before = GameController::Instance();
            // The hero is remembered before the input, so that SettleAfterInput can tell whether a
            // new level was loaded.
            engine::Ref<Player> heroBefore(before ? before->Hero() : nullptr);
            bool accepted = true;
            if (t.kind == Token::Press) accepted = FlowHarness::Press(t.button);
            else FlowHarness::SendKey(t.key);
            taps.push_back(json{{"token", t.text}, {"accepted", accepted}});
            // Read before settling as well as after: a press that leads on to the next level would
            // otherwise replace a won level before its outcome is noted.
            if (outcome.empty()) outcome = terminal();
            // The entry for this token is already in taps, so its index is size - 1. Only the
            // first stuck turn is kept, and later tokens still run.
            if (!SettleAfterInput(eng, heroBefore, options.turnLimitSeconds) && !stuckAt) stuckAt = taps.size() - 1;
            if (outcome.empty()) outcome = terminal();
            afterToken(t);
            continue;
        }
        // May close popups or move on to the next level, so gc is fetched again right after it.
        SimulateProceed();
        gc = GameController::Instance();
        // A level's start is looked at once per hero, just before the first ordinary tap on that
        // level, and only if no turn is running. Waits, presses and keys do not trigger it.
        if (Player* hero = gc ? gc->Hero() : nullptr; look && hero && !(engine::Ref<Player>(hero) == startedHero) &&
                                                             gc->HasLevel() && !gc->IsFighting()) {
            startedHero = hero;
            look(size_t(&t - tokens.data()), SimulateOptions::Moment::LEVEL_START);
        }
        // Stays null when there is no controller or no such tower. TouchPoint then finds nothing,
        // no tap is sent and the token is reported as not accepted.
        Floor* floor = nullptr;
        if (gc) {
            Tower* tower = nullptr;
            if (t.kind == Token::Mine) tower = gc->MyTower();
            else if (size_t(t.tower) < gc->EnemyTowers().size()) tower = gc->EnemyTowers()[size_t(t.tower)].Get();
            if (tower) floor = tower->GetFloor(t.floor);
        }
        // The game's own counter tells whether the tap was taken: 3 before and 4 after means
        // accepted, 3 and 3 means ignored. One frame has to run in between so that the input is
        // handled.
        int before = gc ? gc->AcceptedTaps() : 0;
        bool accepted = false;
        if (auto point = TouchPoint(floor)) {
            engine::Input::Tap(*point);
            eng.RunFrames(1);
            gc = GameController::Instance();
            accepted = gc && gc->AcceptedTaps() > before;
        }
        taps.push_back(json{{"token", t.text}, {"accepted", accepted}});
        if (t.after >= 0.f) {
            // A timed tap takes this way out whether or not it was accepted. It does not wait for
            // the turn, so it cannot mark the run as stuck, and its moments are not observed.
            RunTimedTap(eng, t.after, outcome, terminal);
            afterToken(t);
            continue;
        }
        if (accepted) {
            // Remembered so that only the tap which brings the win stores the win snapshot, not a
            // later one on a finished level.
            bool wasTerminal = !outcome.empty();
            MidVisitWatch watch(look, size_t(&t - tokens.data()), floor);
            // A snapshot left from an earlier tap must not be taken for this turn's win.
            fallSnapshot.reset();
            // Runs until the fight is over, an outcome is reached or the controller is gone.
            // Within one check the moments are polled first, then the fall is noted, then the
            // outcome is read, so the fall is recorded before outcome turns to "won" and stops
            // further notes.
            bool ended = eng.RunUntil([&] {
                watch.Poll();
                if (outcome.empty()) noteFall();
                std::string now = terminal();
                if (!now.empty() && outcome.empty()) outcome = now;
                GameController* g = GameController::Instance();
                return !now.empty() || !g || !g->IsFighting();
            }, options.turnLimitSeconds);
            if (!ended && !stuckAt) stuckAt = taps.size() - 1;
            if (look) look(size_t(&t - tokens.data()), SimulateOptions::Moment::TURN_END);
            if (!wasTerminal && outcome == "won") {
                // Uses the state from when the last tower fell; if that frame was not caught, the
                // present state takes its place.
                winSnapshot = fallSnapshot ? *fallSnapshot : Snapshot(options.level, "won", taps, simStart);
                lastEndedInWin = true;
            }
        } else if (outcome.empty()) {
            // Even a refused tap may have run frames, here or in SimulateProceed, in which the
            // level was decided.
            outcome = terminal();
        }
        afterToken(t);
    }
    // A turn that never ended outranks a win or loss seen before or after it.
    if (stuckAt) outcome = "stuck";  // whatever came before
    else if (outcome.empty()) outcome = "playing";
    // The stored win is used only when the last token was the winning one. Each token clears
    // lastEndedInWin first, so anything played after the win calls for a fresh snapshot.
    json result = lastEndedInWin && winSnapshot && !stuckAt ? *winSnapshot : Snapshot(options.level, outcome, taps, simStart);
    // Both keys are written again because a stored snapshot was made while the turn was still
    // running.
    result["outcome"] = outcome;
    result["taps"] = taps;
    result["stuckAt"] = stuckAt ? json(*stuckAt) : json(nullptr);
    if (options.layout) {
        // The final frame is checked too (the level as built when there are no taps).
        BattleLayout::Checks checks;
        // Without tokens the final frame is also the level's start, so the tower tops are checked
        // as they would be there.
        checks.tops = tokens.empty();
        BattleLayout final = BattleLayout::Capture();
        for (auto& f : BattleLayout::Faults(final, checks)) layoutFaults.push_back(json{{"tap", nullptr}, {"moment", "final"}, {"fault", f}});
        result["layout"] = LayoutJson(final, layoutFaults);
    }
    result["codex"] = facts.codex;
    result["captive"] = facts.captive;
    out << result.dump() << "\n";
    int code = 0;
    if (stuckAt) {
        // The message counts from 1 while the report counts from 0: stuckAt 0 is printed as tap 1.
        err << fmt::format("simulate: the turn of tap {0} ({1}) did not end within {2} simulated seconds\n",
                           *stuckAt + 1, tokens[*stuckAt].text, options.turnLimitSeconds);
        code = kExitStuck;
    }
    if (!options.screenshot.empty() && !engine::SaveScreenshot(options.screenshot)) {
        err << "simulate: could not write the screenshot " << options.screenshot << "\n";
        // A stuck run keeps its own exit code, even if the picture could not be written either.
        if (code == 0) code = kExitFailed;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // The ratio is simulated time over wall time: 50 seconds simulated in 2.5 gives 20x. The test
    // of wall avoids a division by zero.
    err << fmt::format("simulate: {:.3f} s wall for {:.3f} s simulated ({:.0f}x real time)\n", wall,
                       double(result["simSeconds"]), wall > 0 ? double(result["simSeconds"]) / wall : 0.0);
    return code;
}
