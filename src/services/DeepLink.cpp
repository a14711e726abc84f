/*
 * Turns the text of a link into a command the game can act on. Parse takes the text that Command
 * cuts out, matches its start against the known words and fills in only the fields that kind
 * needs. IsGameLink is a separate scheme test that Parse does not call.
 */
#include "services/DeepLink.h"

#include <vector>

bool DeepLink::IsGameLink(std::string_view link) {
    if (link.size() <= kGameScheme.size() || link[kGameScheme.size()] != ':') return false;
    for (size_t i = 0; i < kGameScheme.size(); ++i) {
        char c = link[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != kGameScheme[i]) return false;
    }
    return true;
}

std::string_view DeepLink::Command(std::string_view link) {
    size_t at = std::string_view::npos;
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        at = link.find('/', from);
        if (at == std::string_view::npos) return {};
        from = at + 1;
    }
    return link.substr(at + 1);
}

DeepLink DeepLink::Parse(std::string_view link) {
    DeepLink out;
    std::string_view command = Command(link);
    if (command.empty()) return out;
    auto startsWith = [&](const char* prefix) { return command.rfind(prefix, 0) == 0; };
    size_t underscore = command.find('_');
    if (startsWith(kGameUpdate)) {
        out.kind = Kind::GameUpdate;
    } else if (startsWith(kOpenUrl)) {
        if (underscore == std::string_view::npos) return out;
        out.kind = Kind::OpenUrl;
        out.address = std::string(command.substr(underscore + 1));
    } else if (startsWith(kShareReward)) {
        if (underscore == std::string_view::npos) return out;
        std::string_view rest = command.substr(underscore + 1);
        std::vector<std::string_view> pieces;
        for (size_t start = 0;;) {
            size_t next = rest.find('_', start);
            pieces.push_back(rest.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
            if (next == std::string_view::npos) break;
            start = next + 1;
        }
        // Needs an address and a skin; "twittersharereward_a.b/c_NINJA_x" gives "a.b/c" and
        // "NINJA", and later pieces are ignored.
        if (pieces.size() < 2) return out;
        out.kind = Kind::ShareReward;
        out.address = std::string(pieces[0]);
        out.skinName = std::string(pieces[1]);
    }
    return out;
}
