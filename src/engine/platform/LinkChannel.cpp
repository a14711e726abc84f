/*
 * Carries one line of text and one line of answer over a local stream socket. HandOff is the
 * sending side: it connects, sends the link and waits for the reply. Listen binds the socket and
 * starts a thread in Serve, which takes clients one after another, answers each link it read and
 * posts the accepted ones to the main thread. Close wakes that thread through a pipe and joins it
 * before releasing the descriptors; the destructor does the same.
 */
#include "engine/platform/LinkChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

void SetTimeouts(int fd, int ms) {
    // Split into seconds and microseconds: 1500 ms gives 1 s and 500000 µs. A recv or send that
    // runs out of time returns -1, which ReadLine and SendAll report as failure.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; without it SIGPIPE would end the process.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Reads up to "\n" (not kept); false on a timeout, a close before it or more than `max` bytes.
bool ReadLine(int fd, std::string& out, size_t max) {
    char c;
    while (true) {
        ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') return true;
        // Tested after the newline, so a line of exactly `max` bytes still passes and one byte
        // more fails.
        if (out.size() >= max) return false;
        out += c;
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
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    SetTimeouts(fd, 2000);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && SendAll(fd, link + "\n")) {
        std::string answer;
        ok = ReadLine(fd, answer, 64) && answer == "ok";
        if (!ok && error) *error = answer.empty() ? "the running game did not answer" : "the running game refused the link";
    } else if (error) {
        *error = std::strerror(errno);
    }
    ::close(fd);
    return ok;
}

LinkChannel::~LinkChannel() { Close(); }

bool LinkChannel::Listen(const std::filesystem::path& dataDir, std::function<void(const std::string&)> onLink,
                         std::string* error) {
    Close();
    sockaddr_un addr;
    if (!Address(dataDir, addr, error)) return false;
    socketPath_ = dataDir / kSocketName;
    ::unlink(socketPath_.c_str());  // left by a copy that crashed; the data-directory lock is ours
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // bind creates the socket file with the umask applied, so 077 leaves group and others no
    // access. The mask belongs to the whole process and is put back at once.
    mode_t old = ::umask(077);
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 4) != 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        ::close(fd);
        ::unlink(socketPath_.c_str());
        return false;
    }
    // Serve reads these members without a lock. They are set before the thread starts, and Close
    // changes the descriptors only after joining it.
    listenFd_ = fd;
    onLink_ = std::move(onLink);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void LinkChannel::Serve() {
    while (true) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The pipe is checked first, so a close request wins over a client that is waiting at the
        // same moment.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        SetTimeouts(client, 1000);
        std::string link;
        bool ok = ReadLine(client, link, kMaxLinkBytes) && Acceptable(link);
        // "ok" tells the sender that the text was accepted, not that onLink has run; that happens
        // later on the main thread.
        SendAll(client, ok ? "ok\n" : "refused\n");
        ::close(client);
        if (!ok) {
            Log::Warning("A link handed over by another copy was refused");
            continue;
        }
        // The posted call holds its own copy of the callback and no `this`, so it can still run
        // after the channel is closed or destroyed.
        auto onLink = onLink_;
        MainThread::Post([onLink, link] { onLink(link); });
    }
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
