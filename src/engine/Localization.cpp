/*
 * Turns phrase keys into text in the current language, falling back to the key itself. Translate,
 * HasKey and the language list all go through Lookup, which loads a language's catalogue on first
 * use and keeps it until the folder is set again or Reset runs. SetLanguage and LoadStoredLanguage
 * resolve a name with FindLanguage and pass it to Apply, which switches the language, refreshes
 * the scene's texts and then calls the listeners. The preference store has to be open before
 * either of them. The shared instance has no lock.
 */
#include "engine/Localization.h"

#ifndef __EMSCRIPTEN__
#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/message.hpp>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/ui/LocalizedText.h"

#ifndef SS_LOCALE_DIR
// Used when the build sets no path; it is relative to the working directory.
#define SS_LOCALE_DIR "locale"
#endif

namespace engine {

namespace {

#ifndef __EMSCRIPTEN__
using Catalogue = boost::locale::message_format<char>;
#endif

// Whether a folder holds at least one compiled catalogue (<code>/LC_MESSAGES/spiresiege.mo):
// a source tree's locale/ holds only the .po files.
bool HoldsCatalogues(const std::filesystem::path& dir) {
    std::error_code ec;
    // With the error code, a folder that is missing or unreadable gives an empty loop and so
    // false.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::error_code inner;
        if (std::filesystem::is_regular_file(entry.path() / "LC_MESSAGES" / (std::string(Localization::kDomain) + ".mo"), inner))
            return true;
    }
    return false;
}

// The names stored by earlier versions; any other catalogue is stored by its code.
std::string StoredName(const std::string& code) {
    // kDefaultLanguage relies on this spelling, so the two must change together.
    if (code == "en") return "English";
    if (code == "ja") return "Japanese";
    return code;
}

// "ja_JP.UTF-8@x" → "ja"; "C" and "POSIX" → "C".
std::string LanguageCode(std::string_view locale) {
    // With no separator found, substr takes the whole string. The region is dropped: "pt_BR"
    // becomes "pt", so a catalogue folder must carry the bare lower-case code to be matched from
    // the desktop's settings.
    const size_t end = locale.find_first_of("_.@");
    std::string code(locale.substr(0, end));
    // tolower is undefined for negative values, which a plain char can hold; hence the cast.
    for (char& c : code) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The capital C can't be mistaken for a language, since other codes are lower case by now.
    return code == "posix" || code == "c" ? "C" : code;
}

}  // namespace

Localization& Localization::Get() {
    static Localization instance;
    return instance;
}

// Compiled catalogues: under the asset root's locale/ for an installed game or SPIRESIEGE_ASSETS,
// in the build tree otherwise, and also when the asset root's locale/ has only sources.
std::filesystem::path Localization::DefaultCatalogueDir() {
    AssetRoot root = ResolveAssetRoot();
    if (root.origin != AssetRoot::Origin::SourceTree) {
        std::filesystem::path shipped = root.path / "locale";
        if (HoldsCatalogues(shipped)) return shipped;
    }
    return SS_LOCALE_DIR;
}

Localization::Localization() : dir_(DefaultCatalogueDir()) {}

// Scans the folder once and keeps the list, so a catalogue added later shows up only after
// SetCatalogueDir or Reset. Both also invalidate the references and pointers handed out from the
// list.
const std::vector<Localization::Language>& Localization::Languages() {
    if (!languages_.empty()) return languages_;
    std::error_code ec;
    std::vector<std::string> codes;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec))
        if (std::filesystem::is_regular_file(entry.path() / "LC_MESSAGES" / (std::string(kDomain) + ".mo"), ec))
            codes.push_back(entry.path().filename().string());
    if (codes.empty()) codes = {"en", "ja"};  // shown as keys, as when a catalogue is missing
    // Folder order is unspecified; sorting gives a stable list.
    std::sort(codes.begin(), codes.end());
    for (const auto& code : codes) {
        // This loads each catalogue found. One without its own name for the language is labelled
        // with the stored name.
        const char* own = Lookup(code, kLanguageNameKey);
        languages_.push_back({StoredName(code), code, own ? std::string(own) : StoredName(code)});
    }
    return languages_;
}

const Localization::Language* Localization::FindLanguage(const std::string& nameOrCode) {
    for (const auto& l : Languages())
        if (l.name == nameOrCode || l.code == nameOrCode) return &l;
    return nullptr;
}

