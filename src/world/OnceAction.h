#pragma once
// A completion that runs at most once, whichever path reaches it first.
//
// Reactions to the hero's jump back must call back exactly once, also when the enemy is
// destroyed half-way (its tweens and routines die with it). The reacting enemy keeps its
// pending OnceAction and fires it from OnDestroy; the chain fires the same one when it ends.
// Copies share the one completion.

#include <functional>
#include <memory>

class OnceAction {
public:
    OnceAction() = default;
    explicit OnceAction(std::function<void()> fn) : fn_(std::make_shared<std::function<void()>>(std::move(fn))) {}

    // Runs the completion unless it already ran (a null completion counts as run).
    void operator()() const {
        if (!fn_ || !*fn_) return;
        auto fn = std::move(*fn_);
        *fn_ = nullptr;
        fn();
    }
    bool Pending() const { return fn_ && *fn_; }

private:
    std::shared_ptr<std::function<void()>> fn_;
};
