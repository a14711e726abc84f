/*
 * Holds preferences in a map in memory and mirrors them to one JSON file. Open sets the path and
 * loads the file; getters then read only the map, while a setter or delete that changes something
 * rewrites the whole file through Save. An empty file_ means memory only, and writesBlocked_ keeps
 * Save away from a file that Load could not read or move aside. In both states the map still
 * accepts changes, but they last only as long as the process or until the next load.
 */
#include "engine/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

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
    // The parser stores non-negative integers as unsigned, so they are compared as uint64_t first;
    // a value above the int64_t range would otherwise turn negative. 4294967302 exceeds 2147483647
    // and becomes 2147483647.
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        outside = u > uint64_t(hi);
        wide = outside ? hi : int64_t(u);
    } else {
        // Negative numbers come this way: -3000000000 is below the lower limit and is clamped to
        // -2147483648.
        wide = value.get<int64_t>();
        outside = wide < lo || wide > hi;
        wide = std::clamp(wide, lo, hi);
    }
    if (outside && warnings)
        warnings->push_back(fmt::format("Preferences key '{}' holds {}, beyond a 32-bit integer; read as {}", key,
                                        value.dump(), wide));
    return int(wide);
}
}  // namespace

std::optional<PreferenceStore::Values> PreferenceStore::Parse(std::string_view text, std::vector<std::string>* warnings) {
    // The final false turns parse exceptions off; bad text yields a discarded value, tested on the
    // next line.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    Values values;
    for (auto& [key, value] : doc.items()) {
        // Only true integers pass: 3.0 is a float to the parser, so it is dropped with a warning
        // like a boolean, null or nested value.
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

std::filesystem::path DefaultDataDir() {
    // Testing the first character makes a variable that is set but empty count as unset, here and
    // in the two checks below.
    if (const char* d = std::getenv("SPIRESIEGE_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "spire-siege";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "spire-siege";
    return fs::current_path() / "spire-siege-data";
}

// Values set before this call are dropped, because Load starts by clearing the map. A directory
// that cannot be created is only logged, and the path is kept, so later saves still try it.
void PreferenceStore::Open(const fs::path& dir) {
    dir_ = dir;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) Log::Warning("Cannot create the data directory {}: {}", dir_.string(), ec.message());
    file_ = dir_ / kFileName;
    Load();
}

void PreferenceStore::CloseToMemory() {
    writesBlocked_ = false;
    dir_.clear();
    file_.clear();
    values_.clear();
}

void PreferenceStore::Reload() {
    if (!file_.empty()) Load();
}

void PreferenceStore::Load() {
    values_.clear();
    // Reset on each load, so a Reload that succeeds lifts an earlier block.
    writesBlocked_ = false;
    // Only a missing file is a first run. Any other failure (no permission, I/O error, too many
    // open files...) must not let the next write replace the player's progress with defaults.
    auto refuse = [this](int err) {
        writesBlocked_ = true;
        Log::Error("Cannot read preferences {}: {}; the game runs without saving and leaves the file untouched",
                   file_.string(), std::strerror(err));
    };
    int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) refuse(errno);
        return;
    }
    std::string text;
    char chunk[8192];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first because close may overwrite errno.
            int err = errno;
            ::close(fd);
            refuse(err);
            return;
        }
        // End of file. A file of zero bytes leaves text empty, which is not valid JSON, so it
        // takes the damaged path below rather than counting as a first run.
        if (n == 0) break;
        text.append(chunk, size_t(n));
    }
    ::close(fd);
    std::vector<std::string> warnings;
    std::optional<Values> parsed = Parse(text, &warnings);
    if (!parsed) {
        char stamp[32];
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        fs::path aside = file_;
        aside += std::string(".corrupt-") + stamp;
        std::error_code ec;
        // The new name is in the same directory, so this is a plain rename. Once it succeeds,
        // writesBlocked_ stays false and the next Save creates a fresh file.
        fs::rename(file_, aside, ec);
        if (ec) {
            // Not moved aside: writing now would destroy the only copy.
            writesBlocked_ = true;
            Log::Error("Preferences file {} is damaged and cannot be moved aside ({}); the game runs without saving",
                       file_.string(), ec.message());
            return;
        }
        Log::Warning("Preferences file {} is damaged; moved it to {} and started from defaults", file_.string(),
                     aside.string());
        return;
    }
    values_ = std::move(*parsed);
    // Loading does not rewrite the file: clamped or dropped keys stay on disk as they were until
    // the next Save replaces them with the contents of values_.
    for (const auto& line : warnings) Log::Warning("{}", line);
}

void PreferenceStore::Save() {
    if (file_.empty() || writesBlocked_) return;
    const std::string text = Serialize(values_);

    // The temporary file sits beside the real one because rename is atomic only within one
    // filesystem.
    fs::path tmp = file_;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Cannot write preferences to {}: {}", tmp.string(), std::strerror(errno));
        return;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may accept fewer bytes than asked, so p and left move on by what was taken: 100
        // bytes with 60 written leaves 40 for the next pass.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Error("Cannot write preferences to {}: {}", tmp.string(), std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return;
        }
        p += n;
        left -= size_t(n);
    }
    // The data must be on disk before the rename makes it the store.
    if (::fdatasync(fd) != 0) Log::Warning("fdatasync of {} failed: {}", tmp.string(), std::strerror(errno));
    ::close(fd);
    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        Log::Error("Cannot replace {}: {}", file_.string(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return;
    }
    // Syncing the directory makes the rename itself survive a power loss. This is best effort: the
    // new file is already in place, so a failure here is not reported.
    int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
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
