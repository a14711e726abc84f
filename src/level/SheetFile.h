#pragma once
// Reading a design sheet from disk for the game and the tools: one clear reason when it
// cannot be used (missing, a directory, unreadable, above EditUtils::kMaxSheetBytes), and the
// size is checked before anything is read.

#include <filesystem>
#include <string>

class SheetFile {
public:
    // True and the whole file in `text`; false and one line in `error` otherwise.
    static bool Read(const std::filesystem::path& path, std::string& text, std::string& error);
};
