#pragma once
// Tweens and delayed calls.
//
//   Tween::LocalMove(floor, target, 0.3f).SetEase(curveAddFloor).OnComplete(next);
//   Tween::DelayedCall(0.3f, [self = Ref(this)] { if (auto* s = self.Get()) s->Go(); });
//
// Scaled tweens advance with Time::deltaTime, unscaled ones (SetUpdate(true), and delayed calls
// by default) with Time::unscaledDeltaTime. A tween bound to a target (the node it moves, or
// SetTarget) is dropped without completing once the target is destroyed. Completions of one
// frame run in the order they fell due; a tween started inside a completion inherits the rest
// of that frame's time, so chains lose nothing. The default ease is OutQuad.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/Ease.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Node;

enum class LoopType { Restart, Yoyo };

class TweenManager;

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(uint64_t id) : id_(id) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetEase(const Curve& curve);
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1 forever
    TweenHandle& SetUpdate(bool ignoreTimeScale);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetTarget(const Object* target);
    TweenHandle& SetTarget(ObjectRegistry::Id target);
    TweenHandle& OnUpdate(std::function<void()> fn);
    TweenHandle& OnComplete(std::function<void()> fn);
    TweenHandle& Pause();
    TweenHandle& Play();

    // Stops the tween. With complete, it first jumps to its end and runs its completion.
    void Kill(bool complete = false);
    bool IsActive() const;
    uint64_t Id() const { return id_; }
    explicit operator bool() const { return IsActive(); }

private:
    uint64_t id_ = 0;
};

class Tween {
public:
    static TweenHandle Move(const Node* node, Vec3 to, float seconds);
    static TweenHandle LocalMove(const Node* node, Vec3 to, float seconds);
    // Moves in a straight line while hopping `jumps` times, each hop `power` high.
    static TweenHandle LocalJump(const Node* node, Vec3 to, float power, int jumps, float seconds);
    static TweenHandle Scale(const Node* node, Vec3 to, float seconds);
    static TweenHandle Scale(const Node* node, float to, float seconds) { return Scale(node, Vec3(to, to, to), seconds); }
    // Value tweens: onUpdate receives the current value every step and once at the end.
    static TweenHandle Value(float from, float to, float seconds, std::function<void(float)> onUpdate);
    static TweenHandle ValueInt(int from, int to, float seconds, std::function<void(int)> onUpdate);
    static TweenHandle DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = true);

    static void KillTarget(const Object* target, bool complete = false);
    static void KillAll(bool complete = false);
    static size_t ActiveCount();
};

class TweenManager {
public:
    static TweenManager& Get();

    struct Data {
        uint64_t id = 0;
        ObjectRegistry::Id target;
        bool hasTarget = false;
        double duration = 0;
        double delay = 0;
        double elapsed = 0;  // within the current loop
        int loops = 1;
        int loopsDone = 0;
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::OutQuad;
        std::optional<Curve> curve;
        bool unscaled = false;
        bool started = false;
        bool paused = false;
        bool dead = false;
        int64_t bornFrame = -1;  // frame it was made in; -1 when made inside the tween update
        double credit = 0;  // real seconds inherited from the completion that created it
        std::function<void()> onStart;                 // captures start values
        std::function<void(float, int)> apply;         // eased progress, loop index
        std::function<void()> onUpdate;
        std::function<void()> onComplete;
    };

    uint64_t Add(std::unique_ptr<Data> data);
    Data* Find(uint64_t id);
    void Kill(uint64_t id, bool complete);
    void KillTarget(ObjectRegistry::Id target, bool complete);
    void KillAll(bool complete);
    void Update(float deltaTime, float unscaledDeltaTime, float timeScale);
    size_t ActiveCount() const;
    void Clear();

private:
    struct Due {
        double realTime;  // when it completed, in real seconds from the start of the step
        uint64_t order;
        uint64_t id;
        double overshootReal;
    };
    // Advances one tween; returns true when it completed (overshoot in its own time).
    bool Advance(Data& d, double dt, double& overshoot);
    void ApplyAt(Data& d, double elapsed, int loopIndex);
    void Complete(Data& d);
    // Runs the completions in the order they fell due; each hands its overshoot to the tweens
    // it starts.
    void CompleteInDueOrder(std::vector<Due>& due);
    void Compact();

    std::vector<std::unique_ptr<Data>> tweens_;
    std::unordered_map<uint64_t, Data*> byId_;
    uint64_t nextId_ = 1;
    double currentCredit_ = 0;  // set while a completion callback runs
    int updating_ = 0;
};

}  // namespace engine
