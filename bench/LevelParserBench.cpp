// Parsing the level sheet happens at every main-menu load; a large sheet must stay cheap.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "level/EditUtils.h"

namespace {

// 1,000 levels of about 15 lines each: two enemy towers, items, slashes and brackets.
std::string SyntheticSheet(int levels) {
    std::string text;
    for (int level = 1; level <= levels; ++level) {
        text += "Level" + std::to_string(level) + ",,,,,,,,\n";
        text += "Player,Power,Tower 1,Power,Tower 2,Power,End,,\n";
        text += ",,,,,,,,\n";
        for (int row = 0; row < 10; ++row) {
            // Strengths differ by level and row: level 3, row 2 gives 3 + 14 = 17.
            const int s = level + row * 7;
            std::string player = row == 9 ? "MC," + std::to_string(10 + level) : row == 8 ? "BONUS_ARMOR_1,5" : ",";
            // Every third row has two occupants with matching slashed strengths and a bracketed
            // part; level 3, row 0 ends in 3/6.
            std::string t1 = row % 3 == 0 ? "SWORD_1/GOBLIN_1[SWORD_2+40]," + std::to_string(s) + "/" +
                                                std::to_string(s + 3)
                                          : "BONE_ARCHER_2," + std::to_string(s);
            // Rows 1, 5 and 9 leave the second tower empty; the others use a quoted name and
            // spaces around the number, so the parser meets those forms too.
            std::string t2 = row % 4 == 1 ? ",," : "\"PET_DRAGON_1\", " + std::to_string(s * 2) + " ";
            text += player + "," + t1 + "," + t2 + ",,\n";
        }
        text += "End,,,,,,,,\n";
    }
    return text;
}

void BM_CreateLevelDatas(benchmark::State& state) {
    const std::string sheet = SyntheticSheet(static_cast<int>(state.range(0)));
    size_t levels = 0;
    // The sheet is built once, outside the timing. The parsed result lives inside the loop body,
    // so freeing it is part of the measured time.
    for (auto _ : state) {
        auto parsed = EditUtils::CreateLevelDatas(sheet);
        if (!parsed) {
            state.SkipWithError("synthetic sheet failed to parse");
            return;
        }
        levels = parsed->size();
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["levels"] = static_cast<double>(levels);
    // Each level takes three heading lines, ten rows and an End line, so 1000 levels give 14000.
    state.counters["lines"] = static_cast<double>(std::count(sheet.begin(), sheet.end(), '\n'));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sheet.size()));
}
BENCHMARK(BM_CreateLevelDatas)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
