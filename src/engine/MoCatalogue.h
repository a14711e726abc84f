#pragma once
// A compiled gettext catalogue (.mo) read directly: message id → translation. The browser build
// has no Boost.Locale and looks its phrases up here; the desktop reads the same files through
// Boost.Locale (a test checks that both give the same text for every key).
//
//   MoCatalogue ja;
//   if (ja.Load(dir / "ja/LC_MESSAGES/spiresiege.mo", &error)) text = ja.Find("LOADING");

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class MoCatalogue {
public:
    // Reads the whole file; false (reason in `error`) when it is missing, not a catalogue, or
    // its tables point outside the file. A failed load leaves the catalogue empty.
    bool Load(const std::filesystem::path& file, std::string* error = nullptr);
    bool Parse(std::string_view bytes, std::string* error = nullptr);
    // The translation, or null when the id is not in the catalogue (or translated as empty).
    // Plural entries give their first form.
    const std::string* Find(std::string_view id) const;
    size_t Size() const { return texts_.size(); }
    const std::unordered_map<std::string, std::string>& Entries() const { return texts_; }

    static constexpr size_t kMaxFileBytes = size_t(8) << 20;

private:
    std::unordered_map<std::string, std::string> texts_;
};

}  // namespace engine
