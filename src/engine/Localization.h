#pragma once
// Phrase keys → the current language's text, from gettext catalogues read with Boost.Locale
// (the browser build reads the same files with MoCatalogue).
//
// Catalogues live in <dir>/<code>/LC_MESSAGES/spiresiege.mo (compiled from assets/locale/<code>.po
// at build time). A key that no catalogue holds is logged once per language and shown as the key
// itself, so a missing text is visible but never fatal. Texts may carry fmt placeholders ({0});
// Format fills them after translation.
//
//   Localization::Get().SetLanguage("Japanese");          // stored, every LocalizedText refreshed
//   label->SetText(Localization::Format("LEVEL", level));  // "LEVEL 3" / "レベル 3"

#include <fmt/args.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <locale>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MoCatalogue.h"

namespace engine {

class Localization {
public:
    static Localization& Get();

    struct Language {
        std::string name;   // what the game stores: "English", "Japanese", else the code ("fr")
        std::string code;   // catalogue folder: "en", "ja", "fr"
        std::string label;  // the language's own name, from its catalogue's "LANGUAGE_NAME"
    };
    // Every installed catalogue (<dir>/<code>/LC_MESSAGES/spiresiege.mo), by code; English and
    // Japanese when the folder holds none. A new catalogue needs no code change.
    const std::vector<Language>& Languages();
    // By stored name or by code; null when no catalogue has it.
    const Language* FindLanguage(const std::string& nameOrCode);
    // The desktop's language among the installed ones: the first of LANGUAGE's list, then the
    // first set of LC_ALL, LC_MESSAGES, LANG ("ja_JP.UTF-8" → Japanese); English when none has
    // a catalogue or the locale is C / POSIX.
    using Env = std::function<const char*(const char*)>;
    const Language& DesktopLanguage(const Env& env);
    // Key of the catalogues' own language names.
    static constexpr const char* kLanguageNameKey = "LANGUAGE_NAME";

    // The language the game starts in when none is stored.
    static constexpr const char* kDefaultLanguage = "English";
    // Preference key of the chosen language.
    static constexpr const char* kPrefKey = "Language";
    static constexpr const char* kDomain = "spiresiege";

    // Folder holding <code>/LC_MESSAGES/spiresiege.mo. Default: the asset root's locale/ (an
    // installed game, $SPIRESIEGE_ASSETS) when it holds compiled catalogues, else the build tree's.
    void SetCatalogueDir(std::filesystem::path dir);
    static std::filesystem::path DefaultCatalogueDir();
    const std::filesystem::path& CatalogueDir() const { return dir_; }

    // Sets the language by name, stores it and refreshes every LocalizedText of the scene. An
    // unknown name is logged and changes nothing (false).
    bool SetLanguage(const std::string& name);
    const std::string& CurrentLanguage() const { return language_; }
    // Reads the stored language (after the preference store is opened); unknown → default.
    // With none stored (a first run, or a player who never chose) the desktop's language is
    // used, without storing it: a choice in the settings panel or --language wins afterwards.
    void LoadStoredLanguage(const Env& env = std::getenv);

    std::string Translate(std::string_view key);
    bool HasKey(std::string_view key);

    // Translation of key with {0}, {1}... filled by fmt. A text whose placeholders do not fit the
    // arguments is logged once and shown unfilled.
    template <class... Args> static std::string Format(std::string_view key, const Args&... args) {
        fmt::dynamic_format_arg_store<fmt::format_context> store;
        (store.push_back(args), ...);
        return Get().FormatWith(key, store);
    }
    std::string FormatWith(std::string_view key, const fmt::dynamic_format_arg_store<fmt::format_context>& args);

    // Bumped on every language change; widgets that built text by hand compare it.
    int Revision() const { return revision_; }
    // Called after every language change (the listener's owner removes it).
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    size_t ListenerCount() const { return listeners_.size(); }

    // Back to the default language with the default catalogue folder (tests).
    void Reset();

private:
    Localization();
    void Apply(const Language& language);
#ifndef __EMSCRIPTEN__
    const std::locale& CatalogueFor(const std::string& code);
#endif
    // The text of key in the catalogue of code; null when it has none (or no catalogue).
    const char* Lookup(const std::string& code, std::string_view key);

    std::filesystem::path dir_;
    std::string language_ = kDefaultLanguage;
    std::string code_ = "en";
    std::map<std::string, std::locale> catalogues_;  // by language code, loaded on first use
    std::vector<Language> languages_;                // found in dir_ on first use
    std::map<std::string, MoCatalogue> moCatalogues_;  // the same, read directly (browser build)
    std::set<std::string> reported_;                 // "code:key" already logged as missing
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;
    int revision_ = 0;
};

}  // namespace engine
