#pragma once
// Builds level-sheet text the way a spreadsheet exports it: every line has a cell for every
// column, so each line is long enough to count.

#include <string>
#include <vector>

namespace sheet {

using Row = std::vector<std::string>;  // {player, strength, occupant 0, strength 0, ...}

inline std::string Line(const Row& cells, size_t width) {
    std::string line;
    for (size_t c = 0; c <= width; ++c) {
        if (c) line += ',';
        if (c < cells.size()) line += cells[c];
    }
    return line;
}

// One block: "Level" line, width line with "End" in column `width`, a title line, the floor
// rows top floor first, and the "End" line.
inline std::string Block(int number, size_t width, const std::vector<Row>& floorsTopFirst,
                         const std::string& eol = "\n") {
    Row widthLine(width + 1, "x");
    widthLine[width] = "End";
    std::string text = Line({"Level" + std::to_string(number)}, width) + eol;
    text += Line(widthLine, width) + eol;
    text += Line({"Player", "Power", "Enemy", "Power"}, width) + eol;
    for (const Row& row : floorsTopFirst) text += Line(row, width) + eol;
    text += Line({"End"}, width) + eol;
    return text;
}

}  // namespace sheet
