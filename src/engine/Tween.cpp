/*
 * Runs timed animations and delayed calls from creation to completion. The factories fill a Data
 * record with closures and hand it to the manager, which owns it and returns an id; handles keep
 * that id and look the record up on use. Update advances the running records, collects those that
 * finished and completes them in the order they ended within the frame, passing leftover time on
 * to tweens their callbacks start. A record that ends during an update is marked dead but stays in
 * place until the update is over, because indices and references to it are still in use.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Tolerance in seconds, so that summed frame times falling a hair short of a duration or delay
// still count as reaching it.
constexpr double kEpsilon = 1e-5;

struct TweenBuilder {
    std::unique_ptr<TweenManager::Data> data = std::make_unique<TweenManager::Data>();
    TweenBuilder(float seconds, const Object* target) {
        data->duration = std::max(0.f, seconds);
        if (target) {
            data->target = target->GetId();
            data->hasTarget = true;
        }
    }
    // Moves the record out, so call it once, after the closures are set.
    TweenHandle Finish() { return TweenHandle(TweenManager::Get().Add(std::move(data))); }
};

// One hop of height 1: a parabola over u in [0, 1].
float Hop(float u) { return 4.f * u * (1.f - u); }

// The start value is read in onStart, after any delay, so a tween queued behind another begins
// where that one left the node. Both closures share it through the shared_ptr, and Ref turns them
// into no-ops once the node is gone.
TweenHandle NodeVectorTween(const Node* node, Vec3 to, float seconds, Vec3 (Node::*get)() const,
                            void (Node::*set)(Vec3)) {
    TweenBuilder b(seconds, node);
    Ref<Node> ref(node);
    auto start = std::make_shared<Vec3>();
    b.data->onStart = [ref, start, get] {
        if (auto* n = ref.Get()) *start = (n->*get)();
    };
    b.data->apply = [ref, start, to, set](float t, int) {
        auto* n = ref.Get();
        if (!n) return;
        Vec3 delta = to - *start;
        (n->*set)(*start + delta * t);
    };
    return b.Finish();
}

// Straight-line travel with parabolic hops added on y. With 2 jumps at t = 0.75 the phase is 1.5,
// so u is 0.5 and the node is at the top of its second hop, power above the line.
TweenHandle NodeJumpTween(const Node* node, Vec3 to, float power, int jumps, float seconds, bool local) {
    TweenBuilder b(seconds, node);
    Ref<Node> ref(node);
    auto start = std::make_shared<Vec3>();
    jumps = std::max(1, jumps);
    b.data->onStart = [ref, start, local] {
        if (auto* n = ref.Get()) *start = local ? n->LocalPosition() : n->Position();
    };
    b.data->apply = [ref, start, to, power, jumps, local](float t, int) {
        auto* n = ref.Get();
        if (!n) return;
        Vec3 p = Vec3::Lerp(*start, to, t);
        float phase = t * float(jumps);
        float u = phase - std::floor(phase);
        // An eased t can pass 1, which would begin another hop; this keeps the end on the line.
        if (t >= 1.f) u = 0.f;
        p.y += power * Hop(u);
        if (local) n->SetLocalPosition(p); else n->SetPosition(p);
    };
    return b.Finish();
}

}  // namespace

// --- handle ------------------------------------------------------------------------

#define WITH_DATA(body)                                   \
    if (auto* d = TweenManager::Get().Find(id_)) { body; } \
    return *this;

// The curve is dropped because ApplyAt prefers it to the named ease. Like the other setters, this
// does nothing once the tween has ended, since its id is no longer found.
TweenHandle& TweenHandle::SetEase(Ease ease) { WITH_DATA(d->ease = ease; d->curve.reset()) }
TweenHandle& TweenHandle::SetEase(const Curve& curve) { WITH_DATA(d->curve = curve) }
// A negative count loops without end; 0 is taken as 1.
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    WITH_DATA(d->loops = loops == 0 ? 1 : loops; d->loopType = type)
}
TweenHandle& TweenHandle::SetUpdate(bool ignoreTimeScale) { WITH_DATA(d->unscaled = ignoreTimeScale) }
TweenHandle& TweenHandle::SetDelay(float seconds) { WITH_DATA(d->delay = std::max(0.f, seconds)) }
TweenHandle& TweenHandle::SetTarget(const Object* target) {
    WITH_DATA(d->target = target ? target->GetId() : ObjectRegistry::Id{}; d->hasTarget = target != nullptr)
}
TweenHandle& TweenHandle::SetTarget(ObjectRegistry::Id target) {
    WITH_DATA(d->target = target; d->hasTarget = target.generation != 0)
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) { WITH_DATA(d->onUpdate = std::move(fn)) }
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) { WITH_DATA(d->onComplete = std::move(fn)) }
TweenHandle& TweenHandle::Pause() { WITH_DATA(d->paused = true) }
TweenHandle& TweenHandle::Play() { WITH_DATA(d->paused = false) }
#undef WITH_DATA

void TweenHandle::Kill(bool complete) { TweenManager::Get().Kill(id_, complete); }
bool TweenHandle::IsActive() const { return TweenManager::Get().Find(id_) != nullptr; }

// --- factories -----------------------------------------------------------------------

TweenHandle Tween::Move(const Node* n, Vec3 to, float s) { return NodeVectorTween(n, to, s, &Node::Position, &Node::SetPosition); }
TweenHandle Tween::LocalMove(const Node* n, Vec3 to, float s) {
    return NodeVectorTween(n, to, s, &Node::LocalPosition, &Node::SetLocalPosition);
}
TweenHandle Tween::LocalJump(const Node* n, Vec3 to, float power, int jumps, float s) { return NodeJumpTween(n, to, power, jumps, s, true); }
TweenHandle Tween::Scale(const Node* n, Vec3 to, float s) { return NodeVectorTween(n, to, s, &Node::LocalScale, &Node::SetLocalScale); }

TweenHandle Tween::Value(float from, float to, float seconds, std::function<void(float)> onUpdate) {
    TweenBuilder b(seconds, nullptr);
    b.data->apply = [from, to, fn = std::move(onUpdate)](float t, int) {
        if (fn) fn(from + (to - from) * t);
    };
    return b.Finish();
}

TweenHandle Tween::ValueInt(int from, int to, float seconds, std::function<void(int)> onUpdate) {
    TweenBuilder b(seconds, nullptr);
    b.data->apply = [from, to, fn = std::move(onUpdate)](float t, int) {
        // Doubles keep the difference from overflowing int. Halves round away from zero: 0 to 5 at
        // t = 0.5 gives 2.5, hence 3.
        if (fn) fn(int(std::lround(double(from) + (double(to) - double(from)) * double(t))));
    };
    return b.Finish();
}

// An empty tween whose duration is the wait, so delayed calls share the completion order and
// leftover time of the other tweens.
TweenHandle Tween::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
    TweenBuilder b(seconds, nullptr);
    b.data->ease = Ease::Linear;
    b.data->unscaled = ignoreTimeScale;
    b.data->onComplete = std::move(fn);
    return b.Finish();
}

void Tween::KillTarget(const Object* target, bool complete) {
    if (target) TweenManager::Get().KillTarget(target->GetId(), complete);
}
void Tween::KillAll(bool complete) { TweenManager::Get().KillAll(complete); }
size_t Tween::ActiveCount() { return TweenManager::Get().ActiveCount(); }

// --- manager ---------------------------------------------------------------------------

TweenManager& TweenManager::Get() {
    static TweenManager manager;
    return manager;
}

// A tween added during an update gets -1, which matches no frame count, and lands behind the
// entries the first pass visits. Its credit is the overshoot of the tween being completed, or 0
// outside a completion.
uint64_t TweenManager::Add(std::unique_ptr<Data> data) {
    data->id = nextId_++;
    data->credit = currentCredit_;
    data->bornFrame = updating_ > 0 ? -1 : Time::frameCount;
    Data* raw = data.get();
    byId_[raw->id] = raw;
    tweens_.push_back(std::move(data));
    return raw->id;
}

TweenManager::Data* TweenManager::Find(uint64_t id) {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

void TweenManager::ApplyAt(Data& d, double elapsed, int loopIndex) {
    double t = d.duration > kEpsilon ? std::clamp(elapsed / d.duration, 0.0, 1.0) : 1.0;
    // Odd loops run backwards, mirrored before easing: a quarter of the way into loop 1, t is
    // 0.75.
    if (d.loopType == LoopType::Yoyo && (loopIndex % 2) == 1) t = 1.0 - t;
    float eased = d.curve ? d.curve->Evaluate(float(t)) : EaseValue(d.ease, float(t));
    if (d.apply) d.apply(eased, loopIndex);
}

// Returns true when the last loop has ended, with the unused time in overshoot. The caller then
// runs Complete, so onComplete is not called here.
bool TweenManager::Advance(Data& d, double dt, double& overshoot) {
    if (d.delay > 0) {
        if (dt < d.delay - kEpsilon) {
            d.delay -= dt;
            return false;
        }
        // Time beyond the delay goes into the tween: a step of 0.016 against a delay of 0.010
        // leaves 0.006.
        dt = std::max(0.0, dt - d.delay);
        d.delay = 0;
    }
    if (!d.started) {
        d.started = true;
        if (d.onStart) d.onStart();
        // onStart may have killed this very tween.
        if (d.dead) return false;
    }
    d.elapsed += dt;
    // One long step can cross several loops. With duration 0.5, 3 loops and 1.25 elapsed, two
    // loops are taken off and the third stands at 0.25.
    while (d.elapsed >= d.duration - kEpsilon) {
        bool last = d.loops >= 0 && d.loopsDone + 1 >= d.loops;
        if (last) {
            overshoot = std::max(0.0, d.elapsed - d.duration);
            d.elapsed = d.duration;
            ApplyAt(d, d.duration, d.loopsDone);
            if (d.onUpdate && !d.dead) d.onUpdate();
            return true;
        }
        if (d.duration <= kEpsilon) {  // endless zero-length loop: hold the end value
            d.elapsed = 0;
            break;
        }
        d.elapsed -= d.duration;
        ++d.loopsDone;
    }
    ApplyAt(d, d.elapsed, d.loopsDone);
    if (d.onUpdate && !d.dead) d.onUpdate();
    return false;
}

// The tween is dead and unlisted before its callback runs, so a Kill from inside finds nothing.
// The callback is moved to a local because a Kill it makes outside an update can free the record
// while it is running.
void TweenManager::Complete(Data& d) {
    if (d.dead) return;
    d.dead = true;
    byId_.erase(d.id);
    if (d.onComplete) {
        auto fn = std::move(d.onComplete);
        d.onComplete = nullptr;
        fn();
    }
}

void TweenManager::Kill(uint64_t id, bool complete) {
    Data* d = Find(id);
    if (!d) return;
    if (complete) {
        // A tween that has not begun must still capture its start value, or apply would work from
        // an unset one.
        if (!d->started) {
            d->started = true;
            if (d->onStart) d->onStart();
        }
        // The final loop's index decides where a yoyo ends: 2 loops give index 1, back at the
        // start. An endless tween uses its current loop.
        int lastLoop = d->loops < 0 ? d->loopsDone : d->loops - 1;
        ApplyAt(*d, d->duration, lastLoop);
        Complete(*d);
    } else {
        d->dead = true;
        byId_.erase(id);
    }
    Compact();
}

void TweenManager::KillTarget(ObjectRegistry::Id target, bool complete) {
    // Ids are gathered first because callbacks run by Kill can add or remove entries in tweens_.
    std::vector<uint64_t> ids;
    for (auto& t : tweens_)
        if (!t->dead && t->hasTarget && t->target == target) ids.push_back(t->id);
    for (auto id : ids) Kill(id, complete);
}

void TweenManager::KillAll(bool complete) {
    std::vector<uint64_t> ids;
    for (auto& t : tweens_)
        if (!t->dead) ids.push_back(t->id);
    for (auto id : ids) Kill(id, complete);
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime, float timeScale) {
    ++updating_;
    std::vector<Due> due;
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // The reference survives growth of tweens_, as the records live on the heap and Compact
        // waits.
        Data& d = *tweens_[i];
        if (d.dead || d.paused) continue;
        if (d.bornFrame == Time::frameCount) continue;  // started this frame: runs from the next
        if (d.hasTarget) {
            Object* o = ObjectRegistry::Resolve(d.target);
            // Dropped without onComplete when the target is gone.
            if (!o || o->IsDestroying()) {
                d.dead = true;
                byId_.erase(d.id);
                continue;
            }
        }
        double dt = d.unscaled ? unscaledDeltaTime : deltaTime;
        double over = 0;
        if (Advance(d, dt, over)) {
            // Overshoot is turned into real seconds so scaled and unscaled tweens can be ordered
            // together: 0.004 scaled at half speed is 0.008 real.
            double overReal = d.unscaled ? over : (timeScale > 0 ? over / timeScale : 0.0);
            due.push_back({double(unscaledDeltaTime) - overReal, i, d.id, overReal});
        }
    }
    CompleteInDueOrder(due);
    // Tweens started by those completions take over the rest of the frame.
    size_t from = n;
    // Each round advances tweens added by the previous completions, so a chain of short calls can
    // finish within one frame. The guard bounds chains that keep restarting themselves.
    for (int guard = 0; guard < 64; ++guard) {
        std::vector<Due> more;
        size_t end = tweens_.size();
        for (size_t i = from; i < end; ++i) {
            Data& d = *tweens_[i];
            if (d.dead || d.paused || d.credit <= 0) continue;
            double credit = d.credit;
            // Credit is spent once; tweens without any wait for the next update.
            d.credit = 0;
            double dt = d.unscaled ? credit : credit * timeScale;
            double over = 0;
            if (Advance(d, dt, over)) {
                double overReal = d.unscaled ? over : (timeScale > 0 ? over / timeScale : 0.0);
                // Times here count back from the frame's end, which is enough to order one round.
                more.push_back({-overReal, i, d.id, overReal});
            }
        }
        from = end;
        if (more.empty()) break;
        CompleteInDueOrder(more);
    }
    for (size_t i = n; i < tweens_.size(); ++i) tweens_[i]->credit = 0;
    --updating_;
    Compact();
}

void TweenManager::CompleteInDueOrder(std::vector<Due>& due) {
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.realTime < b.realTime || (a.realTime == b.realTime && a.order < b.order);
    });
    for (auto& e : due) {
        // Looked up again because an earlier callback may have killed this tween.
        Data* d = Find(e.id);
        if (!d) continue;
        currentCredit_ = e.overshootReal;
        Complete(*d);
        currentCredit_ = 0;
    }
}

void TweenManager::Compact() {
    if (updating_ > 0) return;
    std::erase_if(tweens_, [](const std::unique_ptr<Data>& d) { return d->dead; });
}

size_t TweenManager::ActiveCount() const { return byId_.size(); }

// No callbacks run. nextId_ keeps counting, so an old handle cannot match a later tween.
void TweenManager::Clear() {
    tweens_.clear();
    byId_.clear();
}

}  // namespace engine
