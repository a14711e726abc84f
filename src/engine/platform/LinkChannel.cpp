#include "engine/platform/LinkChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace engine {

namespace {

bool Address(const std::filesystem::path& dataDir, sockaddr_un& addr, std::string* error) {
    std::string path = (dataDir / LinkChannel::kSocketName).string();
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // sun_path is a fixed array and the copy below includes the terminating zero, so a path that
    // exactly fills it is already too long. With 108 bytes, 107 characters still fit.
    if (path.size() >= sizeof addr.sun_path) {
        if (error) *error = "the data directory's path is too long for the link socket";
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(left) + 1;
}

// Waits for `events` on fd until the deadline; false when it passed first.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, MillisecondsUntil(deadline));
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

// Non-blocking fd: every byte before the deadline, or false.
bool SendAllBy(int fd, const std::string& bytes, Clock::time_point deadline) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
            continue;
        }
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Non-blocking fd: the text up to "\n" (not kept) before the deadline; false on a close, the
// deadline or more than `max` bytes.
bool ReadLineBy(int fd, std::string& out, size_t max, Clock::time_point deadline) {
    char chunk[256];
    while (true) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLIN, deadline)) return false;
            continue;
        }
        if (n <= 0) return false;
        std::string_view got(chunk, size_t(n));
        size_t end = got.find('\n');
        out.append(got.substr(0, end));
        if (out.size() > max) return false;
        if (end != std::string_view::npos) return true;
    }
}

}  // namespace

bool LinkChannel::Acceptable(std::string_view link) {
    if (link.empty() || link.size() > kMaxLinkBytes) return false;
    // Unsigned matters: as signed char, UTF-8 bytes from 0x80 up would be negative and count as
    // below 0x20. Refusing control characters also keeps "\n" out of the text, where it would end
    // the line early.
    for (unsigned char c : link)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool LinkChannel::HandOff(const std::filesystem::path& dataDir, const std::string& link, std::string* error) {
    if (!Acceptable(link)) {
        if (error) *error = "the link is empty, too long or holds control characters";
        return false;
    }
    sockaddr_un addr;
    if (!Address(dataDir, addr, error)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // The whole exchange has one deadline, whatever the other end does. A full backlog makes a
    // non-blocking connect answer EAGAIN: the running copy is busy, so try again until then.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kHandOffMs);
    int connected = -1;
    while ((connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr)) != 0 &&
           (errno == EAGAIN || errno == EINTR) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool ok = false;
    if (connected == 0 && SendAllBy(fd, link + "\n", deadline)) {
        std::string answer;
        ok = ReadLineBy(fd, answer, 64, deadline) && answer == "ok";
        if (!ok && error) *error = answer.empty() ? "the running game did not answer" : "the running game refused the link";
    } else if (error) {
        *error = connected == 0 ? "the running game did not take the link in time" : std::strerror(errno);
    }
    ::close(fd);
    return ok;
}

LinkChannel::~LinkChannel() { Close(); }

bool LinkChannel::Listen(const std::filesystem::path& dataDir, std::function<void(const std::string&)> onLink,
                         std::string* error, std::function<bool(std::string_view)> accept) {
    Close();
    sockaddr_un addr;
    if (!Address(dataDir, addr, error)) return false;
    socketPath_ = dataDir / kSocketName;
    ::unlink(socketPath_.c_str());  // left by a copy that crashed; the data-directory lock is ours
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    mode_t old = ::umask(077);
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 64) != 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        ::close(fd);
        ::unlink(socketPath_.c_str());
        return false;
    }
    listenFd_ = fd;
    onLink_ = std::move(onLink);
    accept_ = std::move(accept);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// One thread serves every connection at once through poll: each has its own whole deadline for
// its line, so a client that sends nothing, or one byte now and then, holds only its own slot,
// and the wake pipe ends the loop at once, whatever the clients do.
void LinkChannel::Serve() {
    struct Client {
        int fd;
        std::string line;
        Clock::time_point deadline;
    };
    std::vector<Client> clients;  // oldest first
    std::vector<pollfd> fds;
    size_t refused = 0;
    auto finish = [&](size_t i, bool ok) {
        // The answer fits any socket buffer; a client that does not read it loses it.
        const char* answer = ok ? "ok\n" : "refused\n";
        (void)!::send(clients[i].fd, answer, std::strlen(answer), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(clients[i].fd);
        if (ok) {
            auto onLink = onLink_;
            MainThread::Post([onLink, link = std::move(clients[i].line)] { onLink(link); });
        } else if (++refused == 1 || refused % 100 == 0) {
            Log::Warning("A link handed over by another copy was refused (too slow, too long or not a link of this "
                         "game; {} so far)", refused);
        }
        clients.erase(clients.begin() + std::ptrdiff_t(i));
    };
    while (true) {
        fds.assign({{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}});
        int timeout = -1;
        for (const Client& c : clients) {
            fds.push_back({c.fd, POLLIN, 0});
            int left = MillisecondsUntil(c.deadline);
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (::poll(fds.data(), nfds_t(fds.size()), timeout) < 0 && errno != EINTR) break;
        if (fds[1].revents) break;
        // Clients first (their slots match fds from index 2), newest to oldest so erasing is safe.
        for (size_t i = clients.size(); i-- > 0;) {
            if (!fds[i + 2].revents) continue;
            char chunk[512];
            ssize_t n = ::recv(clients[i].fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) {
                finish(i, false);
                continue;
            }
            std::string_view got(chunk, size_t(n));
            size_t end = got.find('\n');
            clients[i].line.append(got.substr(0, end));
            if (clients[i].line.size() > kMaxLinkBytes) finish(i, false);
            else if (end != std::string_view::npos)
                finish(i, Acceptable(clients[i].line) && (!accept_ || accept_(clients[i].line)));
        }
        const Clock::time_point now = Clock::now();
        for (size_t i = clients.size(); i-- > 0;)
            if (clients[i].deadline <= now) finish(i, false);
        if (fds[0].revents & POLLIN) {
            while (true) {
                int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (client < 0) break;
                // Full: the oldest connection gives way, so the newest hand-off is always heard.
                if (clients.size() >= kMaxClients) finish(0, false);
                clients.push_back({client, {}, Clock::now() + std::chrono::milliseconds(kLineMs)});
            }
        }
    }
    for (Client& c : clients) ::close(c.fd);
}

void LinkChannel::Close() {
    if (listenFd_ < 0) return;
    char wake = 1;
    (void)!::write(wakePipe_[1], &wake, 1);
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    listenFd_ = -1;
    wakePipe_[0] = wakePipe_[1] = -1;
    ::unlink(socketPath_.c_str());
}

}  // namespace engine
