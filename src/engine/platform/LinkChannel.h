#pragma once
// Hands a link from a second process to the copy of the game that runs on the same data
// directory, over a local socket ("link.sock" in that directory, reachable by this user only).
// One link per connection: the text and "\n"; the game answers "ok\n" or "refused\n". Links
// longer than kMaxLinkBytes or holding control characters are refused, and so is a line that
// has not ended kLineMs after its connection was taken. Connections are served side by side (at
// most kMaxClients; beyond that the oldest is closed), so no client can hold up another, nor
// the game's exit: Close() never waits on a client.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

class LinkChannel {
public:
    static constexpr const char* kSocketName = "link.sock";
    static constexpr size_t kMaxLinkBytes = 4096;
    static constexpr int kLineMs = 1000;      // a whole line, from accept to "\n"
    static constexpr int kHandOffMs = 2000;   // the second process's whole exchange
    static constexpr size_t kMaxClients = 32;

    // Second process: true when a running copy took the link.
    static bool HandOff(const std::filesystem::path& dataDir, const std::string& link, std::string* error = nullptr);
    // Whether a text may travel as a link.
    static bool Acceptable(std::string_view link);

    LinkChannel() = default;
    ~LinkChannel();
    LinkChannel(const LinkChannel&) = delete;
    LinkChannel& operator=(const LinkChannel&) = delete;

    // Running game: listens on a worker thread; each link is posted to the main thread. `accept`
    // (worker thread, optional) refuses links the game does not take.
    bool Listen(const std::filesystem::path& dataDir, std::function<void(const std::string&)> onLink,
                std::string* error = nullptr, std::function<bool(std::string_view)> accept = nullptr);
    void Close();
    bool Listening() const { return listenFd_ >= 0; }

private:
    void Serve();
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::filesystem::path socketPath_;
    std::function<void(const std::string&)> onLink_;
    std::function<bool(std::string_view)> accept_;
    std::thread thread_;
};

}  // namespace engine
