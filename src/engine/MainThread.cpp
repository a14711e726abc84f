/*
 * Keeps a mutex-guarded queue of actions that Post fills and Drain runs in posting order.
 */
#include "engine/MainThread.h"

#include <exception>

#include "engine/Log.h"

namespace engine {

namespace {

std::mutex& QueueMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>> q;
    return q;
}

}  // namespace

void MainThread::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(QueueMutex());
    Queue().push_back(std::move(action));
}

void MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        // The lock covers only the swap, so a running action can call Post without deadlock.
        std::lock_guard lock(QueueMutex());
        batch.swap(Queue());
    }
    for (auto& action : batch) {
        // Caught per action, so one failure does not stop the rest.
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error("An action handed to the main thread failed: {}", e.what());
        }
    }
}

void MainThread::Clear() {
    // Declared before the lock, so captured objects are destroyed after the mutex is released.
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(QueueMutex());
    dropped.swap(Queue());
}

size_t MainThread::Pending() {
    std::lock_guard lock(QueueMutex());
    return Queue().size();
}

}  // namespace engine
