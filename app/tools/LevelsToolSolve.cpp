/*
 * Proves, rates, drafts and tunes the levels of a sheet by handing them to the solver and printing
 * what it reports. Each command loads the sheet, checks the level number if it takes one, sets
 * BattleModel's geometry and timings and only then solves, since those settings are static and
 * shared by whatever the solver runs next. The curve command holds the win rates against fixed
 * rules, generate passes random drafts through a chain of rejections, and tune adjusts one level
 * towards a target. Results go to out and complaints about input to err. Exit codes are 2 for bad
 * input, 1 for a result that falls short and 0 otherwise.
 */
#include "tools/LevelsToolSolve.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "level/EditUtils.h"
#include "level/SheetFile.h"
#include "meta/codex/EnemyCodex.h"
#include "solver/LevelGenerator.h"
#include "solver/LevelSolver.h"

namespace {

using Json = nlohmann::ordered_json;

// An indent of -1 keeps the document on one line. The replace handler puts a replacement character
// where a string is not valid UTF-8, where the default would throw.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The sheet's levels, or a message on err and no list.
std::optional<std::vector<LevelData>> LoadLevels(const std::string& tool, const std::string& sheet, std::ostream& err) {
    // Reading and parsing fail separately, each with its own message. The collected parse log is
    // printed just when the parse fails, so notes on a sheet that loads are not shown.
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

// Keeps four decimals: 0.123456 becomes 1234.56, rounds to 1235 and comes back as 0.1235.
double Round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// The keys keep this order because Json is an ordered_json. shareExact and sensibleExact say
// whether losingOrderShare and sensibleWinRate were computed exactly or sampled, so read each pair
// together.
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
                {"sensibleWinRate", Round4(r.sensibleWinRate)},
                {"sensibleExact", r.sensibleExact},
                {"sensibleSamples", r.sensibleSamples},
                {"sensibleFirstTaps", r.sensibleFirstTaps},
                {"sensibleLosingFirstTaps", r.sensibleLosingFirstTaps},
                {"introduces", r.introduces},
                {"states", r.states}};
}

// Shares and rates are fractions in the report and are multiplied by 100 for print, so 0.125 shows
// as 12.5%.
std::string ReportLine(const solver::LevelReport& r) {
    std::string won = r.winnable ? fmt::format("won in {0} taps ({1})", r.Taps(), r.SolutionTokens()) : "NO SOLUTION";
    std::string line = fmt::format(
        "level {0}: {1}; {2} of {3} first taps lose; {4:.1f}% of orders lose ({5}); greedy {6}; sensible player wins {7:.1f}% ({8}); {9} states",
        r.level, won, r.losingFirstTaps, r.firstTaps, r.losingOrderShare * 100.0, r.shareExact ? "exact" : "sampled",
        r.greedyWins ? "wins" : "loses", r.sensibleWinRate * 100.0,
        r.sensibleExact ? std::string("exact") : fmt::format("{0} games", r.sensibleSamples), r.states);
    if (!r.introduces.empty()) line += fmt::format("; introduces {0}", fmt::join(r.introduces, ", "));
    return line;
}

// Solves the levels asked for, each report with the kinds the level introduces in the sheet.
std::vector<solver::LevelReport> SolveSheet(const SolveCommand& command, const std::vector<LevelData>& levels,
                                            int only) {
    // asked and numbers run in parallel. Levels count from 1, so asking for level 5 puts levels[4]
    // in asked and 5 in numbers, and that number leads back to the sheet entry below.
    std::vector<LevelData> asked;
    std::vector<int> numbers;
    for (size_t i = 0; i < levels.size(); ++i)
        if (only == 0 || int(i) + 1 == only) {
            asked.push_back(levels[i]);
            numbers.push_back(int(i) + 1);
        }
    // Both must be set before Solve, which takes no geometry or timings of its own.
    solver::BattleModel::SetGeometry(command.geometry);
    solver::BattleModel::SetTimings(command.timings);
    solver::SolveOptions options;
    options.threads = command.threads;
    options.captiveLevels = command.captiveLevels;
    auto reports = solver::LevelSolver::Solve(asked, numbers, options);
    // Introductions gets the whole sheet even when one level was asked for, because whether a kind
    // is new depends on the levels before it. The result is indexed by sheet position, hence
    // r.level - 1.
    const auto introductions = solver::LevelSolver::Introductions(levels);
    for (auto& r : reports) {
        r.introduces = introductions[size_t(r.level - 1)];
        r.kinds = solver::LevelSolver::KindsOf(levels[size_t(r.level - 1)]);
    }
    return reports;
}

}  // namespace

