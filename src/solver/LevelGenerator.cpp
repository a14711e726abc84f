/*
 * Drafts puzzle levels from a random generator, measures the shape of existing ones and prints a
 * level as comma-separated sheet text. Random settles kinds, items and sizes; Planned starts from
 * its result and replaces the strengths while following one possible order of play with a running
 * hero strength. Floors are stored top first, while strengths and sheet rows are worked out from
 * the bottom, so indices are turned round in several places. The draws come from the caller's
 * generator, so adding, dropping or reordering one changes what a given seed yields.
 */
#include "solver/LevelGenerator.h"

#include <algorithm>
#include <cmath>

namespace solver {

namespace {

bool IsItem(EntityType t) { return FactionAtCreation(t) != Faction::ENEMY; }

// Built once, on first use. GOBLIN_1 goes last whatever its place in the enumeration, and index 0
// is left out. Random picks by position, so the order is part of what a seed yields.
const std::vector<EntityType>& EnemyKinds() {
    static const std::vector<EntityType> kinds = [] {
        std::vector<EntityType> k;
        for (size_t i = 1; i < kEntityTypeCount; ++i) {
            auto t = EntityType(int(i));
            if (!IsItem(t) && t != EntityType::GOBLIN_1) k.push_back(t);
        }
        k.push_back(EntityType::GOBLIN_1);
        return k;
    }();
    return kinds;
}

// Extra data follows the type in brackets, as in GOBLIN_1[SWORD_2+80].
std::string Cell(const EntityData& e) {
    std::string s(ToString(e.type));
    if (!e.extendData.empty()) s += "[" + e.extendData + "]";
    return s;
}

}  // namespace

LevelData LevelGenerator::Random(std::mt19937_64& rng, const LevelShape& shape) {
    // Gives 0 to n - 1. A count below 1 is read as 1, which keeps the modulo from dividing by
    // zero.
    auto pick = [&](int n) { return int(rng() % uint64_t(std::max(1, n))); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    std::vector<EntityType> enemies, items;
    for (EntityType t : shape.kinds.empty() ? EnemyKinds() : shape.kinds) (IsItem(t) ? items : enemies).push_back(t);
    // The draws below index into both lists, so neither may stay empty. The default kinds hold no
    // items, so with them the fallback pair is used.
    if (enemies.empty()) enemies.push_back(EntityType::SWORD_1);
    if (items.empty()) items = {EntityType::BONUS_SWORD_3, EntityType::BONUS_ARMOR_1};

    LevelData level;
    MyTowerData& my = level.myTowerData;
    my.strength = std::max(1, shape.heroStrength);
    my.startIndex = 0;
    int itemCount = std::max(0, shape.items);
    my.HasBonus = itemCount > 0;
    for (int i = 0; i < itemCount; ++i) {
        EntityType t = items[size_t(pick(int(items.size())))];
        // chance counts as 0 or 1 here, so an item gets about 0.3 or 0.8 of the hero's strength:
        // 30 or 80 for a hero of 100.
        int s = std::max(1, int(my.strength * (0.3 + 0.5 * chance(0.5))));
        if (FactionAtCreation(t) == Faction::PET) s = 1;
        my.bonusData.push_back({i + 1, EntityData(t, s)});
    }
    // One floor for the hero below the items, and at least two in all: no items give 2, three give
    // 4.
    my.floorCount = std::max(2, itemCount + 1 >= 3 ? itemCount + 1 : 2);

    // Not reset between towers, so a later tower goes on from where the last one ended. With a
    // growth of 1.6, each floor multiplies it by 1.28 to 1.92.
    double base = my.strength * 0.6;
    for (int t = 0; t < std::max(1, shape.towers); ++t) {
        EnemyTowerData tower;
        int floors = std::max(1, shape.floors + pick(3) - 1);
        std::vector<FloorData> bottomUp;
        for (int f = 0; f < floors; ++f) {
            FloorData floor;
            int occupants = chance(0.25) ? 2 : 1;
            for (int k = 0; k < occupants; ++k) {
                // Nearly half the occupants are one of the two kinds after index 0, even when
                // shape.kinds does not list them.
                EntityType type = chance(0.45) ? EntityType(int(1 + pick(2))) : enemies[size_t(pick(int(enemies.size())))];
                int s = std::max(1, int(base * (0.5 + std::uniform_real_distribution<double>(0, 1)(rng))));
                EntityData e(type, s);
                if (type == EntityType::GOBLIN_1) {
                    EntityType heir = chance(0.3) ? EntityType::BONUS_SWORD_3 : EntityType::SWORD_2;
                    e.extendData = std::string(ToString(heir)) + "+" + std::to_string(std::max(1, s * 2));
                }
                floor.enemyDatas.push_back(e);
            }
            bottomUp.push_back(floor);
            base *= shape.growth * (0.8 + 0.4 * std::uniform_real_distribution<double>(0, 1)(rng));
        }
        // Built bottom first because base grows upwards, stored top first.
        tower.floorDatas.assign(bottomUp.rbegin(), bottomUp.rend());
        level.enemyTowerDatas.push_back(tower);
    }
    // Each required kind stands somewhere: an item on the hero's tower, a foe in place of a
    // random occupant (keeping its strength) that is not itself a required kind.
    auto holds = [&](EntityType t) {
        for (const auto& b : my.bonusData)
            if (b.bonusData.type == t) return true;
        for (const auto& tower : level.enemyTowerDatas)
            for (const auto& f : tower.floorDatas)
                for (const auto& e : f.enemyDatas)
                    if (e.type == t) return true;
        return false;
    };
    auto required = [&](EntityType t) { return std::find(shape.required.begin(), shape.required.end(), t) != shape.required.end(); };
    for (EntityType t : shape.required) {
        // Kinds placed earlier in this loop count too, so a kind listed twice is placed at most
        // once.
        if (holds(t)) continue;
        if (IsItem(t)) {
            int s = FactionAtCreation(t) == Faction::PET ? 1 : std::max(1, int(my.strength * 0.5));
            my.HasBonus = true;
            my.bonusData.push_back({int(my.bonusData.size()) + 1, EntityData(t, s)});
            my.floorCount = std::max(my.floorCount, int(my.bonusData.size()) + 1);
            continue;
        }
        // These pointers stay valid because no tower or floor is resized before one of them is
        // used. The list is gathered afresh for each kind, as the last replacement is now a
        // required kind itself.
        std::vector<EntityData*> free;
        for (auto& tower : level.enemyTowerDatas)
            for (auto& f : tower.floorDatas)
                for (auto& e : f.enemyDatas)
                    if (!required(e.type)) free.push_back(&e);
        if (free.empty()) continue;
        EntityData& e = *free[size_t(pick(int(free.size())))];
        e.type = t;
        // Extra data written for the former kind must not stay with the new one.
        e.extendData.clear();
        if (t == EntityType::GOBLIN_1) e.extendData = "SWORD_2+" + std::to_string(std::max(1, e.strength * 2));
    }
    return level;
}

int LevelGenerator::Tidy(double strength) {
    if (strength < 100) return std::max(1, int(std::lround(strength)));
    // One place below the leading digit: 234 gives a unit of 10 and becomes 230, while 996 rounds
    // up to 1000.
    double unit = std::pow(10.0, std::floor(std::log10(strength)) - 1);
    return int(std::lround(strength / unit) * unit);
}

// Each strength is a fraction of what the hero would have at that point of the plan, and is then
// added to it. A hero of 100 who takes an item at 0.5 stands at 150; an occupant at 0.6 then gets
// 90, and the next is measured against 240.
LevelData LevelGenerator::Planned(std::mt19937_64& rng, const LevelShape& shape) {
    LevelData level = Random(rng, shape);  // the kinds, items and sizes; strengths are replaced
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    double hero = level.myTowerData.strength;
    for (auto& b : level.myTowerData.bonusData) {
        const Faction f = FactionAtCreation(b.bonusData.type);
        // A pet keeps the strength of 1 that Random gave it.
        if (f == Faction::PET) continue;
        if (f == Faction::SPELL) {
            b.bonusData.strength = Tidy(hero * uniform(0.2, 0.5));
            continue;
        }
        b.bonusData.strength = Tidy(hero * uniform(0.3, 0.8));
        // Armor does not raise the running strength, and neither do the spells above.
        if (ToString(b.bonusData.type).find("ARMOR") == std::string_view::npos) hero += b.bonusData.strength;
    }
    for (auto& tower : level.enemyTowerDatas) {
        const int floors = int(tower.floorDatas.size());
        std::vector<int> order;  // bottom-first indices, in the order the plan takes them
        // With six floors, 0 to 3 are shuffled, then 4 and 5 follow in order.
        const int open = std::min(floors, 4);
        for (int f = 0; f < open; ++f) order.push_back(f);
        std::shuffle(order.begin(), order.end(), rng);
        for (int f = open; f < floors; ++f) order.push_back(f);
        for (int f : order) {
            FloorData& floor = tower.floorDatas[size_t(floors - 1 - f)];
            for (auto& e : floor.enemyDatas) {
                const std::string_view name = ToString(e.type);
                // A bomber takes from the hero instead of adding. At 100, a draw of 0.1 gives it
                // 10 and leaves 90, so the share is kept small.
                if (name.find("BOMBER") != std::string_view::npos) {
                    e.strength = Tidy(hero * uniform(0.05, 0.2));
                    hero -= e.strength;
                    continue;
                }
                e.strength = Tidy(hero * uniform(0.35, 0.9));
                hero += e.strength;
                // Replaces the text from Random, whose number followed the old strength. hero
                // already includes this occupant: at 200, the new number lies between 60 and 140.
                if (e.type == EntityType::GOBLIN_1) e.extendData = "SWORD_2+" + std::to_string(Tidy(hero * uniform(0.3, 0.7)));
            }
        }
    }
    return level;
}

LevelShape LevelGenerator::ShapeOf(const LevelData& level) {
    LevelShape shape;
    shape.towers = std::max(1, int(level.enemyTowerDatas.size()));
    int floors = 0;
    for (const auto& t : level.enemyTowerDatas) floors += int(t.floorDatas.size());
    // A whole-number average: 11 floors over 3 towers give 3. Counting at least one tower keeps
    // this from dividing by zero.
    shape.floors = std::max(1, floors / shape.towers);
    shape.heroStrength = level.myTowerData.strength;
    shape.items = level.myTowerData.HasBonus ? int(level.myTowerData.bonusData.size()) : 0;
    for (const auto& t : level.enemyTowerDatas)
        for (const auto& f : t.floorDatas)
            for (const auto& e : f.enemyDatas)
                if (std::find(shape.kinds.begin(), shape.kinds.end(), e.type) == shape.kinds.end()) shape.kinds.push_back(e.type);
    for (const auto& item : level.myTowerData.bonusData)
        if (std::find(shape.kinds.begin(), shape.kinds.end(), item.bonusData.type) == shape.kinds.end())
            shape.kinds.push_back(item.bonusData.type);
    return shape;
}

std::string LevelGenerator::SheetBlock(const LevelData& level, int number) {
    const size_t towers = level.enemyTowerDatas.size();
    const size_t width = 2 + 2 * towers;
    // The hero's column, bottom first: the hero, then its items.
    std::vector<std::pair<std::string, std::string>> mine;
    mine.push_back({"MC", std::to_string(level.myTowerData.strength)});
    std::vector<const MyTowerBonusData*> items;
    for (const auto& b : level.myTowerData.bonusData) items.push_back(&b);
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->floorIndex < b->floorIndex; });
    for (auto* b : items) mine.push_back({std::string(ToString(b->bonusData.type)), std::to_string(b->bonusData.strength)});
    size_t rows = mine.size();
    for (const auto& t : level.enemyTowerDatas) rows = std::max(rows, t.floorDatas.size());

