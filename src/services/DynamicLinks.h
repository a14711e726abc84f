#pragma once
// The dynamic-links service of the desktop: links arrive as the launch link of this process
// (`spiresiege --link URL`, or the scheme handler of the desktop file) or handed over by a
// second process (engine::LinkChannel). Handlers run on the main thread. A launch link is
// delivered to a handler when it subscribes, until it is removed from the launch request.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class DynamicLinks {
public:
    using Handler = std::function<void(const std::string& link)>;

    static void Subscribe(Handler handler);
    // A link received while running.
    static void Deliver(const std::string& link);

    static void SetLaunchLink(std::string link);
    static const std::optional<std::string>& LaunchLink();
    // Removes the link from the launch request so it is never handled again; true when the
    // launch request holds no link afterwards.
    static bool ClearLaunchLink();

    // Drops every handler subscribed so far (a game's end); the launch link stays.
    static void ForgetSubscribers();
    static void ResetForTests();

private:
    static inline std::vector<Handler> handlers_;
    static inline std::optional<std::string> launchLink_;
};