// Works in three passes: each level alone, then whether an introduced kind comes back, then means
// over blocks of ten. An empty list means that every rule holds. Blocks and the look ahead go by
// position in reports, so a partial or unordered list would give wrong blocks. One level can earn
// several findings, as an unwinnable one often will.
std::vector<std::string> CurveFindings(const std::vector<solver::LevelReport>& reports) {
    std::vector<std::string> findings;
    auto rate = [](const solver::LevelReport& r) { return r.sensibleWinRate; };
    for (const auto& r : reports) {
        if (!r.winnable) findings.push_back(fmt::format("level {0} cannot be won", r.level));
        // Limits are inclusive: a rate of exactly 0.8 passes. Level 10 has a lower limit alone,
        // while level 11 is the first with an upper one too.
        if (r.level <= 10 && rate(r) < 0.8)
            findings.push_back(fmt::format("level {0}: a sensible player wins {1:.2f}, below 0.8 in the first ten", r.level, rate(r)));
        if (r.level > 10 && (rate(r) < 0.15 || rate(r) > 0.95))
            findings.push_back(fmt::format("level {0}: a sensible player wins {1:.2f}, outside 0.15 to 0.95", r.level, rate(r)));
        // Without the test for more than 0, a level with no sensible first taps would be reported,
        // since 0 equals 0.
        if (r.sensibleFirstTaps > 0 && r.sensibleLosingFirstTaps == r.sensibleFirstTaps)
            findings.push_back(fmt::format("level {0}: every sensible first tap loses the level", r.level));
        // A kind is met gently, then used again soon.
        if (!r.introduces.empty() && r.level > 1 && rate(r) < 0.7)
            findings.push_back(fmt::format("level {0} introduces {1} but a sensible player wins only {2:.2f} (0.7 or more)", r.level,
                                           fmt::join(r.introduces, ", "), rate(r)));
    }
    for (size_t i = 0; i < reports.size(); ++i)
        for (const std::string& kind : reports[i].introduces) {
            // The last report has nothing after it, so a kind introduced there cannot be asked to
            // return.
            if (i + 1 >= reports.size()) continue;
            bool again = false;
            // A kind introduced on level 4 is looked for on levels 5, 6 and 7. Near the end of the
            // list the window shrinks to the levels that are left.
            for (size_t j = i + 1; j < reports.size() && j <= i + 3; ++j)
                again = again || std::find(reports[j].kinds.begin(), reports[j].kinds.end(), kind) != reports[j].kinds.end();
            if (!again)
                findings.push_back(fmt::format("{0}, introduced on level {1}, is not met again within three levels", kind, reports[i].level));
        }
    // Blocks of ten from level 11: each within 0.05 of the one before or lower, at most one
    // breather (0.9 or more), the last block the hardest.
    std::vector<double> means;
    // Runs parallel to means and holds each block's first level number, which decides whether the
    // rules from level 11 on apply.
    std::vector<int> firsts;
    // The last block may be short: 25 reports give blocks of 10, 10 and 5. Dividing by end - start
    // keeps its mean right.
    for (size_t start = 0; start < reports.size(); start += 10) {
        double sum = 0;
        int breathers = 0;
        size_t end = std::min(reports.size(), start + 10);
        for (size_t i = start; i < end; ++i) {
            sum += rate(reports[i]);
            // The comparison adds 1 or 0.
            breathers += rate(reports[i]) >= 0.9;
        }
        means.push_back(sum / double(end - start));
        firsts.push_back(reports[start].level);
        if (reports[start].level > 10 && breathers > 1)
            findings.push_back(fmt::format("levels {0}-{1}: {2} breathers (0.9 or more), at most one", reports[start].level,
                                           reports[end - 1].level, breathers));
    }
    // Each block is measured against the one just before it, so levels 11-20 are held to the mean
    // of levels 1-10. After a mean of 0.70, 0.74 passes and 0.76 is reported.
    for (size_t b = 1; b < means.size(); ++b)
        if (firsts[b] > 10 && means[b] > means[b - 1] + 0.05)
            findings.push_back(fmt::format("levels {0}-: the block's mean {1:.2f} rises above the one before ({2:.2f})", firsts[b],
                                           means[b], means[b - 1]));
    // With two blocks the one before the last is levels 1-10, which this rule exempts, so it takes
    // a third to compare. The loop stops short of the last block and adds one finding for each
    // earlier block with a lower mean.
    if (means.size() > 2)
        for (size_t b = 1; b + 1 < means.size(); ++b)
            if (firsts[b] > 10 && means.back() > means[b])
                findings.push_back(fmt::format("the last block ({0:.2f}) is not the hardest: levels {1}- average {2:.2f}",
                                               means.back(), firsts[b], means[b]));
    return findings;
}

