#pragma once
// Receives the level-sheet parser's error lines. Design mode passes a sink that shows them on
// the on-screen log; outside design mode the game passes none and the lines are not shown.

#include <string>
#include <vector>

class LevelParseLog {
public:
    virtual ~LevelParseLog() = default;
    virtual void ShowLog(const std::string& line) = 0;
};

// Keeps every line (tools and tests).
class CollectedParseLog : public LevelParseLog {
public:
    void ShowLog(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};