    // Pads each row to the full width and ends it with one more comma: with one tower the width is
    // 4, and "Level3" becomes "Level3,,,,".
    auto line = [&](const std::vector<std::string>& cells) {
        std::string s;
        for (size_t i = 0; i < width; ++i) {
            if (i) s += ",";
            if (i < cells.size()) s += cells[i];
        }
        return s + ",\n";
    };
    std::string out = line({"Level" + std::to_string(number)});
    {
        std::string s(width, ',');
        out += s + "End\n";
    }
    std::vector<std::string> titles = {"Hero", "Power"};
    for (size_t t = 0; t < towers; ++t) {
        titles.push_back("Tower" + std::to_string(t + 1));
        titles.push_back("Power");
    }
    out += line(titles);
    // Rows run from the top down while the columns stand on a common bottom row. With five rows, a
    // tower of three floors leaves the first two blank and shows its top floor in the third.
    for (size_t r = 0; r < rows; ++r) {
        const size_t fromBottom = rows - 1 - r;
        std::vector<std::string> cells(width);
        if (fromBottom < mine.size()) {
            cells[0] = mine[fromBottom].first;
            cells[1] = mine[fromBottom].second;
        }
        for (size_t t = 0; t < towers; ++t) {
            const auto& floors = level.enemyTowerDatas[t].floorDatas;  // top first
            if (fromBottom >= floors.size()) continue;
            const FloorData& floor = floors[floors.size() - 1 - fromBottom];
            std::string who, power;
            for (const auto& e : floor.enemyDatas) {
                if (!who.empty()) {
                    who += "/";
                    power += "/";
                }
                who += Cell(e);
                power += std::to_string(e.strength);
            }
            cells[2 + 2 * t] = who;
            cells[3 + 2 * t] = power;
        }
        out += line(cells);
    }
    out += line({"End"});
    return out;
}

}  // namespace solver
