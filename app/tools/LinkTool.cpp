/*
 * Carries a link from the desktop into the game and registers the scheme's handler. A second
 * process calls HandLinkToRunningGame; when no running copy takes the link, it returns false and
 * the caller's own copy opens it. StartLaunchLink installs the skin hooks and stores the launch
 * link with DynamicLinks, and StartLinkServices adds a LinkChannel that delivers later links there
 * too. That channel sits in one process-wide slot until StopLinkServices empties it.
 * InstallLinkHandler stands apart: it writes the desktop file, then has xdg-mime name it as the
 * handler.
 */
#include "tools/LinkTool.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/platform/LinkChannel.h"
#include "foundation/Utils.h"
#include "meta/ResourceController.h"
#include "meta/SkinHelper.h"
#include "meta/SkinType.h"
#include "services/DeepLink.h"
#include "services/DeepLinkManager.h"
#include "services/DynamicLinks.h"

extern char** environ;

namespace {

// The slot is made on the first call and stays empty unless Listen succeeded, so StopLinkServices
// may run without a successful start.
std::unique_ptr<engine::LinkChannel>& Channel() {
    static std::unique_ptr<engine::LinkChannel> channel;
    return channel;
}

bool HasSkinRecord(const std::string& name) {
    if (auto* resources = ResourceController::Instance()) return resources->GetSkinData(name) != nullptr;
    // No battle scene yet: the shipped records cover every skin type, by its exact name.
    for (auto n : EnumNames<SkinType>::names)
        if (n == name) return true;
    return false;
}

// A desktop-entry argument: quoted, with the characters the format reserves escaped.
std::string QuoteExec(const std::string& arg) {
    std::string out = "\"";
    // The percent sign is doubled because a single one starts a field code in an Exec line: /opt/a
    // b/50% becomes "/opt/a b/50%%", quotes included.
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

// The arguments go to the program directly, without a shell, so they need no quoting. argv only
// borrows the strings of args and must end in a null pointer. Returns the exit code, or -1 when
// the program did not start or did not exit normally.
int RunAndWait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait before the child ends; EINTR therefore means wait again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool HandLinkToRunningGame(const std::filesystem::path& dataDir, const std::string& link) {
    std::string error;
    if (engine::LinkChannel::HandOff(dataDir, link, &error)) return true;
    engine::Log::Info("No running copy took the link ({}); this copy opens it", error);
    return false;
}

void StartLaunchLink(const std::string& launchLink) {
    // The hooks go in before the link is stored, so they are in place by the time it can be acted
    // on.
    DeepLinkManager::SetHooks({HasSkinRecord, [](const std::string& name) {
                                   SkinHelper skins;
                                   skins.Unlock(name);
                                   skins.SetLastSkin(name);
                               }});
    if (!launchLink.empty()) {
        if (engine::LinkChannel::Acceptable(launchLink)) DynamicLinks::SetLaunchLink(launchLink);
        else engine::Log::Warning("The link given with --link is empty, too long or holds control characters; ignored");
    }
}

void StartLinkServices(const std::filesystem::path& dataDir, const std::string& launchLink) {
    // This comes first so that the hooks and the launch link still work when listening fails
    // below.
    StartLaunchLink(launchLink);
    auto channel = std::make_unique<engine::LinkChannel>();
    std::string error;
    // Any process of this user can reach the socket: it takes only the game's own links, as --link does.
    if (!channel->Listen(dataDir, [](const std::string& link) { DynamicLinks::Deliver(link); }, &error,
                         DeepLink::IsGameLink)) {
        engine::Log::Warning("Links from other copies cannot reach this one: {}", error);
        return;
    }
    // Only a listening channel reaches the slot; after a failed Listen the local pointer destroys
    // it on return.
    Channel() = std::move(channel);
}

void StopLinkServices() { Channel().reset(); }

std::string DesktopFileText(const std::filesystem::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Spire Siege\n"
           "Comment=Conquer tower after tower\n"
           "Exec=" + QuoteExec(executable.string()) + " %u\n"
           "Icon=spiresiege\n"
           "Terminal=false\n"
           "Categories=Game;\n"
           "StartupWMClass=spiresiege\n"
           "MimeType=x-scheme-handler/spiresiege;\n";
}

int InstallLinkHandler(const std::filesystem::path& executable, std::ostream& out, std::ostream& err) {
    std::filesystem::path dir;
    // An empty variable counts as unset. With only HOME=/home/me the file becomes
    // /home/me/.local/share/applications/spiresiege.desktop.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dir = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) dir = std::filesystem::path(home) / ".local" / "share";
    else {
        err << "install-link-handler: neither XDG_DATA_HOME nor HOME is set\n";
        return 1;
    }
    dir /= "applications";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    std::filesystem::path file = dir / "spiresiege.desktop";
    // A failed directory creation skips the write, and the message then takes its text from ec
    // instead of error. The path is made absolute because the desktop may start the game from
    // another working directory.
    if (ec || !engine::WriteFileAtomically(file, DesktopFileText(std::filesystem::absolute(executable)), &error)) {
        err << "install-link-handler: cannot write " << file.string() << ": " << (ec ? ec.message() : error) << "\n";
        return 1;
    }
    out << "Wrote " << file.string() << "\n";
    // xdg-mime gets the bare file name, so the file must already be in the applications folder.
    int code = RunAndWait({"xdg-mime", "default", "spiresiege.desktop", "x-scheme-handler/spiresiege"});
    if (code != 0) {
        err << "install-link-handler: the file is in place, but xdg-mime could not make it the spiresiege: handler"
            << (code < 0 ? " (xdg-mime is not installed)" : "") << "\n";
        return 1;
    }
    out << "spiresiege: links now open the game\n";
    return 0;
}
