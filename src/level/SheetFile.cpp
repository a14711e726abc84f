/*
 * Reads a whole sheet into memory without parsing it, refusing anything above the parser's size
 * cap. Failures go through one helper that words the error and returns false. Callers must go by
 * the result, since a read error can leave part of the sheet in the text.
 */
#include "level/SheetFile.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "level/EditUtils.h"

bool SheetFile::Read(const std::filesystem::path& path, std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        error = fmt::format("cannot read the sheet \"{0}\": {1}", path.string(), why);
        return false;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return fail(ec ? ec.message() : "No such file or directory");
    if (fs::is_directory(status)) return fail("it is a directory");
    const auto tooBig = [&] {
        return fail(fmt::format("it is larger than {0} MB, the most a sheet may hold", EditUtils::kMaxSheetBytes >> 20));
    };
    if (fs::is_regular_file(status)) {
        const auto size = fs::file_size(path, ec);
        // Refuses an oversized file before opening it; if the size query fails, the cap in the
        // read loop still applies.
        if (!ec && size > EditUtils::kMaxSheetBytes) return tooBig();
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return fail(std::strerror(errno));
    text.clear();
    // Pipes and devices report no size: read them in pieces, with the same cap.
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        // Tested before appending, so the text never exceeds the cap; exactly 16 MB is accepted.
        if (text.size() + n > EditUtils::kMaxSheetBytes) {
            text.clear();
            text.shrink_to_fit();
            return tooBig();
        }
        text.append(buffer, n);
    }
    if (std::ferror(file.get())) return fail(std::strerror(errno));
    return true;
}
