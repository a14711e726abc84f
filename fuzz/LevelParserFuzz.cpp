// libFuzzer target: the level-sheet parser and the levels tool must never crash or hang, and
// whatever they accept must be a level that level setup can build, within the size limits. The
// sheet is parsed a second time under small limits, which a 1 KB input can reach.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "level/EditUtils.h"
#include "tools/LevelsTool.h"

namespace {

void RequireWithin(const std::vector<LevelData>& levels, const EditUtils::Limits& limits) {
    for (const auto& level : levels) {
        Require(level.enemyTowerDatas.size() <= limits.towers);
        Require(size_t(level.myTowerData.floorCount) <= std::max<size_t>(limits.floors, 2));
        for (const auto& tower : level.enemyTowerDatas) {
            Require(tower.floorDatas.size() <= limits.floors);
            for (const auto& floor : tower.floorDatas) Require(floor.enemyDatas.size() <= limits.occupants);
        }
    }
}

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CollectedParseLog log;
    std::string error;
    auto levels = EditUtils::CreateLevelDatas(text, &log, &error);
    if (!levels) {
        Require(!error.empty());
    } else {
        Require(!levels->empty());
        for (const auto& level : *levels) {
            const MyTowerData& my = level.myTowerData;
            Require(my.floorCount >= 2);
            Require(my.startIndex >= 0 && my.startIndex < my.floorCount);
            Require(my.HasBonus == !my.bonusData.empty());
            for (const auto& item : my.bonusData) {
                Require(item.floorIndex >= 0 && item.floorIndex < my.floorCount);
                Require(FactionAtCreation(item.bonusData.type) != Faction::ENEMY);
            }
            for (const auto& tower : level.enemyTowerDatas)
                for (const auto& floor : tower.floorDatas)
                    for (const auto& entity : floor.enemyDatas) Require(entity.type != EntityType::NONE);
        }
        RequireWithin(*levels, EditUtils::Limits{});
    }
    const EditUtils::Limits small{3, 4, 3};
    std::string smallError;
    auto bounded = EditUtils::CreateLevelDatas(text, nullptr, &smallError, small);
    if (bounded) RequireWithin(*bounded, small);
    else Require(!smallError.empty());
    if (!levels) Require(!bounded);  // a tighter limit never accepts more

    // The tool prints whatever the parser saw, broken text included, and parses again: its exit
    // code must agree. Each report costs as much as the parse, so an input takes one of them,
    // chosen by its length: the fuzzer keeps inputs that reach new code in either.
    const bool json = size % 2 == 1;
    NullBuffer sink;
    std::ostream out(&sink);
    Require(CheckLevelSheet(text, json, out, out) == (levels ? 0 : 1));
    return 0;
}
