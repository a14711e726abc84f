#pragma once
// Watches a design sheet on disk and hands its text over each time it is saved, so a designer
// who exports from the spreadsheet sees the level a moment later. The file's time and size are
// looked at twice a second (real time); a change is reported once the file has stayed the same
// for one more look, so a half-written export is never read.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"

class SheetWatcher : public engine::Component {
public:
    std::filesystem::path path;
    float intervalSeconds = 0.5f;
    // The saved text (read through SheetFile).
    std::function<void(const std::string& text)> onChanged;
    // The file could not be read (gone, too big, a directory): the reason.
    std::function<void(const std::string& error)> onError;

    // Remembers the file as it is now: only later saves are reported.
    void Watch(std::filesystem::path file);
    void Update() override;

private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    Stamp Look() const;

    Stamp reported;
    std::optional<Stamp> pending;
    float wait = 0.f;
};
