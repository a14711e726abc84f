#pragma once
// Base of every scene-wide controller. The newest object of a type replaces the older one:
// creating a second destroys the first one's node. Subclasses that override Awake call
// Singleton<T>::Awake() first.

#include <string>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Scene.h"

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() { return instance_.Get(); }

    bool dontDestroyOnLoad = false;

    void Awake() override {
        static const engine::ResetHook forget(std::string("Singleton<") + typeid(T).name() + ">", [] { instance_ = nullptr; });
        T* current = instance_.Get();
        if (current && current != static_cast<engine::Component*>(this)) engine::Node::Destroy(current->GetNode());
        T* found = engine::Scene::Current().FindComponent<T>();
        instance_ = found ? found : dynamic_cast<T*>(this);
        if (dontDestroyOnLoad) GetNode()->DontDestroyOnLoad();
    }

private:
    static inline engine::Ref<T> instance_;
};
