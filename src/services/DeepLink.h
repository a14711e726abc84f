#pragma once
// The commands a link can carry. The command is the text after the link's third "/" (for
// scheme://host/path, the path):
//   "gameupdate…"                            open the game's store page
//   "openurl…_<address>"                     open the address after the first "_"
//   "twittersharereward…_<address>_<SKIN>…"  open the share address; reward the skin on return
// Anything else, or a form that lacks its pieces, is no command.

#include <string>
#include <string_view>

struct DeepLink {
    enum class Kind { None, GameUpdate, OpenUrl, ShareReward };
    Kind kind = Kind::None;
    std::string address;   // OpenUrl, ShareReward
    std::string skinName;  // ShareReward: as written in the link (not checked against the skins)

    // Pure: the full text of a received link → its command.
    static DeepLink Parse(std::string_view link);
    // Whether the link is one of this game's own: the scheme "spiresiege" (in any case) and ":".
    // Only those are taken from the command line and from other copies of the game.
    static bool IsGameLink(std::string_view link);
    // The text after the third "/"; empty when there is none.
    static std::string_view Command(std::string_view link);

    static constexpr const char* kGameUpdate = "gameupdate";
    static constexpr const char* kOpenUrl = "openurl";
    static constexpr const char* kShareReward = "twittersharereward";
    static constexpr std::string_view kGameScheme = "spiresiege";
};
