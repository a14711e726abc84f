/*
 * Polls one path on a timer and turns file stamps into callbacks. Watch sets the baseline; after
 * that, Update takes a fresh stamp each interval and compares it first with the last reported one,
 * then with the pending one. A stamp seen on two looks in a row becomes the new baseline and leads
 * to a read or an error.
 */
#include "level/SheetWatcher.h"

#include <system_error>

#include "engine/Time.h"
#include "level/SheetFile.h"

void SheetWatcher::Watch(std::filesystem::path file) {
    path = std::move(file);
    reported = Look();
    pending.reset();
    wait = 0.f;
}

SheetWatcher::Stamp SheetWatcher::Look() const {
    Stamp s;
    std::error_code ec;
    s.exists = std::filesystem::is_regular_file(path, ec);
    if (!s.exists) return s;
    s.time = std::filesystem::last_write_time(path, ec);
    s.size = std::filesystem::file_size(path, ec);
    return s;
}

void SheetWatcher::Update() {
    if (path.empty()) return;
    wait += engine::Time::unscaledDeltaTime;
    if (wait < intervalSeconds) return;
    wait = 0.f;
    Stamp now = Look();
    if (now == reported) {
        pending.reset();
        return;
    }
    // Changed since the last report: wait until two looks agree.
    if (!pending || !(*pending == now)) {
        pending = now;
        return;
    }
    // The baseline moves before the read, so a file that cannot be read gives one error and is not
    // tried again until its stamp changes.
    reported = now;
    pending.reset();
    if (!now.exists) {
        if (onError) onError("The design sheet " + path.string() + " is gone");
        return;
    }
    std::string text, error;
    if (SheetFile::Read(path, text, error)) {
        if (onChanged) onChanged(text);
    } else if (onError) {
        onError(error);
    }
}
