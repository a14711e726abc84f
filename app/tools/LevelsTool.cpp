/*
 * Turns a level sheet into a report for designers, either one summary line per level or a single
 * JSON document. The sheet is read into memory, parsed by EditUtils with a log that collects the
 * parser's lines, and then formatted level by level. Reading and parsing fail in the same way: a
 * message in the chosen format and exit code 1. No state is kept between calls.
 */
#include "tools/LevelsTool.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "level/EditUtils.h"
#include "level/SheetFile.h"

namespace {

using Json = nlohmann::ordered_json;

// Sheets may hold any bytes; broken UTF-8 in a cell must not stop the report.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json EntityJson(const EntityData& entity) {
    return Json{{"type", ToString(entity.type)}, {"strength", entity.strength}, {"extendData", entity.extendData}};
}

// Floors and occupants keep the order of the parsed data, and a floor without occupants still
// yields an empty array, so positions in the JSON match the indexes in LevelData. The ordered JSON
// type writes the keys in the order given here.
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

// `strongest` points into `level`, so nothing is copied while searching. The comparison is strict,
// so the first of several equals is kept: with strengths 5, 9, 9 the first 9 is named. A level
// without occupants prints "none".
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
    // In JSON mode everything goes to `out`, failures and log lines included, so a reader of that
    // one stream gets a complete document either way. In text mode the log and errors go to `err`,
    // which leaves `out` with level lines only.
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

int RunLevelsCheck(const std::string& sheet, bool json, std::ostream& out, std::ostream& err) {
    std::string content;
    std::string error;
    if (!SheetFile::Read(sheet, content, error)) {
        // The same keys as for a sheet that does not parse, with an empty log because the parser
        // never ran.
        if (json)
            out << Dump(Json{{"error", error}, {"log", Json::array()}}) << "\n";
        else
            err << "error: " << error << "\n";
        return 1;
    }
    return CheckLevelSheet(content, json, out, err);
}
