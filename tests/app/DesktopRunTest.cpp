// The game on a desktop: it ends on SIGTERM and SIGINT like on a closed window, and without a
// display it says so instead of playing where nobody sees it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game started with `args` and `env` (NAME=value; an entry "NAME" alone removes it), its
// stderr read through a pipe.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            for (const auto& e : env) {
                auto eq = e.find('=');
                if (eq == std::string::npos) ::unsetenv(e.c_str());
                else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            std::vector<char*> argv{const_cast<char*>(SS_GAME_EXE)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(SS_GAME_EXE, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        err_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) ::close(err_);
    }
    // Reads stderr until `text` shows up or the stream ends.
    bool WaitForLine(const std::string& text) {
        char buffer[4096];
        while (stderr_.find(text) == std::string::npos) {
            ssize_t n = ::read(err_, buffer, sizeof buffer);
            if (n <= 0) return false;
            stderr_.append(buffer, size_t(n));
        }
        return true;
    }
    void Signal(int signal) { ::kill(pid_, signal); }
    // The exit status, or nullopt when it is still running after `limit` (a hang, not a speed
    // measure: the limit is far above what a quit takes).
    std::optional<int> WaitExit(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                done_ = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    std::string Stderr() {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(err_, buffer, sizeof buffer)) > 0) stderr_.append(buffer, size_t(n));
        return stderr_;
    }

private:
    pid_t pid_ = -1;
    int err_ = -1;
    bool done_ = false;
    std::string stderr_;
};

fs::path ScratchDir(const char* what) {
    fs::path dir = fs::temp_directory_path() / ("ss-desktop-" + std::string(what) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

TEST(DesktopRun, QuitSignalsEndAHeadlessRunAndItShutsDownNormally) {
    for (int signal : {SIGTERM, SIGINT}) {
        const fs::path dir = ScratchDir("signal");
        Child game({"--headless", "--frames", "100000000", "--data-dir", dir.string()},
                   {"SPIRESIEGE_LOG=info", "SDL_AUDIODRIVER=dummy"});
        // The services start after the handlers are in place and before the frames run.
        ASSERT_TRUE(game.WaitForLine("[TalvexServices] Initialize")) << game.Stderr();
        game.Signal(signal);
        auto status = game.WaitExit(std::chrono::seconds(30));
        ASSERT_TRUE(status) << "signal " << signal << " did not end the run";
        ASSERT_TRUE(WIFEXITED(*status)) << "killed by the signal instead of quitting";
        EXPECT_EQ(WEXITSTATUS(*status), 128 + signal);
        fs::remove_all(dir);
    }
}

TEST(DesktopRun, WithoutADisplayTheGameSaysSoAndStops) {
    const fs::path dir = ScratchDir("nodisplay");
    Child game({"--frames", "5", "--data-dir", dir.string()},
               {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy"});
    auto status = game.WaitExit(std::chrono::seconds(30));
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    const std::string err = game.Stderr();
    EXPECT_NE(err.find("no window can be opened"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    fs::remove_all(dir);
}

}  // namespace
