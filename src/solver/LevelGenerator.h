#pragma once
// Random levels in the shape of the shipped ones, and the sheet text of a level.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "level/LevelData.h"

namespace solver {

struct LevelShape {
    int towers = 1;
    int floors = 4;      // per tower, about
    int heroStrength = 100;
    int items = 1;       // on the hero's tower
    std::vector<EntityType> kinds;  // drawn for the occupants; empty: every kind
    double growth = 1.6;  // how much stronger each floor up is, about
};

class LevelGenerator {
public:
    static LevelData Random(std::mt19937_64& rng, const LevelShape& shape);
    // The shape of an existing level: its size and the kinds it uses.
    static LevelShape ShapeOf(const LevelData& level);
    // One block of the design sheet ("Level<number>" to "End").
    static std::string SheetBlock(const LevelData& level, int number);
};

}  // namespace solver
