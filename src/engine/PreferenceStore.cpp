#include "engine/PreferenceStore.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/FileWriterThread.h"
#include "engine/Log.h"
#include "engine/Threads.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Integers are 32-bit: a bigger stored number reads as the nearest one that fits, with a
// warning, instead of wrapping (4294967302 must not read as 6).
int ClampedInt(const std::string& key, const nlohmann::json& value, std::vector<std::string>* warnings) {
    constexpr int64_t lo = std::numeric_limits<int>::min();
    constexpr int64_t hi = std::numeric_limits<int>::max();
    int64_t wide = 0;
    bool outside = false;
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        outside = u > uint64_t(hi);
        wide = outside ? hi : int64_t(u);
    } else {
        wide = value.get<int64_t>();
        outside = wide < lo || wide > hi;
        wide = std::clamp(wide, lo, hi);
    }
    if (outside && warnings)
        warnings->push_back(fmt::format("Preferences key '{}' holds {}, beyond a 32-bit integer; read as {}", key,
                                        value.dump(), wide));
    return int(wide);
}


// Length of the well-formed UTF-8 sequence at text[i], or 0 when the byte there starts none.
size_t Utf8SequenceAt(std::string_view text, size_t i) {
    const auto b = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const unsigned c = b(0);
    if (c < 0x80) return 1;
    auto cont = [&](size_t k) { return (b(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return b(1) >= lo && b(1) <= hi && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return b(1) >= lo && b(1) <= hi && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// Each byte that is not UTF-8 becomes `mark`, a character the text does not hold, so the
// document parses and the keys that held such bytes can be told apart. False: none found.
bool MarkInvalidUtf8(std::string_view text, std::string& out, std::string& mark) {
    size_t i = 0;
    while (i < text.size()) {
        size_t n = Utf8SequenceAt(text, i);
        if (n == 0) break;
        i += n;
    }
    if (i == text.size()) return false;
    // Noncharacters U+FDD0..U+FDEF: never written by the store; take one the text lacks.
    mark.clear();
    for (unsigned cp = 0xFDD0; cp <= 0xFDEF && mark.empty(); ++cp) {
        std::string m{char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
        if (text.find(m) == std::string_view::npos) mark = m;
    }
    if (mark.empty()) return false;
    out.assign(text.substr(0, i));
    while (i < text.size()) {
        size_t n = Utf8SequenceAt(text, i);
        if (n == 0) {
            out += mark;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return true;
}
}  // namespace

std::optional<PreferenceStore::Values> PreferenceStore::Parse(std::string_view text, std::vector<std::string>* warnings,
                                                              std::vector<std::string>* dropped) {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    std::string marked, mark;
    if (doc.is_discarded() && MarkInvalidUtf8(text, marked, mark))
        doc = nlohmann::json::parse(marked.begin(), marked.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    Values values;
    for (auto& [key, value] : doc.items()) {
        if (!mark.empty() && (key.find(mark) != std::string::npos || value.dump().find(mark) != std::string::npos)) {
            if (dropped) {
                std::string shown = key;
                for (size_t at; (at = shown.find(mark)) != std::string::npos;) shown.replace(at, mark.size(), "?");
                dropped->push_back(shown);
            }
            continue;
        }
        if (value.is_number_integer()) values[key] = ClampedInt(key, value, warnings);
        else if (value.is_string()) values[key] = value.get<std::string>();
        else if (warnings)
            warnings->push_back(fmt::format("Preferences key '{}' holds neither an integer nor a string; ignored", key));
    }
    return values;
}

std::string PreferenceStore::Serialize(const Values& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : values) {
        if (auto* i = std::get_if<int>(&value)) doc[key] = *i;
        else doc[key] = std::get<std::string>(value);
    }
    // Invalid UTF-8 in a value must not lose the save: such bytes are written as U+FFFD.
    std::string text = doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.push_back('\n');
    return text;
}

PreferenceStore& PreferenceStore::Get() {
    static PreferenceStore store;
    return store;
}

void PreferenceStore::Open(const fs::path& dir) {
    Flush();
    dir_ = dir;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) Log::Warning("Cannot create the data directory {}: {}", dir_.string(), ec.message());
    file_ = dir_ / kFileName;
    Load();
}

void PreferenceStore::CloseToMemory() {
    Flush();
    writesBlocked_ = false;
    dir_.clear();
    file_.clear();
    values_.clear();
}

void PreferenceStore::Reload() {
    Flush();
    if (!file_.empty()) Load();
}

void PreferenceStore::Load() {
    values_.clear();
    writesBlocked_ = false;
    // Only a missing file is a first run. Any other failure (no permission, I/O error, a pipe or
    // a device in its place, a file far beyond any real store) must not let the next write
    // replace the player's progress with defaults.
    std::string text;
    const FileRead read = ReadDataFile(file_, text, kMaxFileBytes);
    if (read.status == FileRead::Status::Missing) return;
    if (!read.ok()) {
        writesBlocked_ = true;
        Log::Error("Cannot read preferences {}: {}; the game runs without saving and leaves the file untouched",
                   file_.string(), read.reason);
        return;
    }
    std::vector<std::string> warnings;
    std::vector<std::string> dropped;
    std::optional<Values> parsed = Parse(text, &warnings, &dropped);
    if (!parsed || !dropped.empty()) {
        char stamp[32];
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        fs::path aside = file_;
        aside += std::string(".corrupt-") + stamp;
        std::error_code ec;
        fs::rename(file_, aside, ec);
        if (ec) {
            // Not moved aside: writing now would destroy the only copy.
            writesBlocked_ = true;
            if (parsed) values_ = std::move(*parsed);
            Log::Error("Preferences file {} is damaged and cannot be moved aside ({}); the game runs without saving",
                       file_.string(), ec.message());
            return;
        }
        if (!parsed) {
            Log::Warning("Preferences file {} is damaged; moved it to {} and started from defaults", file_.string(),
                         aside.string());
            return;
        }
        std::string names;
        for (const auto& key : dropped) names += (names.empty() ? "'" : ", '") + key + "'";
        Log::Warning("Preferences file {} held bytes that are not UTF-8: kept {} keys, dropped {} ({}); the file as it "
                     "was is kept as {}",
                     file_.string(), parsed->size(), dropped.size(), names, aside.string());
        values_ = std::move(*parsed);
        for (const auto& line : warnings) Log::Warning("{}", line);
        Save();  // the readable keys are the store again at once, so no restart reads defaults
        return;
    }
    values_ = std::move(*parsed);
    for (const auto& line : warnings) Log::Warning("{}", line);
}

namespace {
// One save of the whole store; a failure is said once, until a save works again.
std::string SaveSnapshot(const fs::path& file, const std::string& text, const std::string& lastError) {
    std::string error;
    if (!WriteFileAtomically(file, text, &error)) error = fmt::format("Cannot save preferences to {}: {}", file.string(), error);
    if (!error.empty() && error != lastError) Log::Error("{}", error);
    if (error.empty() && !lastError.empty()) Log::Info("Preferences are saved again to {}", file.string());
    return error;
}
}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() {
    Flush();
    if (writer_ && writerPid_ != ::getpid()) (void)writer_.release();  // a forked child: no thread to join
}

void PreferenceStore::Save() {
    if (file_.empty() || writesBlocked_) return;
    if constexpr (!kHasThreads) {
        // No threads in the browser: written here and now, then copied to the page's storage.
        inlineError_ = SaveSnapshot(file_, Serialize(values_), inlineError_);
        return;
    }
    // A forked child has no writer thread, whatever the parent had: it starts its own (the
    // parent's object, whose thread and lock stayed behind, is left alone).
    if (writer_ && writerPid_ != ::getpid()) (void)writer_.release();
    if (!writer_) {
        writer_ = std::make_unique<FileWriterThread>();
        writerPid_ = ::getpid();
    }
    // Every snapshot holds every value: the newest supersedes those not yet written.
    writer_->Put([file = file_, text = Serialize(values_)](const std::string& lastError) { return SaveSnapshot(file, text, lastError); },
                 true);
}

void PreferenceStore::Flush() {
    if (writer_ && writerPid_ == ::getpid()) writer_->WaitIdle();
}

// No conversion between types: a string stored under the key, even "5", yields the default.
int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    // Setting the value already held skips the disk write. A string under the same key is not
    // equal to any integer, so it is replaced and saved.
    auto it = values_.find(key);
    if (it != values_.end() && std::holds_alternative<int>(it->second) && std::get<int>(it->second) == value) return;
    values_[key] = value;
    Save();
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    auto it = values_.find(key);
    if (it != values_.end() && std::holds_alternative<std::string>(it->second) &&
        std::get<std::string>(it->second) == value)
        return;
    values_[key] = value;
    Save();
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

void PreferenceStore::DeleteKey(const std::string& key) {
    // erase returns 0 for an absent key, which then costs no write.
    if (values_.erase(key)) Save();
}

void PreferenceStore::DeleteAll() {
    values_.clear();
    Save();
}

}  // namespace engine
