#pragma once
// Opens an address with the desktop's opener (xdg-open), started without a shell from an
// argument vector. Only http, https and market addresses are opened; anything else, or an
// address with characters a URL never carries unescaped (spaces, quotes, `;|<>$\` and
// control characters), is refused with a warning.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
public:
    // True when the address was handed to the opener; a refusal or a failed start is warned.
    static bool Open(const std::string& url);
    // The same without the warning, for a caller that reports the failure itself: empty when
    // the address was handed to the opener, else the line Open would have warned.
    static std::string OpenQuietly(const std::string& url);
    // The check behind Open: empty when the address may be opened, else the reason.
    static std::string Refusal(std::string_view url);

    // Replaces the process start (tests): receives the argument vector, returns success.
    using Spawner = std::function<bool(const std::vector<std::string>& argv)>;
    static void SetSpawnerForTests(Spawner spawner);
};

}  // namespace engine
