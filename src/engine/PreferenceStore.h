#pragma once
// Integers and strings under string keys, kept across runs in one JSON file.
//
// Every write reaches the disk atomically: the whole store goes to a temporary file that is
// flushed and renamed over the old one, so a crash at any moment leaves the old or the new
// file, never a broken one. A file that does not parse is moved aside with a time-stamped
// name, a warning is logged and the store starts empty. Only a missing file is a first run: a
// file that exists but cannot be read is left untouched, an error is logged, and the store runs
// from defaults without writing anything (WritesBlocked) until a Reload reads it; so does a
// pipe or device in its place and a file above kMaxFileBytes. Bytes that are not UTF-8 cost
// only the keys they sit in: the rest is kept, the dropped keys are named and the file as it
// was is moved aside. Saves are written by a worker thread (the frame pays for the snapshot's
// text only; a build without threads writes them at once); Flush waits for them, and every Open, Reload, CloseToMemory and the end of the
// process flushes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <variant>

namespace engine {

class FileWriterThread;

class PreferenceStore {
public:
    static PreferenceStore& Get();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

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
    // Returns once every save made so far is on disk (or has failed, with its error logged).
    void Flush();

    static constexpr const char* kFileName = "prefs.json";
    // A store of the game's few dozen keys takes a few kilobytes; no real one comes near this.
    static constexpr size_t kMaxFileBytes = 1u << 20;

    using Value = std::variant<int, std::string>;
    using Values = std::map<std::string, Value>;
    // Pure: a file's text → its values, or nullopt when the text is no JSON object. Keys of
    // other types are dropped and integers beyond 32 bits clamped, each with a line in
    // `warnings` (when given). A key or string value holding bytes that are not UTF-8 is
    // dropped and named in `dropped` (when given); the other keys are read as usual.
    static std::optional<Values> Parse(std::string_view text, std::vector<std::string>* warnings = nullptr,
                                       std::vector<std::string>* dropped = nullptr);
    // Pure: the values as the file's text (invalid UTF-8 written as U+FFFD).
    static std::string Serialize(const Values& values);

private:
    PreferenceStore();
    void Load();
    void Save();

    std::unique_ptr<FileWriterThread> writer_;
    int writerPid_ = 0;
    std::string inlineError_;  // the last failed write when saving without a writer thread

    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool writesBlocked_ = false;
};


}  // namespace engine