namespace {

}  // namespace

int RunLevelsSolve(const SolveCommand& command, std::ostream& out, std::ostream& err) {
    auto levels = LoadLevels("solve", command.sheet, err);
    if (!levels) return 2;
    // 0 passes as the request for every level. Other numbers must be in the sheet, because
    // SolveSheet would otherwise match nothing and the empty result would count as success.
    if (command.level != 0 && (command.level < 1 || size_t(command.level) > levels->size())) {
        err << fmt::format("levels solve: level {0} is not in the sheet (1 to {1})\n", command.level, levels->size());
        return 2;
    }
    auto reports = SolveSheet(command, *levels, command.level);
    bool all = true;
    Json list = Json::array();
    for (const auto& r : reports) {
        // The loop goes on after an unwinnable level, so each report is still printed and just the
        // exit code changes.
        all = all && r.winnable;
        // JSON reports are gathered and written as one document after the loop, while text lines
        // are written as they come.
        if (command.json) list.push_back(ReportJson(r));
        else out << ReportLine(r) << "\n";
    }
    if (command.json) out << Dump(Json{{"levels", std::move(list)}}) << "\n";
    return all ? 0 : 1;
}

int RunLevelsCurve(const SolveCommand& command, std::ostream& out, std::ostream& err) {
    auto levels = LoadLevels("curve", command.sheet, err);
    if (!levels) return 2;
    // The 0 asks for the whole sheet whatever command.level holds, since CurveFindings needs every
    // level in order.
    auto reports = SolveSheet(command, *levels, 0);
    out << "level  taps  sensible win  first taps losing (sensible)  introduces\n";
    for (const auto& r : reports)
        out << fmt::format("{0:>5}  {1:>4}  {2:>12.2f}{3}  {4:>10} of {5:<2} ({6} of {7})  {8}\n", r.level,
                           r.winnable ? std::to_string(r.Taps()) : std::string("-"), r.sensibleWinRate,
                           r.sensibleExact ? " " : "~", r.losingFirstTaps, r.firstTaps, r.sensibleLosingFirstTaps,
                           r.sensibleFirstTaps, fmt::join(r.introduces, ", "));
    out << "\nblock    mean   min   max  breathers\n";
    // Splits the reports the same way as CurveFindings, so the table shows the means its rules
    // judge. Change both together.
    for (size_t start = 0; start < reports.size(); start += 10) {
        const size_t end = std::min(reports.size(), start + 10);
        // Rates lie between 0 and 1, so starting lo at 1 and hi at 0 lets the first level of the
        // block set both.
        double sum = 0, lo = 1, hi = 0;
        int breathers = 0;
        for (size_t i = start; i < end; ++i) {
            const double v = reports[i].sensibleWinRate;
            sum += v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            breathers += v >= 0.9;
        }
        out << fmt::format("{0:>3}-{1:<3}  {2:.2f}  {3:.2f}  {4:.2f}  {5}\n", reports[start].level, reports[end - 1].level,
                           sum / double(end - start), lo, hi, breathers);
    }
    out << "(~ sampled: the level's tree is larger than the search keeps)\n";
    // Rule findings and codex findings go into one list, so either sort is enough for exit code 1.
    auto findings = CurveFindings(reports);
    // A codex card that explains a kind the player cannot see yet teaches nothing.
    for (auto& line : EnemyCodex::CardsOutOfSight(*levels)) findings.push_back(std::move(line));
    if (findings.empty()) {
        out << "\nthe curve holds\n";
        return 0;
    }
    out << "\nthe curve does not hold:\n";
    for (const auto& f : findings) out << "  " << f << "\n";
    return 1;
}

