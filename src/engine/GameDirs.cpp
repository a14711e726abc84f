/*
 * Works out the four folders the game writes to and sorts the files of the former single folder
 * into them. Paths come from environment variables through XdgDir; MoveLegacyFiles picks a folder
 * for each file name with HomeOf and hands the file to MoveFile. Use stores the result in a
 * mutex-guarded static, and Current reads it back, falling back to the preference store's folder
 * while nothing is stored.
 */
#include "engine/GameDirs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <optional>

#include "engine/PreferenceStore.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::mutex& DirsMutex() {
    static std::mutex m;
    return m;
}
std::optional<GameDirs>& Chosen() {
    static std::optional<GameDirs> dirs;
    return dirs;
}

// An XDG variable counts only when it holds an absolute path; else `fallback` under HOME.
fs::path XdgDir(const GameDirs::Env& env, const char* name, const char* fallback) {
    // The test for '/' also turns down an empty value, since its first character is the
    // terminator.
    if (const char* v = env(name); v && *v == '/') return fs::path(v);
    const char* home = env("HOME");
    // With HOME unset or empty the result is relative to the working directory, such as
    // "./.config".
    return fs::path(home && *home ? home : ".") / fallback;
}

enum class Home { Config, Cache, State };

// Which folder each of the old single folder's files belongs in; nullopt: not ours to move
// (the lock and the socket are made afresh where they now live).
std::optional<Home> HomeOf(const std::string& name) {
    auto starts = [&](const char* p) { return name.rfind(p, 0) == 0; };
    auto ends = [&](const char* s) {
        const std::string suffix(s);
        // The size test comes first because the subtraction would wrap around for a name shorter
        // than the suffix.
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (name == "prefs.json" || starts("prefs.json.corrupt-") || name == "settings.json") return Home::Config;
    if (name == "remote-config.json") return Home::Cache;
    // Both ends must match: "analytics-queue-7.jsonl" belongs to state, while
    // "analytics-queue-7.jsonl.tmp" is left alone.
    if (name == "analytics.jsonl" || name == "analytics.jsonl.1" || (starts("analytics-queue-") && ends(".jsonl")))
        return Home::State;
    return std::nullopt;
}

bool SyncFile(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A rename is sure to survive a power cut only once the folder holding the new entry is synced,
// not just the file.
bool SyncDir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Rename, or across file systems copy to a temporary name, sync, rename into place, then
// remove the original. The destination never exists half-written.
bool MoveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // A rename replaces an existing target without asking, so the caller checks beforehand that
    // the place is free.
    fs::rename(from, to, ec);
    if (!ec) {
        // The result is ignored: the file is already in its new place, so a failed sync doesn't
        // make the move a failure.
        SyncDir(to.parent_path());
        return true;
    }
    if (ec != std::errc::cross_device_link) return false;
    // The temporary copy sits beside the target, so the last rename stays within one file system.
    const fs::path part = to.string() + ".moving";
    // Overwriting clears away a partial copy left by an interrupted run.
    fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
    if (ec || !SyncFile(part)) {
        fs::remove(part, ec);
        return false;
    }
    fs::rename(part, to, ec);
    if (ec) {
        fs::remove(part, ec);
        return false;
    }
    SyncDir(to.parent_path());
    // A failed removal still counts as moved, because the new file is complete; a later run would
    // list the leftover as kept.
    fs::remove(from, ec);
    return true;
}

}  // namespace

GameDirs GameDirs::InOne(const fs::path& dir) { return {dir, dir, dir, dir}; }

GameDirs GameDirs::ForDesktop(const Env& env) {
    GameDirs d;
    d.config = XdgDir(env, "XDG_CONFIG_HOME", ".config") / kFolder;
    d.cache = XdgDir(env, "XDG_CACHE_HOME", ".cache") / kFolder;
    d.state = XdgDir(env, "XDG_STATE_HOME", ".local/state") / kFolder;
    const char* runtime = env("XDG_RUNTIME_DIR");
    d.runtime = runtime && *runtime == '/' ? fs::path(runtime) / kFolder : d.state;
    return d;
}

fs::path GameDirs::LegacyDir(const Env& env) { return XdgDir(env, "XDG_DATA_HOME", ".local/share") / kFolder; }

GameDirs::Moved GameDirs::MoveLegacyFiles(const fs::path& legacy, const GameDirs& to) {
    Moved result;
    std::error_code ec;
    if (!fs::is_directory(legacy, ec)) return result;
    // Names first: the folder is not changed while it is being read.
    std::vector<fs::path> files;
    // is_regular_file follows links, so links need a test of their own to be left out.
    for (const auto& entry : fs::directory_iterator(legacy, ec))
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec)) files.push_back(entry.path());
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const auto home = HomeOf(name);
        if (!home) continue;
        const fs::path& dir = *home == Home::Config ? to.config : *home == Home::Cache ? to.cache : to.state;
        std::error_code same;
        // When old and new folder are the same, each file would find itself as its own target and
        // be reported as kept. A folder that doesn't exist yet compares as different.
        if (fs::equivalent(legacy, dir, same)) continue;
        const fs::path target = dir / name;
        // exists() follows links and reports a dangling one as absent; the second test keeps the
        // rename from replacing it.
        if (fs::exists(target, ec) || fs::is_symlink(target, ec)) {
            result.kept.push_back(name);
            continue;
        }
        // An error here isn't checked, as the move then fails too and the name lands in `failed`.
        fs::create_directories(dir, ec);
        if (MoveFile(file, target)) result.moved.push_back(name);
        else result.failed.push_back(name);
    }
    return result;
}

void GameDirs::Use(GameDirs dirs) {
    std::lock_guard lock(DirsMutex());
    Chosen() = std::move(dirs);
}

GameDirs GameDirs::Current() {
    {
        // The lock ends with this block, so the preference store is called without it. Callers get
        // a copy, which a later Use doesn't change.
        std::lock_guard lock(DirsMutex());
        if (Chosen()) return *Chosen();
    }
    const fs::path& prefs = PreferenceStore::Get().FilePath();
    return InOne(prefs.empty() ? fs::path() : prefs.parent_path());
}

}  // namespace engine
