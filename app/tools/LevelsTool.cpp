#include "tools/LevelsTool.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <cmath>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>

#include "level/EditUtils.h"
#include "level/SheetFile.h"
#include "solver/LevelGenerator.h"
#include "solver/LevelSolver.h"

namespace {

using Json = nlohmann::ordered_json;

// Sheets may hold any bytes; broken UTF-8 in a cell must not stop the report.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json EntityJson(const EntityData& entity) {
    return Json{{"type", ToString(entity.type)}, {"strength", entity.strength}, {"extendData", entity.extendData}};
}

Json LevelJson(const LevelData& level) {
    const MyTowerData& my = level.myTowerData;
    Json bonus = Json::array();
    for (const auto& item : my.bonusData)
        bonus.push_back(Json{{"floorIndex", item.floorIndex},
                             {"type", ToString(item.bonusData.type)},
                             {"strength", item.bonusData.strength}});
    Json towers = Json::array();
    for (const auto& tower : level.enemyTowerDatas) {
        Json floors = Json::array();
        for (const auto& floor : tower.floorDatas) {
            Json occupants = Json::array();
            for (const auto& entity : floor.enemyDatas) occupants.push_back(EntityJson(entity));
            floors.push_back(std::move(occupants));
        }
        towers.push_back(Json{{"floors", std::move(floors)}});
    }
    return Json{{"myTower",
                 {{"floorCount", my.floorCount},
                  {"startIndex", my.startIndex},
                  {"strength", my.strength},
                  {"hasBonus", my.HasBonus},
                  {"bonus", std::move(bonus)}}},
                {"enemyTowers", std::move(towers)}};
}

std::string Summary(int number, const LevelData& level) {
    size_t floors = 0;
    size_t occupants = 0;
    const EntityData* strongest = nullptr;
    for (const auto& tower : level.enemyTowerDatas) {
        floors += tower.floorDatas.size();
        for (const auto& floor : tower.floorDatas)
            for (const auto& entity : floor.enemyDatas) {
                ++occupants;
                if (!strongest || entity.strength > strongest->strength) strongest = &entity;
            }
    }
    std::string strongestText =
        strongest ? fmt::format("{0} {1}", ToString(strongest->type), strongest->strength) : std::string("none");
    return fmt::format("level {0}: towers {1}, floors {2}, occupants {3}, strongest {4}", number,
                       level.enemyTowerDatas.size(), floors, occupants, strongestText);
}

}  // namespace

std::string LevelsToJson(const std::vector<LevelData>& levels, const std::vector<std::string>& log) {
    Json list = Json::array();
    for (const auto& level : levels) list.push_back(LevelJson(level));
    return Dump(Json{{"levels", std::move(list)}, {"log", log}});
}

int CheckLevelSheet(std::string_view csvContent, bool json, std::ostream& out, std::ostream& err) {
    CollectedParseLog log;
    std::string error;
    auto levels = EditUtils::CreateLevelDatas(csvContent, &log, &error);
    if (json) {
        if (!levels) {
            out << Dump(Json{{"error", error}, {"log", log.lines}}) << "\n";
            return 1;
        }
        out << LevelsToJson(*levels, log.lines) << "\n";
        return 0;
    }
    for (const auto& line : log.lines) err << line << "\n";
    if (!levels) {
        err << "error: " << error << "\n";
        return 1;
    }
    for (size_t i = 0; i < levels->size(); ++i) out << Summary(static_cast<int>(i) + 1, (*levels)[i]) << "\n";
    return 0;
}

namespace {

// The sheet's levels, or a message on err and no list.
std::optional<std::vector<LevelData>> LoadLevels(const std::string& tool, const std::string& sheet, std::ostream& err) {
    std::string text;
    std::string readError;
    if (!SheetFile::Read(sheet, text, readError)) {
        err << fmt::format("levels {0}: {1}\n", tool, readError);
        return std::nullopt;
    }
    CollectedParseLog log;
    std::string error;
    auto levels = EditUtils::CreateLevelDatas(text, &log, &error);
    if (!levels) {
        err << fmt::format("levels {0}: the sheet \"{1}\" does not parse: {2}\n", tool, sheet, error);
        for (const auto& line : log.lines) err << "  " << line << "\n";
    }
    return levels;
}

Json ReportJson(const solver::LevelReport& r) {
    return Json{{"level", r.level},
                {"winnable", r.winnable},
                {"solution", r.SolutionTokens()},
                {"taps", r.Taps()},
                {"firstTaps", r.firstTaps},
                {"losingFirstTaps", r.losingFirstTaps},
                {"losingOrderShare", std::round(r.losingOrderShare * 10000.0) / 10000.0},
                {"shareExact", r.shareExact},
                {"greedyWins", r.greedyWins},
                {"states", r.states}};
}

std::string ReportLine(const solver::LevelReport& r) {
    std::string won = r.winnable ? fmt::format("won in {0} taps ({1})", r.Taps(), r.SolutionTokens()) : "NO SOLUTION";
    return fmt::format("level {0}: {1}; {2} of {3} first taps lose; {4:.1f}% of orders lose ({5}); greedy {6}; {7} states",
                       r.level, won, r.losingFirstTaps, r.firstTaps, r.losingOrderShare * 100.0,
                       r.shareExact ? "exact" : "sampled", r.greedyWins ? "wins" : "loses", r.states);
}

}  // namespace

