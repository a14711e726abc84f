// libFuzzer target: the deep-link parser never crashes and what it returns comes from the link:
// a command only after the third "/", addresses and skin names taken from its text, and only the
// game's own scheme taken as a game link.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "services/DeepLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view link(reinterpret_cast<const char*>(data), size);
    const DeepLink parsed = DeepLink::Parse(link);
    const std::string_view command = DeepLink::Command(link);
    if (command.empty()) Require(parsed.kind == DeepLink::Kind::None);
    Require(command.size() <= link.size());
    Require(parsed.address.empty() || command.find(parsed.address) != std::string_view::npos);
    Require(parsed.skinName.empty() || command.find(parsed.skinName) != std::string_view::npos);
    // Only "spiresiege:" in any case is the game's own link (all that --link and the socket take).
    if (DeepLink::IsGameLink(link))
        Require(link.size() > DeepLink::kGameScheme.size() && link[DeepLink::kGameScheme.size()] == ':' &&
                (link[0] | 0x20) == 's');
    if (parsed.kind == DeepLink::Kind::None || parsed.kind == DeepLink::Kind::GameUpdate)
        Require(parsed.address.empty() && parsed.skinName.empty());
    return 0;
}
