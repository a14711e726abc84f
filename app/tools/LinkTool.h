#pragma once
// Links for the desktop: the scheme handler file, the hand-off of `--link URL` to a running
// copy, and the listening side in the running game.

#include <filesystem>
#include <ostream>
#include <string>

// Second process: true when the copy running on `dataDir` took the link (this one then ends).
bool HandLinkToRunningGame(const std::filesystem::path& dataDir, const std::string& link);
// The running game: listens for handed-over links, keeps `launchLink` (may be empty) as the
// launch link and gives the deep-link manager its skin hooks.
void StartLinkServices(const std::filesystem::path& dataDir, const std::string& launchLink);
// Only the skin hooks and the launch link, without listening (the browser page: its link is the
// page's ?link= and no other copy can hand one over).
void StartLaunchLink(const std::string& launchLink);
void StopLinkServices();

// The desktop file that registers the "spiresiege:" scheme for `executable`.
std::string DesktopFileText(const std::filesystem::path& executable);
// Writes it to $XDG_DATA_HOME/applications (else ~/.local/share/applications) and makes it the
// scheme's handler with xdg-mime. Exit code: 0 done, 1 failed (one message on err).
int InstallLinkHandler(const std::filesystem::path& executable, std::ostream& out, std::ostream& err);
