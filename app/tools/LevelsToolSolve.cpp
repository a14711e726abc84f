#include "tools/LevelsToolSolve.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <random>

#include "level/EditUtils.h"
#include "level/SheetFile.h"
#include "solver/LevelGenerator.h"
#include "solver/LevelSolver.h"

namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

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
    options.captiveLevels = command.captiveLevels;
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
    options.captiveLevels = command.captiveLevels;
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

void AddLevelsProofCommands(CLI::App& levels, LevelsProofCommands& command) {
    SolveCommand& solve = command.solveCommand;
    command.solve = levels.add_subcommand("solve", "Prove that each level can be won and measure how hard it is");
    command.solve->add_option("SHEET", solve.sheet, "The comma-separated level sheet")->required();
    command.solve->add_option("--level", solve.level, "Only this level (from 1)");
    command.solve->add_flag("--json", solve.json, "Print {\"levels\": [...]} with each level's report");
    command.solve->add_option("--threads", solve.threads, "Threads to use (default: every processor this process may run on)");
    GenerateCommand& generate = command.generateCommand;
    command.generate = levels.add_subcommand("generate", "Draft new levels that are proven winnable and not trivial");
    command.generate->add_option("--sheet", generate.sheet, "The sheet to draft from (default: the shipped one)");
    command.generate->add_option("--count", generate.count, "How many level blocks to write")->required();
    command.generate->add_option("--from", generate.from, "The level whose size, kinds and difficulty to aim at")->required();
    command.generate->add_option("--seed", generate.seed, "Seed of the drafts");
    command.generate->add_option("--threads", generate.threads, "Threads to use (default: every processor this process may run on)");
}
