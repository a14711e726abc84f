#pragma once
// Base of nodes and components, and the weak handle that outlives them safely.
//
// Rule of the codebase: a callback that may run after the current frame (tween, delayed call,
// animation completion, event, routine) captures a Ref<T>, never a raw pointer or reference.
// A Ref resolves to null once its object is destroyed, so the callback can check that what it
// touches still exists.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

// Slot + generation registry. Slots are reused; the generation tells old handles apart.
class ObjectRegistry {
public:
    struct Id {
        uint32_t slot = 0;
        uint32_t generation = 0;  // 0 = null handle
        bool operator==(const Id&) const = default;
    };
    static Id Register(Object* object);
    static void Unregister(Id id);
    static Object* Resolve(Id id);
    static size_t LiveCount();

private:
    struct Entry {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Entry>& Entries();
    static std::vector<uint32_t>& FreeSlots();
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectRegistry::Id GetId() const { return id_; }
    // True once Destroy was requested; the object is still in memory until the end of the frame.
    bool IsDestroying() const { return destroying_; }

protected:
    friend class Node;
    friend class Scene;
    bool destroying_ = false;

private:
    ObjectRegistry::Id id_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* object) : id_(object ? object->GetId() : ObjectRegistry::Id{}) {}
    template <class U>
    Ref(const Ref<U>& other) requires std::is_convertible_v<U*, T*> : id_(other.RawId()) {}

    // Null when the object was destroyed (or is being destroyed at the end of this frame).
    // A live id names the very object the Ref was made from, a T, so no cast has to check its
    // type; an object being destroyed (the only time its type is partly gone) reads null first.
    T* Get() const {
        Object* o = ObjectRegistry::Resolve(id_);
        if (!o || o->IsDestroying()) return nullptr;
        if constexpr (requires { static_cast<T*>(o); }) return static_cast<T*>(o);
        else return dynamic_cast<T*>(o);
    }
    // Like Get, but still resolves an object whose destruction is pending this frame.
    T* GetEvenIfDestroying() const { return dynamic_cast<T*>(ObjectRegistry::Resolve(id_)); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return Get() == nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(const T* o) const { return Get() == o; }
    ObjectRegistry::Id RawId() const { return id_; }

private:
    ObjectRegistry::Id id_;
};

}  // namespace engine
