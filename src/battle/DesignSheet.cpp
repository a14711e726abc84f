#include "battle/DesignSheet.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "battle/CheatController.h"
#include "battle/GameController.h"
#include "battle/LogCanvas.h"
#include "battle/MainMenuScene.h"
#include "engine/MainThread.h"
#include "engine/Node.h"
#include "level/EditUtils.h"
#include "level/LevelParseLog.h"
#include "level/LevelController.h"
#include "level/SheetFile.h"

namespace DesignSheet {

void Log(const std::string& line) {
    if (auto* log = LogCanvas::Instance()) log->ShowLog(line);
}

namespace {

// What a sheet came to: its levels (or why not) and the parser's own lines for the design log.
struct ParsedSheet {
    std::optional<std::vector<LevelData>> levels;
    std::vector<std::string> parserLines;
    std::string error;
};

ParsedSheet ParseSheet(const std::string& csvContent) {
    ParsedSheet parsed;
    CollectedParseLog lines;
    parsed.levels = EditUtils::CreateLevelDatas(csvContent, &lines, &parsed.error);
    parsed.parserLines = std::move(lines.lines);
    return parsed;
}

// Main thread: the parsed sheet replaces the level list, or the log says why not.
bool ApplyParsed(GameController& controller, ParsedSheet parsed) {
    if (MainMenuScene::isDesigningLevel)
        if (LogCanvas* log = LogCanvas::Instance())
            for (const auto& line : parsed.parserLines) log->ShowLog(line);
    if (!parsed.levels) {
        Log(kParseFailed + parsed.error);
        return false;
    }
    LevelController::levelDatas = std::move(*parsed.levels);
    if (LevelController* lc = LevelController::Instance()) {
        lc->totalLevel = static_cast<int>(LevelController::levelDatas.size());
        // A shorter sheet must not leave the battle on a level that no longer exists.
        if (lc->CurrentLevel() > lc->totalLevel) lc->SetCurrentLevel(std::max(1, lc->totalLevel));
    }
    controller.Level().Restart();
    return true;
}

// A reload's sheet (up to 16 MB) is read and parsed on this worker, so the window keeps drawing;
// the result is swapped in on the main thread. One reload at a time: a press while one runs is
// told so and ignored.
struct ReloadWorker {
    std::mutex mutex;
    std::thread thread;
    std::atomic<bool> running{false};
    ~ReloadWorker() {
        std::lock_guard lock(mutex);
        if (thread.joinable()) thread.join();
    }
};

ReloadWorker& Worker() {
    engine::MainThread::Pending();  // the queue outlives the worker, which posts to it
    static ReloadWorker worker;
    return worker;
}

// Runs `produce` (the sheet's text, or false with a message) and the parse on the worker, then
// `finish` on the main thread.
bool ParseOffTheFrame(std::function<bool(std::string& text, std::string& error)> produce,
                      std::function<void(bool read, std::string error, ParsedSheet parsed)> finish) {
    ReloadWorker& worker = Worker();
    std::lock_guard lock(worker.mutex);
    if (worker.running.load()) return false;
    if (worker.thread.joinable()) worker.thread.join();  // the last one has ended
    worker.running = true;
    worker.thread = std::thread([&worker, produce = std::move(produce), finish = std::move(finish)] {
        std::string text, error;
        bool read = produce(text, error);
        ParsedSheet parsed;
        if (read) parsed = ParseSheet(text);
        engine::MainThread::Post([finish, read, error, parsed = std::move(parsed)]() mutable {
            finish(read, std::move(error), std::move(parsed));
        });
        worker.running = false;
    });
    return true;
}

}  // namespace

bool Apply(GameController& controller, const std::string& csvContent) {
    return ApplyParsed(controller, ParseSheet(csvContent));
}

void Reload(GameController& controller) {
    engine::Ref<GameController> self(&controller);
    auto done = [self] {
        if (GameController* gc = self.Get())
            if (engine::Node* busy = gc->Screens().loading.Get()) busy->SetActive(false);
    };
    auto finish = [self, done](bool read, std::string error, ParsedSheet parsed) {
        done();
        if (!read) return Log(error);
        if (GameController* gc = self.Get()) ApplyParsed(*gc, std::move(parsed));
    };
    const std::filesystem::path local = CheatController::LocalSheet();
    bool started = true;
    if (!local.empty()) {
        started = ParseOffTheFrame(
            [local](std::string& text, std::string& error) { return SheetFile::Read(local, text, error); }, finish);
    } else {
        if (Worker().running.load()) started = false;
        else
            MainMenuScene::DownloadDesignSheet(
                [finish](const std::string& text) {
                    if (!ParseOffTheFrame(
                            [text](std::string& out, std::string&) {
                                out = text;
                                return true;
                            },
                            finish))
                        Log(kReloadRunning);
                },
                [done] {
                    done();
                    Log(kDownloadFailed);
                });
    }
    if (!started) {
        Log(kReloadRunning);
        return;
    }
    if (engine::Node* busy = controller.Screens().loading.Get()) busy->SetActive(true);
}

}  // namespace DesignSheet
