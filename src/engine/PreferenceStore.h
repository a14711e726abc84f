#pragma once
// Integers and strings under string keys, kept across runs in one JSON file.
//
// Every write reaches the disk atomically: the whole store goes to a temporary file that is
// flushed and renamed over the old one, so a crash at any moment leaves the old or the new
// file, never a broken one. A file that does not parse is moved aside with a time-stamped
// name, a warning is logged and the store starts empty. Only a missing file is a first run: a
// file that exists but cannot be read is left untouched, an error is logged, and the store runs
// from defaults without writing anything (WritesBlocked) until a Reload reads it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <variant>

namespace engine {

class PreferenceStore {
public:
    static PreferenceStore& Get();

    // Opens (or creates) the store in dir; without a call the store lives in memory only.
    void Open(const std::filesystem::path& dir);
    void CloseToMemory();
    const std::filesystem::path& FilePath() const { return file_; }

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    size_t Size() const { return values_.size(); }

    // True when the file exists but could not be read: nothing is written to it.
    bool WritesBlocked() const { return writesBlocked_; }

    // Re-reads the file (another holder may have written it).
    void Reload();

    static constexpr const char* kFileName = "prefs.json";

    using Value = std::variant<int, std::string>;
    using Values = std::map<std::string, Value>;
    // Pure: a file's text → its values, or nullopt when the text is no JSON object. Keys of
    // other types are dropped and integers beyond 32 bits clamped, each with a line in
    // `warnings` (when given).
    static std::optional<Values> Parse(std::string_view text, std::vector<std::string>* warnings = nullptr);
    // Pure: the values as the file's text (invalid UTF-8 written as U+FFFD).
    static std::string Serialize(const Values& values);

private:
    void Load();
    void Save();

    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool writesBlocked_ = false;
};

// Where settings and saves live: --data-dir, else $SPIRESIEGE_DATA_DIR, else
// $XDG_DATA_HOME/spire-siege, else ~/.local/share/spire-siege.
std::filesystem::path DefaultDataDir();

}  // namespace engine
