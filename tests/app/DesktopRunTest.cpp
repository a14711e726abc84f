// The game on a desktop: it ends on SIGTERM and SIGINT like on a closed window, without a
// display it says so instead of playing where nobody sees it, and its files go where the
// desktop expects them (moved there once from the old single folder).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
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

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A player of an older version: progress in ~/.local/share/spire-siege. The first start moves
// it to ~/.config, the analytics log lands in ~/.local/state and the lock in the runtime folder.
TEST(DesktopRun, FilesMoveOnceToTheDesktopsFoldersAndDataDirKeepsThemTogether) {
    const fs::path home = ScratchDir("xdg");
    const fs::path old = home / ".local/share/spire-siege";
    fs::create_directories(old);
    std::ofstream(old / "prefs.json") << R"({"HighestLevel": 7, "CurrentLevel": 7})";
    std::ofstream(old / "notes.txt") << "mine";
    const std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                          "XDG_STATE_HOME", "XDG_DATA_HOME", "SPIRESIEGE_DATA_DIR",
                                          "XDG_RUNTIME_DIR=" + (home / "run").string(), "SDL_AUDIODRIVER=dummy"};
    {
        Child game({"--headless", "--frames", "120"}, env);
        auto status = game.WaitExit(std::chrono::seconds(60));
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << game.Stderr();
    }
    const std::string prefs = ReadFile(home / ".config/spire-siege/prefs.json");
    EXPECT_NE(prefs.find("\"HighestLevel\": 7"), std::string::npos) << prefs;
    EXPECT_FALSE(fs::exists(old / "prefs.json"));
    EXPECT_EQ(ReadFile(old / "notes.txt"), "mine");
    EXPECT_TRUE(fs::exists(home / ".local/state/spire-siege/analytics.jsonl"));
    EXPECT_TRUE(fs::exists(home / "run/spire-siege/spiresiege.lock"));
    EXPECT_FALSE(fs::exists(old / "analytics.jsonl"));

    // --data-dir: all in one folder, nothing in the desktop's.
    const fs::path together = home / "together";
    {
        Child game({"--headless", "--frames", "120", "--data-dir", together.string()}, env);
        auto status = game.WaitExit(std::chrono::seconds(60));
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << game.Stderr();
    }
    for (const char* name : {"prefs.json", "analytics.jsonl", "spiresiege.lock"})
        EXPECT_TRUE(fs::exists(together / name)) << name;
    EXPECT_EQ(ReadFile(home / ".config/spire-siege/prefs.json"), prefs);
    fs::remove_all(home);
}

// A first start under a Japanese desktop speaks Japanese; once the player has chosen, the
// choice wins.
TEST(DesktopRun, AFreshRunSpeaksTheDesktopsLanguageUntilOneIsChosen) {
    const fs::path dir = ScratchDir("lang");
    const std::vector<std::string> japanese = {"LANG=ja_JP.UTF-8", "LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                               "SPIRESIEGE_LOG=info", "SDL_AUDIODRIVER=dummy"};
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--frames", "2", "--data-dir", dir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        Child game(args, japanese);
        auto status = game.WaitExit(std::chrono::seconds(60));
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        return game.Stderr();
    };
    EXPECT_NE(run({}).find("Playing in Japanese, the desktop's language"), std::string::npos);
    run({"--language", "English"});
    const std::string chosen = run({});
    EXPECT_EQ(chosen.find("the desktop's language"), std::string::npos) << chosen;
    EXPECT_NE(ReadFile(dir / "prefs.json").find("\"Language\": \"English\""), std::string::npos);
    fs::remove_all(dir);
}

// White text pixels in a rectangle of a 540×960 screenshot (-1 when it cannot be read).
int WhitePixels(const fs::path& png, int x0, int y0, int x1, int y1) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return -1;
    int n = 0;
    for (int y = y0; y < std::min(y1, s->h); ++y)
        for (int x = x0; x < std::min(x1, s->w); ++x) {
            const uint32_t v = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
            n += (v >> 16 & 0xFF) >= 230 && (v >> 8 & 0xFF) >= 230 && (v & 0xFF) >= 230;
        }
    SDL_FreeSurface(s);
    return n;
}

// With DejaVu Sans hidden from fontconfig the game names the package to install and draws its
// Latin text with another face; the same for the Japanese face in Japanese. The start screen's
// subtitle and loading line (white on the sky and the grass) must show in the screenshot.
TEST(DesktopRun, AHiddenFontIsNamedAndAnotherFaceDrawsItsText) {
    const fs::path dir = ScratchDir("fonts");
    fs::create_directories(dir);
    struct Case {
        const char* hidden;
        const char* language;
        const char* package;
    } cases[] = {
        {"/usr/share/fonts/truetype/dejavu/*", "English", "fonts-dejavu-core"},
        {"/usr/share/fonts/opentype/ipafont-gothic/*", "Japanese", "fonts-ipafont-gothic"},
    };
    for (const auto& c : cases) {
        const fs::path conf = dir / "fonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                               "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                               "  <selectfont><rejectfont><glob>" << c.hidden << "</glob></rejectfont></selectfont>\n"
                               "</fontconfig>\n";
        const fs::path shot = dir / (std::string(c.language) + ".png");
        Child game({"--headless", "--frames", "30", "--language", c.language, "--data-dir",
                    (dir / c.language).string(), "--screenshot", shot.string()},
                   {"FONTCONFIG_FILE=" + conf.string(), "SDL_AUDIODRIVER=dummy"});
        auto status = game.WaitExit(std::chrono::seconds(60));
        const std::string err = game.Stderr();
        ASSERT_TRUE(status && WIFEXITED(*status)) << err;
        EXPECT_EQ(WEXITSTATUS(*status), 0) << err;
        EXPECT_NE(err.find("Install the Debian package " + std::string(c.package)), std::string::npos) << err;
        EXPECT_NE(err.find("meanwhile"), std::string::npos) << c.hidden << "\n" << err;
        EXPECT_GT(WhitePixels(shot, 150, 210, 470, 260), 100) << c.language << ": the subtitle";
        EXPECT_GT(WhitePixels(shot, 150, 755, 390, 805), 100) << c.language << ": the loading line";
    }
    fs::remove_all(dir);
}

}  // namespace