namespace {

// The kinds of a level other than plain swords: what makes it that level.
std::vector<std::string> SpecialKinds(const LevelData& level) {
    // Lists each kind once, in the order first met: the enemies tower by tower, then the bonuses
    // of the player's tower. Comparing by KindName merges types that share a name.
    std::vector<std::string> kinds;
    auto add = [&](EntityType t) {
        std::string k = solver::LevelSolver::KindName(t);
        if (k != "SWORD" && std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
    };
    for (const auto& tower : level.enemyTowerDatas)
        for (const auto& floor : tower.floorDatas)
            for (const auto& e : floor.enemyDatas) add(e.type);
    for (const auto& b : level.myTowerData.bonusData) add(b.bonusData.type);
    return kinds;
}

bool Captive(const std::vector<int>& captives, int level) {
    return std::find(captives.begin(), captives.end(), level) != captives.end();
}

}  // namespace

// Drafts levels in batches of eight, puts each through the tests below from the first to the last,
// and prints those that pass until count is reached or the attempts run out. Blocks are written as
// they are accepted, so a run that returns 1 may already have printed some.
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
    // A negative target is no error: it asks for the source level's own win rate, which is filled
    // in after the source is solved.
    if (command.target > 1.0) {
        err << "levels generate: --target is a win rate from 0 to 1\n";
        return 2;
    }
    const LevelData& model = (*levels)[size_t(command.from - 1)];
    solver::BattleModel::SetGeometry(command.geometry);
    solver::BattleModel::SetTimings(command.timings);
    // The same options serve the source, the drafts and the final proof, so the state limit
    // applies to all three.
    solver::SolveOptions options;
    options.threads = command.threads;
    options.captiveLevels = command.captiveLevels;
    options.stateLimit = 200000;
    // The source is solved first because its taps and win rate are what the drafts are measured
    // against.
    const solver::LevelReport source = solver::LevelSolver::Solve(model, command.from, options);
    const double target = command.target >= 0 ? command.target : source.sensibleWinRate;
    const std::vector<std::string> special = SpecialKinds(model);
    // Starts with the shape of each level in the sheet, so a draft must differ from those as well
    // as from the drafts accepted before it.
    std::set<std::string> shapes;
    for (const auto& l : *levels) shapes.insert(solver::LevelSolver::ShapeKey(l));
    solver::LevelShape shape = solver::LevelGenerator::ShapeOf(model);
    if (command.floors > 0) shape.floors = command.floors;
    {
        // required is passed to Planned with the shape, but a finished draft is still checked for
        // the source's special kinds further down.
        std::set<std::string> named;  // one look of each special kind
        for (const auto& t : shape.kinds)
            if (solver::LevelSolver::KindName(t) != "SWORD" && named.insert(solver::LevelSolver::KindName(t)).second)
                shape.required.push_back(t);
    }
    // One generator feeds all batches, so each batch continues the random sequence and does not
    // repeat the last one.
    std::mt19937_64 rng(command.seed);
    int made = 0;
    // Counts drafts under the first test they fail. It is printed when too few pass, to show which
    // test stood in the way.
    std::map<std::string, int> rejected;
    // For a sheet of 30 levels the first block becomes level 31 unless a number was given. It
    // moves on just when a block is printed, so the numbers have no gaps.
    int next = command.number > 0 ? command.number : int(levels->size()) + 1;
    // The budget is 400 drafts for each level wanted: a count of 3 allows 1200 drafts, or 150
    // batches.
    for (int attempt = 0; attempt < 400 * command.count && made < command.count; attempt += 8) {
        // A batch of drafts is proven at once, one core each.
        std::vector<LevelData> drafts;
        for (int k = 0; k < 8; ++k) drafts.push_back(solver::LevelGenerator::Planned(rng, shape));
        // Drafts have no level number yet and are solved as 0. The one that passes is solved again
        // under its real number, which is what captiveLevels refers to.
        std::vector<int> numbers(drafts.size(), 0);
        auto reports = solver::LevelSolver::Solve(drafts, numbers, options);
        // Once count is reached, the rest of the batch is left unused.
        for (size_t k = 0; k < drafts.size() && made < command.count; ++k) {
            const auto& r = reports[k];
            // As long as the source, lost by some orders, felt about as hard, not a ladder won on
            // the bottom floor, with the source's special kinds, and unlike every level so far.
            // Taller towers than the source's take more taps.
            const bool close = command.floors > 0 || std::abs(r.Taps() - source.Taps()) <= std::max(2, source.Taps() / 3);
            if (!r.winnable || !r.complete) {
                ++rejected["not proven winnable"];
                continue;
            }
            // For a source of 12 taps the margin is max(2, 4) = 4, so 8 to 16 taps are close
            // enough. For one of 3 taps the floor of 2 applies and 1 to 5 are.
            if (r.losingFirstTaps == 0 || r.losingOrderShare <= 0.0 || !close) {
                ++rejected["no losing first tap or too short or long"];
                continue;
            }
            // A target of 0.6 lets through 0.4 to 0.8. The rate tested is the one before tuning,
            // which can then narrow the gap.
            if (std::abs(r.sensibleWinRate - target) > 0.2) {
                ++rejected["sensible win rate off the target"];
                continue;
            }
            if (solver::LevelSolver::BottomShare(r) >= 0.9) {
                ++rejected["a ladder won on the bottom floor"];
                continue;
            }
            // The draft may hold more special kinds than the source, but none of the source's may
            // be missing.
            const auto kinds = SpecialKinds(drafts[k]);
            if (!std::all_of(special.begin(), special.end(),
                             [&](const std::string& kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }))
            {
                ++rejected["a special kind missing"];
                continue;
            }
            // insert tests and records in one step, so it stands after the other tests: a draft
            // turned down earlier does not use up its shape.
            if (!shapes.insert(solver::LevelSolver::ShapeKey(drafts[k])).second) {
                ++rejected["the shape of a level already made"];
                continue;
            }
            // Tune changes the level it is given, so it works on a copy.
            LevelData level = drafts[k];
            double rate = r.sensibleWinRate;
            // next is the number this block will carry, so it decides whether the level is tuned
            // as one with a captive. The rate returned replaces the draft's in the printed line.
            if (command.tune) rate = solver::LevelSolver::Tune(level, Captive(command.captiveLevels, next), target, 0.05, command.seed);
            // The first proof no longer covers this level, since tuning may have changed its
            // strengths and it now has a real number. A draft that fails here is not counted in
            // made and leaves next as it was.
            const solver::LevelReport proven = solver::LevelSolver::Solve(level, next, options);
            if (!proven.winnable) continue;
            out << fmt::format("# drafted from level {0}: won in {1} taps, {2} of {3} first taps lose, {4:.0f}% of orders lose, "
                               "a sensible player wins {5:.0f}%\n",
                               command.from, proven.Taps(), proven.losingFirstTaps, proven.firstTaps,
                               proven.losingOrderShare * 100.0, rate * 100.0);
            out << solver::LevelGenerator::SheetBlock(level, next++) << "\n";
            ++made;
        }
    }
    if (made < command.count) {
        err << fmt::format("levels generate: only {0} of {1} drafts were proven at that difficulty\n", made, command.count);
        for (const auto& [why, count] : rejected) err << fmt::format("  {0} drafts: {1}\n", count, why);
        return 1;
    }
    return 0;
}

