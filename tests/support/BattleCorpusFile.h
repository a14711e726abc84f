#pragma once
// The recorded battle corpus (tests/data/corpus/): the sheets it was recorded on and simulate's
// report for each recorded tap order.

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace corpus {

using nlohmann::json;
namespace fs = std::filesystem;

inline const fs::path kCorpusDir = fs::path(SS_TEST_DATA_DIR) / "corpus";

struct Case {
    std::string sheet;  // "campaign" or "random": tests/data/corpus/<sheet>.csv
    int level = 1;
    std::string taps;
    json result;  // simulate's report when recorded
};

inline std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The corpus is one JSON object per line, gzip-compressed: a report repeats the same keys
// thousands of times.
inline std::vector<Case> ReadCorpus(std::string& error) {
    std::vector<Case> cases;
    const fs::path path = kCorpusDir / "reports.jsonl.gz";
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot open " + path.string();
        return cases;
    }
    std::string text;
    char buffer[1 << 16];
    int n = 0;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    const bool failed = n < 0;
    gzclose(in);
    if (failed) {
        error = "cannot read " + path.string();
        return cases;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            error = "a line of " + path.string() + " does not parse";
            return {};
        }
        cases.push_back({j.at("sheet").get<std::string>(), j.at("level").get<int>(), j.at("taps").get<std::string>(), j.at("result")});
    }
    return cases;
}

}  // namespace corpus
