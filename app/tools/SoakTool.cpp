/*
 * Plays chained levels headless with a simple bot and measures whether the process grows while it
 * does. RunSoak checks the options and the sheet, readies the engine, then has a Session play one
 * level after another; each PlayLevel ends with the next level standing, so the following call can
 * tap at once. At report points a sample is taken from process-wide counters and the replayed
 * reference level, printed as a JSON line and kept for the closing summary. The engine, scene,
 * level controller and random generator are shared global state, so the probe must put back what
 * it changes, and RunSoak resets the engine when done.
 */
#include "tools/SoakTool.h"

#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "battle/BattleScene.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Timers.h"
#include "engine/Tween.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/platform/SdlPlatform.h"
#include "foundation/EventSystemServiceStatic.h"
#include "foundation/Utils.h"
#include "level/LevelController.h"
#include "level/SheetFile.h"
#include "meta/PopupSkin.h"
#include "services/AnalyticsLog.h"
#include "tools/RequiredAssets.h"
#include "tools/SimulateTool.h"
#include "world/Entity.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

namespace {

using Clock = std::chrono::steady_clock;
// The value itself carries no rule, but it must stay the same within a run: probe figures can be
// compared only when each replay draws the same random choices.
constexpr uint64_t kProbeSeed = 20261224;

// This thread's processor time: the cost of a frame without the time other programs took.
double ThreadSeconds() {
    // The clock counts only the calling thread, so work done on other threads is not included. Its
    // start has no meaning; callers subtract two readings. For example, 2 s and 500000000 ns read
    // as 2.5.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
using engine::Ref;

// The open floor of the nearest enemy tower whose first occupant is the weakest.
Floor* WeakestOpenFloor(GameController& gc) {
    // Null means there is nothing to tap: no enemy tower, or no unlocked floor in the first one
    // that still has enemies. PlayTurns then gives the level up.
    if (gc.EnemyTowers().empty()) return nullptr;
    Tower* tower = gc.EnemyTowers().front().Get();
    if (!tower) return nullptr;
    Floor* best = nullptr;
    int bestStrength = 0;
    for (auto& ref : tower->floors) {
        Floor* floor = ref.Get();
        if (!floor || floor->IsLocked()) continue;
        auto enemies = floor->Enemies();
        if (enemies.empty()) continue;
        // Only the first occupant is compared, not the sum of the floor. The strict comparison
        // keeps the earlier floor on a tie: first occupants of 30, 10 and 10 give the second
        // floor, which keeps the choice the same from run to run.
        if (!best || enemies.front()->strength < bestStrength) {
            best = floor;
            bestStrength = enemies.front()->strength;
        }
    }
    return best;
}

// Adds up separate registries into one figure, so growth in any of them shows, though not which
// one. The level hooks are counted only while a LevelController exists.
size_t ListenerCount() {
    size_t n = EventSystemServiceStatic::TotalListenerCount() + engine::Localization::Get().ListenerCount() +
               engine::Input::HandlerCount() + engine::Engine::Get().FixedStepHookCount();
    if (LevelController* lc = LevelController::Instance()) n += lc->onNewLevel.size();
    return n;
}

// Drives the running game through its singletons. Running the engine can replace or remove the
// controller, so methods fetch the instances again after such a run instead of keeping old
// pointers. It holds references to the options and the result, which must both outlive it.
class Session {
public:
    Session(const SoakOptions& options, SoakResult& result) : options_(options), result_(result) {}

    // Runs until a level other than the one of `oldHero` stands, the overview included.
    bool AwaitNewLevel(Ref<Player> oldHero) {
        // A level counts as new when its hero is not the old one, so the caller must take the old
        // hero's Ref before it asks for the load. An empty Ref accepts whichever hero appears
        // first. The wait is limited to 60 simulated seconds, and the overview time runs only when
        // the level was built.
        auto& eng = engine::Engine::Get();
        bool built = eng.RunUntil([&] {
            GameController* gc = GameController::Instance();
            if (!gc || !gc->HasLevel()) return false;
            Player* hero = gc->Hero();
            return hero && !(Ref<Player>(hero) == oldHero);
        }, 60.f);
        if (built) eng.RunFor(BattleSceneOptions::kOverviewSeconds);
        return built;
    }

    // The next level as the game would give it: the next one, else random replay.
    bool Skip() {
        GameController* gc = GameController::Instance();
        LevelController* lc = LevelController::Instance();
        if (!gc || !lc) return false;
        // Taken before the load below, as AwaitNewLevel needs the hero that is about to go.
        Ref<Player> old(gc->Hero());
        // Without a next level in the sheet this panel may be up after the last win; it is hidden
        // so that it does not stay over the replayed level.
        if (engine::Node* panel = gc->Screens().comingSoonPanel.Get()) panel->SetActive(false);
        if (lc->isPlayRandomLevel || lc->CanNextLevel()) lc->NextLevel();
        else lc->PlayARandomLevel();
        return AwaitNewLevel(old);
    }

    // PlayLevel counts ComingSoon as a win, since it is the win with no level after it. NoGame
    // means the controller is gone, and it is the one outcome that ends the session without trying
    // another level.
    enum class Outcome { Won, ComingSoon, Lost, Skipped, NoGame };

    // Taps the standing level until it is decided (or given up); the tally counts the taps
    // and the turns that did not end.
    Outcome PlayTurns(SoakResult& tally) {
        auto& eng = engine::Engine::Get();
        // Both counters cover the whole level. Refusals are not cleared by an accepted tap, so the
        // level is given up after the 21st refusal, which is a little over 5 simulated seconds of
        // waiting at 0.25 s each.
        for (int taps = 0, refused = 0;;) {
            GameController* gc = GameController::Instance();
            if (!gc) return Outcome::NoGame;
            Player* hero = gc->Hero();
            // The outcome is read before the tap limit below, so a level won with its last allowed
            // tap still counts as won.
            if (gc->Won()) return Outcome::Won;
            if (gc->ComingSoonShown()) return Outcome::ComingSoon;
            if (!hero || !hero->IsAlive) return Outcome::Lost;
            SimulateProceed();  // the codex popup closed, as a player would
            // SimulateProceed runs the game, so the controller fetched above may no longer be the
            // current one.
            gc = GameController::Instance();
            if (!gc) return Outcome::NoGame;
            Floor* floor = WeakestOpenFloor(*gc);
            auto point = floor ? SimulateTouchPoint(floor) : std::nullopt;
            if (!point || taps >= options_.maxTaps || refused > 20) return Outcome::Skipped;
            // A press may land and still be ignored by the game. Comparing the accepted count
            // before and after one frame tells the two apart, and only accepted taps go into the
            // tally.
            const int before = gc->AcceptedTaps();
            engine::Input::Tap({point->first, point->second});
            eng.RunFrames(1);
            gc = GameController::Instance();
            if (!gc || gc->AcceptedTaps() == before) {
                ++refused;
                eng.RunFor(0.25f);
                continue;
            }
            ++taps;
            ++tally.taps;
            // A turn is over when the level is decided, the hero or the game is gone, or the
            // fighting has stopped. The next pass of the loop works out which of these it was.
            const bool ended = eng.RunUntil([] {
                GameController* g = GameController::Instance();
                if (!g) return true;
                Player* h = g->Hero();
                return g->Won() || g->ComingSoonShown() || !h || !h->IsAlive || !g->IsFighting();
            }, options_.turnLimitSeconds);
            if (!ended) {
                // Only the first stuck turn is described, while every one is counted. The level is
                // abandoned at once, so one call adds at most one stuck turn.
                if (tally.stuckTurns++ == 0) {
                    LevelController* lc = LevelController::Instance();
                    tally.firstStuck = fmt::format("level {0}, tap {1}", lc ? lc->CurrentLevel() : 0, taps);
                }
                return Outcome::Skipped;
            }
        }
    }

    // After a win: the win popup waits for its next-level button.
    bool ProceedFromWin() {
        GameController* gc = GameController::Instance();
        // SimulateProceed can already bring in the next level, so the old hero has to be noted
        // before it is called.
        Ref<Player> old(gc ? gc->Hero() : nullptr);
        // The result of this wait is ignored on purpose: if the popup does not show within 10
        // simulated seconds, the press is tried anyway and AwaitNewLevel decides whether the
        // session goes on.
        engine::Engine::Get().RunUntil([] {
            GameController* g = GameController::Instance();
            PopupSkin* p = g ? g->Screens().popupSkin.Get() : nullptr;
            return !g || !g->Won() || (p && p->IsShown());
        }, 10.f);
        SimulateProceed();
        return AwaitNewLevel(old);
    }

    // One level from its first tap to the next level standing. False when the session
    // cannot go on (no level could be built).
    bool PlayLevel() {
        // Each outcome but NoGame adds to exactly one of won, lost and skipped, then moves on by
        // the way that fits it: the win popup's button, or Skip where there is no such button to
        // press.
        switch (PlayTurns(result_)) {
            case Outcome::Won:
                ++result_.won;
                return ProceedFromWin();
            case Outcome::ComingSoon:
                ++result_.won;
                return Skip();
            case Outcome::Lost:
                ++result_.lost;
                return Skip();
            case Outcome::Skipped:
                ++result_.skipped;
                return Skip();
            case Outcome::NoGame:
                break;
        }
        return false;
    }

    // Plays the reference level from a fixed seed, then puts the session back on the level it
    // stood on, with its random sequence where it was.
    bool Probe(SoakSample& s) {
        GameController* gc = GameController::Instance();
        LevelController* lc = LevelController::Instance();
        if (!gc || !lc) return false;
        // The level number, the random-replay flag and a full copy of the generator are saved
        // before anything is changed. Copying the generator, not its seed, lets the session
        // continue from the exact point in its sequence.
        const int resume = lc->CurrentLevel();
        const bool random = lc->isPlayRandomLevel;
        const std::mt19937_64 sequence = Utils::Random();
        // Seeded before the load, so that random choices made while the level is built are
        // repeated too.
        Utils::Seed(kProbeSeed);
        Ref<Player> old(gc->Hero());
        lc->SetCurrentLevel(options_.probeLevel);
        lc->LoadCurrentLevel();
        if (!AwaitNewLevel(old)) return false;
        // Counted after the build and before the first tap, so that every probe is measured in the
        // same state. The roots, timers, routines and listeners here replace the figures the
        // sample took earlier.
        s.probeObjects = engine::ObjectRegistry::LiveCount();
        s.probeComponents = engine::Scene::Current().ComponentCount();
        s.roots = engine::Scene::Current().Roots().size();
        s.timers = engine::Timers::Count();
        s.routines = engine::RoutineScheduler::Get().Count();
        s.listeners = ListenerCount();
        // A separate tally keeps the probe's taps out of the session's totals; only a stuck turn
        // is carried over, below.
        SoakResult tally;
        // Read after the level stands, so building it and its overview are not part of the cost.
        // For example, 0.9 s of processor time over 3000 frames gives 0.3 ms per frame.
        const double cpu0 = ThreadSeconds();
        const long frame0 = long(engine::Time::frameCount);
        const Outcome outcome = PlayTurns(tally);
        s.probeFrames = long(engine::Time::frameCount) - frame0;
        s.probeMsPerFrame = s.probeFrames > 0 ? 1000.0 * (ThreadSeconds() - cpu0) / double(s.probeFrames) : 0;
        if (tally.stuckTurns > 0 && result_.stuckTurns++ == 0) result_.firstStuck = "probe " + tally.firstStuck;
        // A won probe is taken through its popup to the next level first, so no win is left half
        // finished when the session's own level is loaded. The other outcomes go straight to the
        // reload.
        if (outcome == Outcome::NoGame || (outcome == Outcome::Won && !ProceedFromWin())) return false;
        gc = GameController::Instance();
        lc = LevelController::Instance();
        if (!gc || !lc) return false;
        if (engine::Node* panel = gc->Screens().comingSoonPanel.Get()) panel->SetActive(false);
        // Put back before the load, so the resumed level is built from the session's own sequence
        // and not from what the probe left.
        Utils::Random() = sequence;
        old = Ref<Player>(gc->Hero());
        lc->isPlayRandomLevel = random;
        lc->SetCurrentLevel(resume);
        lc->LoadCurrentLevel();
        return AwaitNewLevel(old);
    }

private:
    const SoakOptions& options_;
    SoakResult& result_;
};

std::string SampleLine(const SoakSample& s) {
    // The arguments are matched by index, so a new field needs its number, its key and its place
    // in the argument list changed together. Doubled braces print as single ones. All values are
    // numbers, so nothing needs escaping.
    return fmt::format("{{\"levels\":{0},\"taps\":{1},\"rssMb\":{2:.2f},\"liveObjects\":{3},\"components\":{4},"
                       "\"tweens\":{5},\"roots\":{6},\"timers\":{7},\"routines\":{8},\"listeners\":{9},"
                       "\"updateMsPerFrame\":{10:.4f},\"drawMs\":{11:.2f},\"realTime\":{12:.0f},"
                       "\"probeObjects\":{13},\"probeComponents\":{14},"
                       "\"probeMsPerFrame\":{15:.4f},\"probeFrames\":{16},\"heapMb\":{17:.2f},"
                       "\"fonts\":{18},\"fontOpens\":{19},\"texts\":{20},\"textKb\":{21:.0f}}}",
                       s.levels, s.taps, s.rssMb, s.liveObjects, s.components, s.tweens, s.roots, s.timers, s.routines,
                       s.listeners, s.updateMsPerFrame, s.drawMs, s.realTimeFactor, s.probeObjects, s.probeComponents,
                       s.probeMsPerFrame, s.probeFrames, s.heapMb, s.fonts, s.fontOpens, s.texts, s.textKb);
}


}  // namespace

size_t ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long pages = 0, resident = 0;
    // The second field of statm is the resident size in pages. With 4096-byte pages, 25600 pages
    // give 104857600 bytes, or 100 MB.
    const int read = std::fscanf(f, "%lu %lu", &pages, &resident);
    std::fclose(f);
    return read == 2 ? size_t(resident) * size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

size_t HeapInUseBytes() {
#ifdef __GLIBC__
    // The newer call is used because its fields are size_t, wide enough for heaps beyond the range
    // of int.
    const struct mallinfo2 m = ::mallinfo2();
#else
    const struct mallinfo m = ::mallinfo();  // the browser build's allocator has only the old form
#endif
    // The first term is what is in use inside the arenas, the second the blocks mapped on their
    // own; neither includes the other.
    return size_t(m.uordblks) + size_t(m.hblkhd);
}

int RunSoak(const SoakOptions& options, std::ostream& out, std::ostream& err, SoakResult* resultOut) {
    // Besides being meaningless, an `every` of 0 would divide by zero in the report test of the
    // main loop.
    if (options.levels < 1 || options.every < 1 || options.maxTaps < 1) {
        err << "soak: --levels, --every and --max-taps must be at least 1\n";
        return kExitBadArguments;
    }
    if (options.drawEvery < 0 || (options.drawEvery > 0 && !options.draw)) {
        err << "soak: --draw-every needs --draw and a count of levels from 1\n";
        return kExitBadArguments;
    }
    std::string text, error;
    if (!SheetFile::Read(options.sheet, text, error)) {
        err << "soak: " << error << "\n";
        return kExitBadArguments;
    }
    if (!LevelController::ReplaceLevelDatas(text, nullptr, &error)) {
        err << "soak: the sheet " << options.sheet << " does not parse: " << error << "\n";
        return kExitBadArguments;
    }
    // Zero passes, as it turns the probe off. The upper bound can be checked only now that the
    // sheet has been loaded.
    if (options.probeLevel < 0 || options.probeLevel > int(LevelController::levelDatas.size())) {
        err << "soak: the reference level " << options.probeLevel << " is not in the sheet (1 to "
            << LevelController::levelDatas.size() << ")\n";
        return kExitBadArguments;
    }
    if (auto missing = MissingRequiredAsset(false)) {
        err << "soak: " << *missing << "\n";
        return kExitFailed;
    }
    Utils::Seed(options.seed);
    // Remembered so that it can be put back at the end. The early returns above come before this
    // change and have nothing to restore.
    const bool synthesis = engine::Audio::SynthesisEnabled();
    engine::Audio::SetSynthesisEnabled(false);
    engine::PreferenceStore::Get().CloseToMemory();
    auto& eng = engine::Engine::Get();
    eng.Reset();
    // A plain pointer to a platform the engine owns. It stays null without drawing, which the
    // later code uses as its test, and must not be used once the platform is replaced at the end.
    engine::HeadlessPlatform* drawer = nullptr;
    if (options.draw) {
        auto platform = std::make_unique<engine::HeadlessPlatform>();
        drawer = platform.get();
        eng.SetPlatform(std::move(platform));
    }

    SoakResult result;
    Session session(options, result);
    BattleSceneOptions sceneOptions;
    sceneOptions.startLevel = 1;
    BuildBattleScene(sceneOptions);
    int code = 0;
    // No hero has stood yet, so the empty Ref lets the first one count as new.
    if (!session.AwaitNewLevel(Ref<Player>())) {
        err << "soak: the first level was not built\n";
        code = kExitStuck;
    }

    // The block's clocks start once the first level stands, so loading the scene is not charged to
    // the first report.
    auto blockStart = Clock::now();
    double cpuStart = ThreadSeconds();
    double simStart = engine::Time::unscaledTime;
    long frameStart = long(engine::Time::frameCount);
    auto sample = [&](int levels) {
        const double wall = std::chrono::duration<double>(Clock::now() - blockStart).count();
        const long frames = long(engine::Time::frameCount) - frameStart;
        SoakSample s;
        s.levels = levels;
        s.taps = result.taps;
        s.liveObjects = engine::ObjectRegistry::LiveCount();
        s.components = engine::Scene::Current().ComponentCount();
        s.tweens = engine::Tween::ActiveCount();
        // Worked out before the drawing and the probe below, so neither adds to this block's
        // figure. Both this and the next ratio fall back to 0 when nothing was measured.
        s.updateMsPerFrame = frames > 0 ? 1000.0 * (ThreadSeconds() - cpuStart) / double(frames) : 0;
        s.realTimeFactor = wall > 0 ? (engine::Time::unscaledTime - simStart) / wall : 0;
        s.roots = engine::Scene::Current().Roots().size();
        s.timers = engine::Timers::Count();
        s.routines = engine::RoutineScheduler::Get().Count();
        s.listeners = ListenerCount();
        if (drawer) {
            const auto t0 = Clock::now();
            drawer->DrawNow();
            s.drawMs = 1000.0 * std::chrono::duration<double>(Clock::now() - t0).count();
            if (engine::Renderer* r = drawer->GetRenderer()) {
                s.fonts = r->Fonts().OpenCount();
                s.fontOpens = size_t(r->Fonts().Opened());
                s.texts = r->TextCacheSize();
                s.textKb = double(r->TextCacheBytes()) / 1024.0;
            }
        }
        // After the drawn frame, so that what drawing keeps is counted from the first report.
        s.rssMb = double(ResidentBytes()) / (1024.0 * 1024.0);
        s.heapMb = double(HeapInUseBytes()) / (1024.0 * 1024.0);
        // When the probe fails the sample is neither kept nor printed, and the caller ends the
        // session.
        if (options.probeLevel > 0 && !session.Probe(s)) return false;
        result.samples.push_back(s);
        out << SampleLine(s) << "\n" << std::flush;
        // All four starting points move together, after the probe, so its frames and time do not
        // count in the next block.
        blockStart = Clock::now();
        cpuStart = ThreadSeconds();
        simStart = engine::Time::unscaledTime;
        frameStart = long(engine::Time::frameCount);
        return true;
    };
    // Here `level` counts levels played, not numbers in the sheet. When the first level was not
    // built the loop does not run, but the summary below is still written.
    for (int level = 1; code == 0 && level <= options.levels; ++level) {
        if (!session.PlayLevel()) {
            err << "soak: no level could be built after level " << level << "\n";
            code = kExitStuck;
            break;
        }
        if (drawer && options.drawEvery > 0 && level % options.drawEvery == 0) drawer->DrawNow();
        // Level 10 is the early reference the later blocks are compared with.
        if ((level == 10 || level % options.every == 0) && !sample(level)) {
            err << "soak: the reference level " << options.probeLevel << " could not be played after level " << level
                << "\n";
            code = kExitStuck;
            break;
        }
    }

    nlohmann::ordered_json summary = {{"levels", options.levels}, {"taps", result.taps}, {"won", result.won},
                                      {"lost", result.lost},      {"skipped", result.skipped},
                                      {"stuckTurns", result.stuckTurns}};
    // Both branches are made the same type, as the conditional needs, so the key is present as
    // null when no turn got stuck.
    summary["firstStuck"] = result.firstStuck.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(result.firstStuck);
    // With fewer than three samples the last one would be the warm-up itself, and the comparison
    // would say nothing.
    if (result.samples.size() >= 3) {
        // Warm-up: the first two samples (level 10 and the first full block).
        const SoakSample& warm = result.samples[1];
        const SoakSample& last = result.samples.back();
        // Rounded to one decimal: from 100 MB to 103.27 MB, 1000 × 3.27 / 100 is 32.7, rounded to
        // 33, so 3.3 percent.
        summary["rssGrowthPercent"] = std::round(1000.0 * (last.rssMb - warm.rssMb) / warm.rssMb) / 10.0;
        // Against the first ten levels (the smallest of the sheet) and against the first full block.
        summary["frameCostRatio"] =
            std::round(100.0 * last.updateMsPerFrame / result.samples.front().updateMsPerFrame) / 100.0;
        summary["frameCostRatioAfterWarmUp"] = std::round(100.0 * last.updateMsPerFrame / warm.updateMsPerFrame) / 100.0;
        // The counts are unsigned, so they are made signed before subtracting: a fall from 500 to
        // 480 must give -20, not a huge number.
        summary["componentGrowth"] = long(last.components) - long(warm.components);
        if (options.probeLevel > 0) {
            // A probe that played no frames has a cost of 0, so the ratio is given as 0 instead of
            // dividing by it.
            auto ratio = [](double a, double b) { return b > 0 ? std::round(100.0 * a / b) / 100.0 : 0.0; };
            summary["probeFrameRatio"] = ratio(last.probeMsPerFrame, result.samples.front().probeMsPerFrame);
            summary["probeFrameRatioAfterWarmUp"] = ratio(last.probeMsPerFrame, warm.probeMsPerFrame);
            summary["probeObjectGrowth"] = long(last.probeObjects) - long(warm.probeObjects);
            summary["rootGrowth"] = long(last.roots) - long(warm.roots);
            summary["listenerGrowth"] = long(last.listeners) - long(warm.listeners);
        }
    }
    out << nlohmann::ordered_json{{"summary", summary}}.dump() << "\n";
    // The session plays on after a stuck turn, so the exit code is set here, even when all the
    // levels asked for were played.
    if (result.stuckTurns > 0) {
        err << "soak: " << result.stuckTurns << " turn(s) did not end; the first at " << result.firstStuck << "\n";
        code = kExitStuck;
    }
    // The scene is cleared while the drawing platform is still in place; only then is the platform
    // let go.
    eng.Reset();
    if (options.draw) eng.SetPlatform(nullptr);
    engine::Audio::SetSynthesisEnabled(synthesis);
    // Moved out last, since the summary and the stuck-turn message above still read from it.
    if (resultOut) *resultOut = std::move(result);
    return code;
}