int RunLevelsCheck(const std::string& sheet, bool json, std::ostream& out, std::ostream& err) {
    std::string content;
    std::string error;
    if (!SheetFile::Read(sheet, content, error)) {
        if (json)
            out << Dump(Json{{"error", error}, {"log", Json::array()}}) << "\n";
        else
            err << "error: " << error << "\n";
        return 1;
    }
    return CheckLevelSheet(content, json, out, err);
}

int RunLevelsSolve(const SolveCommand& command, std::ostream& out, std::ostream& err) {
    auto levels = LoadLevels("solve", command.sheet, err);
    if (!levels) return 2;
    std::vector<LevelData> asked;
    std::vector<int> numbers;
    if (command.level != 0) {
        if (command.level < 1 || size_t(command.level) > levels->size()) {
            err << fmt::format("levels solve: level {0} is not in the sheet (1 to {1})\n", command.level, levels->size());
            return 2;
        }
        asked.push_back((*levels)[size_t(command.level - 1)]);
        numbers.push_back(command.level);
    } else {
        asked = *levels;
        for (size_t i = 0; i < asked.size(); ++i) numbers.push_back(int(i) + 1);
    }
    solver::BattleModel::SetGeometry(command.geometry);
    solver::SolveOptions options;
    options.threads = command.threads;
    auto reports = solver::LevelSolver::Solve(asked, numbers, options);
    bool all = true;
    Json list = Json::array();
    for (const auto& r : reports) {
        all = all && r.winnable;
        if (command.json) list.push_back(ReportJson(r));
        else out << ReportLine(r) << "\n";
    }
    if (command.json) out << Dump(Json{{"levels", std::move(list)}}) << "\n";
    return all ? 0 : 1;
}

int RunLevelsGenerate(const GenerateCommand& command, std::ostream& out, std::ostream& err) {
    auto levels = LoadLevels("generate", command.sheet, err);
    if (!levels) return 2;
    if (command.from < 1 || size_t(command.from) > levels->size()) {
        err << fmt::format("levels generate: level {0} is not in the sheet (1 to {1})\n", command.from, levels->size());
        return 2;
    }
    if (command.count < 1 || command.count > 100) {
        err << "levels generate: --count must be 1 to 100\n";
        return 2;
    }
    const LevelData& model = (*levels)[size_t(command.from - 1)];
    solver::BattleModel::SetGeometry(command.geometry);
    solver::SolveOptions options;
    options.threads = command.threads;
    options.stateLimit = 200000;
    const solver::LevelReport target = solver::LevelSolver::Solve(model, command.from, options);
    solver::LevelShape shape = solver::LevelGenerator::ShapeOf(model);
    std::mt19937_64 rng(command.seed);
    int made = 0;
    int next = int(levels->size()) + 1;
    for (int attempt = 0; attempt < 400 * command.count && made < command.count; attempt += 8) {
        // A batch of drafts is proven at once, one core each.
        std::vector<LevelData> drafts;
        for (int k = 0; k < 8; ++k) drafts.push_back(solver::LevelGenerator::Random(rng, shape));
        std::vector<int> numbers(drafts.size(), 0);
        auto reports = solver::LevelSolver::Solve(drafts, numbers, options);
        for (size_t k = 0; k < drafts.size() && made < command.count; ++k) {
            const auto& r = reports[k];
            bool close = std::abs(r.losingOrderShare - target.losingOrderShare) <= 0.2 &&
                         std::abs(r.Taps() - target.Taps()) <= std::max(2, target.Taps() / 3);
            if (!r.winnable || r.losingFirstTaps == 0 || r.losingOrderShare <= 0.0 || !r.complete || !close) continue;
            out << fmt::format("# drafted from level {0}: won in {1} taps, {2} of {3} first taps lose, {4:.0f}% of orders lose\n",
                               command.from, r.Taps(), r.losingFirstTaps, r.firstTaps, r.losingOrderShare * 100.0);
            out << solver::LevelGenerator::SheetBlock(drafts[k], next++) << "\n";
            ++made;
        }
    }
    if (made < command.count) {
        err << fmt::format("levels generate: only {0} of {1} drafts were proven at that difficulty\n", made, command.count);
        return 1;
    }
    return 0;
}
