#include "engine/DataDirLock.h"
#include "engine/PreferenceStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace engine {

namespace fs = std::filesystem;

namespace {
// Accepts digits only, after trimming: "4321\n" gives "4321", while an empty or garbled file gives
// an empty string and the message names no process.
std::string ReadHolder(int fd) {
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return {};
    std::string pid(buf, size_t(n));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    return pid.find_first_not_of("0123456789") == std::string::npos ? pid : std::string();
}
}  // namespace

DataDirLock::Result DataDirLock::Acquire(const fs::path& dir) {
    Result r;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path file = dir / kFileName;
    // flock needs only an open descriptor: a lock file this user may read but not write (left
    // root-owned by one run under sudo, or on a directory made read-only) still guards the
    // directory. Only the holder's process id, a courtesy for the message, needs writing.
    bool writable = true;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        writable = false;
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        const int err = errno;
        r.message = "cannot open the lock file " + file.string() + ": " + std::strerror(err);
        r.fix = (err == EACCES || err == EPERM)
                    ? "it belongs to another user (a run with sudo?): remove it (sudo rm " + file.string() +
                          ") or give it back (sudo chown $USER " + file.string() + ")"
                    : "make " + dir.string() + " writable";
        return r;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) {
            std::string holder = ReadHolder(fd);
            r.status = Status::InUse;
            r.message = "the data directory " + dir.string() + " is in use by another copy of Spire Siege" +
                        (holder.empty() ? std::string() : " (process " + holder + ")");
        } else {
            r.message = "cannot lock " + file.string() + ": " + std::strerror(err);
            r.fix = "the file system of " + dir.string() + " does not take locks; use a data directory on a local disk";
        }
        ::close(fd);
        return r;
    }
    if (!writable) {
        r.status = Status::Locked;
        r.lock.reset(new DataDirLock(dir, fd));
        return r;
    }
    // The holder's process id, only to name it in the message above.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    r.status = Status::Locked;
    r.lock.reset(new DataDirLock(dir, fd));
    return r;
}

DataDirLock::~DataDirLock() {
    // The store's last saves reach the disk before another copy may take the directory.
    PreferenceStore::Get().Flush();
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
