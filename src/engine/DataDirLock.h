#pragma once
// One running copy per data directory. Two copies writing one prefs.json lose progress (each
// writes its own level over the other's), so the game takes an advisory lock (flock) on a lock
// file in the directory for as long as it runs. The lock goes with the process, also on a crash.

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class DataDirLock {
public:
    enum class Status {
        Locked,     // this process holds the directory
        InUse,      // another process holds it
        Unlockable  // the lock file can be neither opened nor made, or takes no lock; nothing is held
    };
    struct Result {
        Status status = Status::Unlockable;
        std::unique_ptr<DataDirLock> lock;  // set when Locked
        std::string message;                // what went wrong, for the player
        std::string fix;                    // Unlockable: what the player can do about it
    };

    // Creates dir if needed and tries the lock without waiting.
    static Result Acquire(const std::filesystem::path& dir);

    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    const std::filesystem::path& Directory() const { return dir_; }

    static constexpr const char* kFileName = "spiresiege.lock";

private:
    DataDirLock(std::filesystem::path dir, int fd) : dir_(std::move(dir)), fd_(fd) {}
    std::filesystem::path dir_;
    int fd_ = -1;
};

}  // namespace engine
