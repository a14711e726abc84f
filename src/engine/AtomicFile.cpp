#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "engine/platform/Browser.h"

namespace engine {

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    // Every failure removes the half-made copy and leaves the old file as it was.
    auto fail = [&](const std::string& why, int fd = -1) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        if (error) *error = why;
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const std::string why = fmt::format("cannot write {}: {}", tmp.filename().string(), std::strerror(errno));
        // A directory of that name is no copy of ours: it stays.
        if (error) *error = why;
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(fmt::format("cannot write {}: {}", tmp.filename().string(), std::strerror(n < 0 ? errno : ENOSPC)), fd);
        done += size_t(n);
    }
    // The bytes must be on the disk before the rename makes them the file. A file system that
    // cannot sync at all (EINVAL) is written as well as it can be.
    if (::fdatasync(fd) != 0 && errno != EINVAL)
        return fail(fmt::format("cannot flush {} to the disk: {}", tmp.filename().string(), std::strerror(errno)), fd);
    if (::close(fd) != 0) return fail(fmt::format("cannot write {}: {}", tmp.filename().string(), std::strerror(errno)));
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return fail(fmt::format("cannot put {} in place of {}: {}", tmp.filename().string(), path.filename().string(),
                                std::strerror(errno)));
    // The rename itself reaches the disk with the directory.
    int dfd = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    browser::StorageChanged();
    return true;
}

FileRead ReadDataFile(const std::filesystem::path& path, std::string& out, size_t maxBytes) {
    FileRead r;
    out.clear();
    auto tooLarge = [&](uint64_t size) {
        out.clear();
        out.shrink_to_fit();
        r.status = FileRead::Status::TooLarge;
        r.reason = size > maxBytes ? fmt::format("it holds {} bytes, more than the {} it may hold", size, maxBytes)
                                   : fmt::format("it holds more than the {} bytes it may hold", maxBytes);
        return r;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.status = errno == ENOENT ? FileRead::Status::Missing : FileRead::Status::Failed;
        r.reason = std::strerror(errno);
        return r;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.reason = std::strerror(errno);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = FileRead::Status::NotRegular;
        r.reason = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file (a pipe or a device?)";
        return r;
    }
    if (uint64_t(st.st_size) > maxBytes) return tooLarge(uint64_t(st.st_size));
    // The size may change while reading: read to the cap and one byte past it, never more.
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (true) {
        if (done == out.size()) out.resize(std::min(maxBytes + 1, std::max<size_t>(out.size() * 2, 4096)));
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.reason = std::strerror(errno);
            out.clear();
            return r;
        }
        if (n == 0) break;
        done += size_t(n);
        if (done > maxBytes) return tooLarge(done);
    }
    out.resize(done);
    r.status = FileRead::Status::Ok;
    return r;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, size_t maxBytes) {
    return ReadDataFile(path, out, maxBytes).ok();
}

}  // namespace engine