// Collects candidate codes in order of preference and returns the first that has a catalogue. With
// LANG=fr_FR.UTF-8, LANGUAGE=pt_BR:ja and catalogues for en and ja, the candidates are pt, ja, fr,
// and Japanese is chosen.
const Localization::Language& Localization::DesktopLanguage(const Env& env) {
    std::vector<std::string> wanted;
    // LANGUAGE is a list in order of preference, honoured unless the locale is plain C.
    std::string locale;
    // The first variable that is set and not empty decides; the others are not consulted.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = env(var); v && *v) {
            locale = v;
            break;
        }
    // An unset locale gives an empty code, not "C", so LANGUAGE still counts then.
    if (const char* list = env("LANGUAGE"); list && *list && LanguageCode(locale) != "C") {
        std::string_view rest(list);
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            // Empty items, as in "de::ja", are skipped.
            if (std::string_view item = rest.substr(0, colon); !item.empty()) wanted.push_back(LanguageCode(item));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    if (!locale.empty()) wanted.push_back(LanguageCode(locale));
    for (const auto& code : wanted) {
        // A C entry ends the search instead of being passed over: "C:ja" leads to English.
        if (code == "C") break;
        // FindLanguage also accepts stored names; here only a match by code counts.
        if (const Language* l = FindLanguage(code); l && l->code == code) return *l;
    }
    if (const Language* english = FindLanguage(kDefaultLanguage)) return *english;
    // Reached when there is no English catalogue. The list is not empty, because Languages falls
    // back to two entries.
    return Languages().front();
}

// Everything read from the old folder is dropped, including the record of logged keys. The current
// language stays and nobody is notified, so texts already on screen keep their wording until they
// are refreshed.
void Localization::SetCatalogueDir(std::filesystem::path dir) {
    dir_ = std::move(dir);
    catalogues_.clear();
    languages_.clear();
    moCatalogues_.clear();
    reported_.clear();
}

#ifdef __EMSCRIPTEN__
const char* Localization::Lookup(const std::string& code, std::string_view key) {
    auto it = moCatalogues_.find(code);
    if (it == moCatalogues_.end()) {
        MoCatalogue catalogue;
        std::string error;
        if (!catalogue.Load(dir_ / code / "LC_MESSAGES" / (std::string(kDomain) + ".mo"), &error))
            Log::Warning("No {} catalogue under {} ({}); phrase keys are shown as they are", code, dir_.string(), error);
        // A catalogue that failed to load is stored too, so the warning comes once and the file
        // isn't tried again at each lookup.
        it = moCatalogues_.emplace(code, std::move(catalogue)).first;
    }
    const std::string* text = it->second.Find(key);
    // An empty text means untranslated and counts as missing. The pointer leads into the cached
    // catalogue and is valid until the caches are cleared.
    return text && !text->empty() ? text->c_str() : nullptr;
}
#else
// Returns the cached locale for a code, building it the first time. A failure is cached as well,
// so it is logged once. References into the map stay valid when other languages are added.
const std::locale& Localization::CatalogueFor(const std::string& code) {
    auto it = catalogues_.find(code);
    if (it != catalogues_.end()) return it->second;
    boost::locale::gnu_gettext::messages_info info;
    info.language = code;
    info.encoding = "UTF-8";
    info.paths = {dir_.string()};
    info.domains = {boost::locale::gnu_gettext::messages_info::domain(kDomain)};
    // Starting from the classic locale keeps the system's locale out of it; only the messages
    // facet is added.
    std::locale loc = std::locale::classic();
    try {
        // The locale owns the facet.
        if (Catalogue* facet = boost::locale::gnu_gettext::create_messages_facet<char>(info))
            loc = std::locale(loc, facet);
    } catch (const std::exception& e) {
        Log::Error("The {} catalogue in {} cannot be read: {}", code, dir_.string(), e.what());
    }
    std::error_code ec;
    // A facet can be there although no file was loaded, so the file itself is checked as well.
    if (!std::has_facet<Catalogue>(loc) ||
        !std::filesystem::exists(dir_ / code / "LC_MESSAGES" / (std::string(kDomain) + ".mo"), ec))
        Log::Warning("No {} catalogue under {}; phrase keys are shown as they are", code, dir_.string());
    return catalogues_.emplace(code, std::move(loc)).first->second;
}

