/*
 * Keeps the number of the last SIGTERM or SIGINT in one atomic, which the handler writes and the
 * platforms poll.
 */
#include "engine/platform/QuitSignals.h"

#include <SDL_hints.h>

#include <atomic>
#include <csignal>

namespace engine {

namespace {

std::atomic<int> raised{0};
// A lock taken inside a signal handler could deadlock with the code it interrupted.
static_assert(std::atomic<int>::is_always_lock_free);

void OnQuitSignal(int signal) { raised.store(signal); }

}  // namespace

void InstallQuitSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes interrupted reads and writes instead of failing them with EINTR.
    action.sa_flags = SA_RESETHAND | SA_RESTART;  // the second signal gets the default action
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int QuitSignal() { return raised.load(); }

}  // namespace engine
