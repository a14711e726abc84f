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
    std::vector<EntityType> required;  // kinds every draft holds at least once
};

class LevelGenerator {
public:
    static LevelData Random(std::mt19937_64& rng, const LevelShape& shape);
    // A level drafted around a planned winning order: the floors are taken in a random order
    // (the nearer tower first, locked floors after the ones below them) and each occupant is
    // given a strength the hero has outgrown by then, so the draft starts out winnable and is no
    // ladder. Kinds with their own rules can still spoil the plan: prove the draft.
    static LevelData Planned(std::mt19937_64& rng, const LevelShape& shape);
    // The shape of an existing level: its size and the kinds it uses.
    static LevelShape ShapeOf(const LevelData& level);
    // A strength as a designer writes it: two significant figures (1565 -> 1600, 47 -> 47).
    static int Tidy(double strength);
    // One block of the design sheet ("Level<number>" to "End").
    static std::string SheetBlock(const LevelData& level, int number);
};

}  // namespace solver