int RunLevelsTune(const TuneCommand& command, std::ostream& out, std::ostream& err) {
    auto levels = LoadLevels("tune", command.sheet, err);
    if (!levels) return 2;
    if (command.level < 1 || size_t(command.level) > levels->size()) {
        err << fmt::format("levels tune: level {0} is not in the sheet (1 to {1})\n", command.level, levels->size());
        return 2;
    }
    // The field starts at -1, so a target that was not set is turned down here too.
    if (command.target < 0 || command.target > 1) {
        err << "levels tune: --target is a win rate from 0 to 1\n";
        return 2;
    }
    solver::BattleModel::SetGeometry(command.geometry);
    solver::BattleModel::SetTimings(command.timings);
    // A copy, because Tune alters the strengths in place and the loaded sheet should stay as read.
    LevelData level = (*levels)[size_t(command.level - 1)];
    const bool captive = Captive(command.captiveLevels, command.level);
    // Must be measured before Tune runs, or the line below would show the tuned rate twice.
    const double before = solver::LevelSolver::SensibleWinRate(level, captive, 300000, 2000, 1).value;
    const double after = solver::LevelSolver::Tune(level, captive, command.target, command.tolerance, 1);
    out << fmt::format("# level {0}: a sensible player won {1:.0f}%, now {2:.0f}% (aimed at {3:.0f}%)\n", command.level,
                       before * 100.0, after * 100.0, command.target * 100.0);
    out << solver::LevelGenerator::SheetBlock(level, command.level);
    // The block is printed either way, and the code tells whether it hit. With a target of 0.50
    // and a tolerance of 0.05, a rate of 0.54 gives 0 and 0.56 gives 1.
    return std::abs(after - command.target) <= command.tolerance ? 0 : 1;
}

