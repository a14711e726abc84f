#pragma once
// A completion that runs at most once, whichever path reaches it first.
//
// Reactions to the hero's jump back must call back exactly once, also when the enemy is
// destroyed half-way (its tweens and routines die with it). The reaction's chain (its tweens,
// delayed calls, projectiles, routine) holds the OnceAction; the reacting enemy keeps only a
// Watch of it and fires that when it is destroyed, while the chain is still alive. Once every
// copy is gone unfired (a tween killed under a living enemy), the completion is thrown away
// with them, so whoever awaits it learns that it can never come. Copies share the one completion.

#include <functional>
#include <memory>

class OnceAction {
public:
    OnceAction() = default;
    explicit OnceAction(std::function<void()> fn) : fn_(std::make_shared<std::function<void()>>(std::move(fn))) {}

    // Runs the completion unless it already ran (a null completion counts as run).
    void operator()() const { Run(fn_); }
    bool Pending() const { return fn_ && *fn_; }

    // Fires the completion while an OnceAction of it is still held, and keeps nothing alive.
    class Watch {
    public:
        Watch() = default;
        void operator()() const { Run(fn_.lock()); }
        bool Pending() const {
            auto fn = fn_.lock();
            return fn && *fn;
        }

    private:
        friend class OnceAction;
        explicit Watch(std::weak_ptr<std::function<void()>> fn) : fn_(std::move(fn)) {}
        std::weak_ptr<std::function<void()>> fn_;
    };
    Watch Watched() const { return Watch(fn_); }

private:
    static void Run(const std::shared_ptr<std::function<void()>>& fn) {
        if (!fn || !*fn) return;
        auto run = std::move(*fn);
        *fn = nullptr;
        run();
    }
    std::shared_ptr<std::function<void()>> fn_;
};
