/*
 * Level turns rows into sheet text, and a test passes that text to Simulate or SimulateWith, which
 * write it to a temporary CSV, run RunSimulate on it in this process and parse what it printed.
 * Strengths and Count then pull figures out of the JSON. The paths written are kept in `files`,
 * which makes the next file name differ and tells TearDown what to delete. A nonzero exit code
 * fails the test with the error text but does not stop it, so the parse still runs on whatever was
 * printed.
 */
#pragma once
// Runs `simulate` on a sheet written for the test and returns its JSON.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "tools/SimulateTool.h"

// One level block; rows are top floor first, the hero's row last.
inline std::string Level(int number, int width, const std::vector<std::string>& rows) {
    // With width 4, level 1 opens with `Level1,,,,`, then `c0,c1,c2,c3,End`, then four commas:
    // five cells a line. The rows are copied as given, with no padding.
    std::string empty(size_t(width), ',');
    std::string s = "Level" + std::to_string(number) + empty + "\n";
    for (int i = 0; i < width; ++i) s += "c" + std::to_string(i) + ",";
    s += "End\n" + empty + "\n";
    for (auto& r : rows) s += r + "\n";
    s += "End" + empty + "\n";
    return s;
}

class SimTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::Engine::Get().Reset();
        engine::PreferenceStore::Get().CloseToMemory();
        for (auto& f : files) std::filesystem::remove(f);
    }
    nlohmann::json Simulate(const std::string& sheet, int level, const std::string& taps, const std::string& dataDir = "") {
        return SimulateWith(sheet, level, taps, nullptr, dataDir);
    }
    // The same with a hook after each token (see SimulateOptions::afterToken).
    nlohmann::json SimulateWith(const std::string& sheet, int level, const std::string& taps,
                                std::function<void(size_t)> afterToken, const std::string& dataDir = "") {
        namespace fs = std::filesystem;
        fs::path file = fs::temp_directory_path() /
                        ("ss-sim-" + std::to_string(::getpid()) + "-" + std::to_string(files.size()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv");
        // The unnamed stream is destroyed at the end of this statement, so the sheet is flushed
        // and closed before RunSimulate opens it.
        std::ofstream(file) << sheet;
        files.push_back(file);
        SimulateOptions o;
        o.sheet = file.string();
        o.level = level;
        o.taps = taps;
        o.dataDir = dataDir;
        o.seed = 7;
        o.afterToken = std::move(afterToken);
        std::ostringstream out, err;
        int code = RunSimulate(o, out, err);
        EXPECT_EQ(code, 0) << err.str();
        return nlohmann::json::parse(out.str());
    }
    static std::vector<int> Strengths(const nlohmann::json& tower) {
        std::vector<int> s;
        for (auto& f : tower["floors"])
            for (auto& o : f["occupants"]) s.push_back(o["strength"].get<int>());
        return s;
    }
    static int Count(const nlohmann::json& r, const std::string& name) {
        int n = 0;
        for (auto& e : r["events"]) n += e["name"] == name;
        return n;
    }
    std::vector<std::filesystem::path> files;
};