const char* Localization::Lookup(const std::string& code, std::string_view key) {
    const std::locale& loc = CatalogueFor(code);
    if (!std::has_facet<Catalogue>(loc)) return nullptr;
    const std::string id(key);
    const auto& catalogue = std::use_facet<Catalogue>(loc);
    // The null argument means no message context; a missing id gives null. The text belongs to the
    // facet, which the cached locale keeps alive.
    const char* text = catalogue.get(catalogue.domain(kDomain), nullptr, id.c_str());
    return text && *text ? text : nullptr;
}
#endif

// Asks the current language only and, unlike Translate, does not log a missing phrase.
bool Localization::HasKey(std::string_view key) { return Lookup(code_, key) != nullptr; }

std::string Localization::Translate(std::string_view key) {
    // In gettext the empty id holds the catalogue's header, which must not appear as text.
    if (key.empty()) return {};
    if (const char* text = Lookup(code_, key)) return text;
    // insert reports true only for a new entry, so "ja:START" is logged the first time and stays
    // quiet afterwards.
    if (reported_.insert(code_ + ":" + std::string(key)).second)
        Log::Warning("Missing phrase key \"{}\" for {}", key, language_);
    return std::string(key);
}

// Translates first and fills in afterwards. With no translation the key itself is the format
// string: "LEVEL" has no placeholder, so the arguments are ignored and "LEVEL" is shown.
std::string Localization::FormatWith(std::string_view key, const fmt::dynamic_format_arg_store<fmt::format_context>& args) {
    std::string text = Translate(key);
    try {
        // The text is known only at run time, so a mismatch shows up as an exception, for instance
        // "{1}" with a single argument.
        return fmt::vformat(text, args);
    } catch (const fmt::format_error& e) {
        // The separate prefix keeps this report apart from the one for a missing key.
        if (reported_.insert(code_ + ":format:" + std::string(key)).second)
            Log::Warning("Phrase \"{}\" for {} does not fit its parameters: {}", key, language_, e.what());
        return text;
    }
}

bool Localization::SetLanguage(const std::string& name) {
    const Language* l = FindLanguage(name);
    if (!l) {
        Log::Warning("Unknown language \"{}\"; staying with {}", name, language_);
        return false;
    }
    // The stored name is saved even if a code was passed: "ja" is kept as "Japanese". Saving comes
    // before Apply, which returns early for the current language; choosing the language taken from
    // the desktop thus still makes it a lasting choice.
    PreferenceStore::Get().SetString(kPrefKey, l->name);
    Apply(*l);
    return true;
}

void Localization::Apply(const Language& l) {
    if (l.name == language_) return;
    // Name, code and revision change before anything is refreshed, because the refreshed texts and
    // listeners look phrases up again.
    language_ = l.name;
    code_ = l.code;
    ++revision_;
    for (LocalizedText* t : Scene::Current().FindComponents<LocalizedText>()) t->Refresh();
    // A listener may remove itself (or another) while running.
    auto listeners = listeners_;
    // Runs over a copy and checks each id against the live map: one removed by an earlier listener
    // is skipped, and one added meanwhile waits for the next change.
    for (auto& [id, fn] : listeners)
        if (listeners_.count(id) && fn) fn();
}

void Localization::LoadStoredLanguage(const Env& env) {
    const std::string stored = PreferenceStore::Get().GetString(kPrefKey, "");
    if (stored.empty()) {
        const Language& desktop = DesktopLanguage(env);
        Log::Info("Playing in {}, the desktop's language (none chosen in the game yet)", desktop.name);
        Apply(desktop);
        return;
    }
    const Language* l = FindLanguage(stored);
    if (!l) {
        Log::Warning("Stored language \"{}\" is unknown; using {}", stored, kDefaultLanguage);
        // The unknown name stays in the preferences, so it works again once its catalogue is back.
        // If English isn't installed either, the pointer is null and the language stays as it was.
        l = FindLanguage(kDefaultLanguage);
    }
    if (l) Apply(*l);
}

int Localization::AddListener(std::function<void()> listener) {
    // Ids count up from 1 and are not reused, so an outdated id can't remove someone else's
    // listener. Reset leaves the counter alone for the same reason.
    int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void Localization::RemoveListener(int id) { listeners_.erase(id); }

void Localization::Reset() {
    language_ = kDefaultLanguage;
    code_ = "en";
    dir_ = DefaultCatalogueDir();
    catalogues_.clear();
    languages_.clear();
    moCatalogues_.clear();
    reported_.clear();
    listeners_.clear();
    // Counted up, not set back to zero, so widgets comparing revisions notice the change.
    // Listeners are dropped without being called.
    ++revision_;
}

}  // namespace engine
