#pragma once
// What a careless or hostile hand can leave where the game expects a data file: a pipe (a read
// would wait for a writer forever), an endless device, a file far beyond any real one. And a way
// to run a step that must not hang: in a child process with an alarm, so a regression fails
// the test instead of stopping the run.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace hostile {

enum class Kind { Fifo, DevZero, Oversized };

inline const char* Name(Kind k) {
    switch (k) {
        case Kind::Fifo: return "a FIFO";
        case Kind::DevZero: return "/dev/zero";
        case Kind::Oversized: return "a file beyond the cap";
    }
    return "";
}

// Puts `kind` at `path`; an oversized file is sparse (`bytes` long, nothing written).
inline void Make(Kind kind, const std::filesystem::path& path, uintmax_t bytes = 0) {
    std::filesystem::remove(path);
    switch (kind) {
        case Kind::Fifo: ::mkfifo(path.c_str(), 0600); break;
        case Kind::DevZero: std::filesystem::create_symlink("/dev/zero", path); break;
        case Kind::Oversized:
            if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
            std::filesystem::resize_file(path, bytes);
            break;
    }
}

// Runs `body` in a child that the alarm ends after `seconds`; true when it returned true in time.
inline bool FinishesWithin(unsigned seconds, const std::function<bool()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `body` in a child process as a user other than the one that made the files: as root the
// child becomes "nobody" (root passes every permission check); otherwise the caller's chmod
// already stands in for another owner. The child's exit code comes back (100: no switch).
inline int AsAnotherUser(const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace hostile
