#pragma once
// Whole-file replacement that a crash cannot leave half-written: the bytes go to "<path>.tmp",
// are flushed to the disk and renamed over `path`.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// False (with the reason in `error`) when the file could not be replaced; the old file stays.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);
// The whole file, or false when it cannot be read or is larger than maxBytes.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, size_t maxBytes);

}  // namespace engine
