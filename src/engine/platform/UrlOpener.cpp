/*
 * Checks an address against a short list of schemes and characters, then hands it to the desktop's
 * opener as a plain argument vector, or to a new tab in a browser build. Refusal decides,
 * OpenQuietly acts on that and returns a reason on failure, and Open turns the reason into a log
 * warning. The spawner set for tests is shared static state; while one is set, it replaces both
 * the process start and the browser tab.
 */
#include "engine/platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <thread>

#include "engine/Log.h"
#include "engine/platform/Browser.h"

extern char** environ;

namespace engine {

namespace {

UrlOpener::Spawner& TestSpawner() {
    static UrlOpener::Spawner spawner;
    return spawner;
}

// Empty when started, else why not.
std::string SpawnDetached(const std::vector<std::string>& args) {
    // These pointers borrow the strings in `args`, so `args` must stay alive and unchanged until
    // posix_spawnp returns. The closing null ends the vector.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, so `rc` goes to strerror, not errno.
    if (rc != 0) return fmt::format("Cannot start {}: {}", args[0], std::strerror(rc));
    // Reap the opener when it ends so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return {};
}

// Makes a refused address fit for one log line: at most 200 bytes, with control and non-ASCII
// bytes escaped, so a newline becomes \x0a.
std::string Printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text.substr(0, 200)) {
        if (c < 0x20 || c >= 0x7f) out += fmt::format("\\x{:02x}", c);
        else out += char(c);
    }
    return out;
}

}  // namespace

std::string UrlOpener::Refusal(std::string_view url) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return "it has no scheme";
    std::string scheme = lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (scheme != "http" && scheme != "https" && scheme != "market") return "the scheme " + scheme + " is not opened";
    if (rest.substr(0, 2) != "//" || rest.size() <= 2) return "it has no address after the scheme";
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f) return "it holds a space, a control or a non-ASCII character";
        // strchr also matches the terminating zero, but a zero byte has already been refused by
        // the test above.
        if (std::strchr("\"'`;|<>$\\{}^", c)) return std::string("it holds the character ") + char(c);
    }
    return {};
}

std::string UrlOpener::OpenQuietly(const std::string& url) {
    if (std::string why = Refusal(url); !why.empty())
        return fmt::format("Refused to open the address \"{}\": {}", Printable(url), why);
    std::vector<std::string> argv{"xdg-open", url};
    if (auto& spawner = TestSpawner()) return spawner(argv) ? std::string() : "Cannot start " + argv[0];
    if constexpr (browser::InBrowser()) return browser::OpenInNewTab(url) ? std::string() : "The browser opened no tab";
    return SpawnDetached(argv);
}

bool UrlOpener::Open(const std::string& url) {
    // An accepted address goes straight to the test spawner, and its false result is returned
    // without a warning.
    if (TestSpawner() && Refusal(url).empty()) return TestSpawner()({"xdg-open", url});
    std::string failure = OpenQuietly(url);
    if (!failure.empty()) Log::Warning("{}", failure);
    return failure.empty();
}

void UrlOpener::SetSpawnerForTests(Spawner spawner) { TestSpawner() = std::move(spawner); }

}  // namespace engine
