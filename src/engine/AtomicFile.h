#pragma once
// Whole-file replacement that a crash cannot leave half-written: the bytes go to "<path>.tmp",
// are flushed to the disk and renamed over `path`, and the folder is synced. Every save of the
// game (preferences, analytics queues, the remote configuration's cache) goes through it.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// False (with the step and the reason in `error`) when the file could not be replaced: the old
// file stays as it was and no .tmp copy is left behind.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);
// Reading a data file (preferences, settings, queues, caches): only a regular file, and never
// more than maxBytes. The open is non-blocking and the check is made on the open descriptor, so
// a pipe or a device put in the file's place (a FIFO, /dev/zero) is refused at once instead of
// hanging or filling memory.
struct FileRead {
    enum class Status { Ok, Missing, NotRegular, TooLarge, Failed };
    Status status = Status::Failed;
    std::string reason;  // for a message: "it is not a regular file...", "No such file..."
    bool ok() const { return status == Status::Ok; }
};
FileRead ReadDataFile(const std::filesystem::path& path, std::string& out, size_t maxBytes);
// The whole file, or false when ReadDataFile refuses it.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, size_t maxBytes);

}  // namespace engine