// Declares the options and runs nothing. CLI11 writes parsed values straight into the bound
// fields, so command must outlive the parse, and a field whose option is absent keeps its default
// from the struct. No option covers geometry, timings or captiveLevels, so the caller has to fill
// them before running a command. The stored subcommand pointers let it tell which one was chosen.
void AddLevelsProofCommands(CLI::App& levels, LevelsProofCommands& command) {
    SolveCommand& solve = command.solveCommand;
    command.solve = levels.add_subcommand("solve", "Prove that each level can be won and measure how hard it is");
    command.solve->add_option("SHEET", solve.sheet, "The comma-separated level sheet")->required();
    command.solve->add_option("--level", solve.level, "Only this level (from 1)");
    command.solve->add_flag("--json", solve.json, "Print {\"levels\": [...]} with each level's report");
    command.solve->add_option("--threads", solve.threads, "Threads to use (default: every processor this process may run on)");
    // Curve offers neither --level nor --json, as it judges the whole sheet and prints a table.
    SolveCommand& curve = command.curveCommand;
    command.curve = levels.add_subcommand("curve", "Print each level's sensible win rate and what it introduces, by blocks of ten, and check the difficulty curve");
    command.curve->add_option("SHEET", curve.sheet, "The comma-separated level sheet")->required();
    command.curve->add_option("--threads", curve.threads, "Threads to use (default: every processor this process may run on)");
    GenerateCommand& generate = command.generateCommand;
    command.generate = levels.add_subcommand("generate", "Draft new levels that are proven winnable and not trivial");
    // Here the sheet is an optional flag, where the other three commands require it as a
    // positional argument.
    command.generate->add_option("--sheet", generate.sheet, "The sheet to draft from (default: the shipped one)");
    // Just the presence of the option is enforced here; RunLevelsGenerate checks its range of 1 to
    // 100.
    command.generate->add_option("--count", generate.count, "How many level blocks to write")->required();
    command.generate->add_option("--from", generate.from, "The level whose size, kinds and difficulty to aim at")->required();
    command.generate->add_option("--seed", generate.seed, "Seed of the drafts");
    command.generate->add_option("--threads", generate.threads, "Threads to use (default: every processor this process may run on)");
    command.generate->add_option("--target", generate.target, "The sensible player's win rate to aim at (default: the source level's)");
    command.generate->add_option("--floors", generate.floors, "Floors per tower, about (default: the source level's)");
    command.generate->add_flag("--tune", generate.tune, "Tune each draft's strengths to within 0.05 of the target");
    command.generate->add_option("--number", generate.number, "The level number of the first block (default: after the sheet's last)");
    TuneCommand& tune = command.tuneCommand;
    command.tune = levels.add_subcommand("tune", "Scale one level's strengths until a sensible player wins about as often as asked");
    command.tune->add_option("SHEET", tune.sheet, "The comma-separated level sheet")->required();
    command.tune->add_option("--level", tune.level, "The level to tune (from 1)")->required();
    command.tune->add_option("--target", tune.target, "The sensible player's win rate to aim at, 0 to 1")->required();
    command.tune->add_option("--tolerance", tune.tolerance, "How close is close enough (default 0.05)");
}
