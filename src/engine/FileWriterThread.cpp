/*
 * Hands writes from callers to one worker through a queue guarded by mutex_. Put wakes the worker,
 * Run takes one write at a time, and WaitIdle sleeps until the queue is empty and busy_ is false.
 */
#include "engine/FileWriterThread.h"

#include "engine/Threads.h"

namespace engine {

FileWriterThread::FileWriterThread() {
    if constexpr (kHasThreads) thread_ = std::thread([this] { Run(); });
}

FileWriterThread::~FileWriterThread() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the worker can't miss it between testing its condition and going
        // to sleep.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FileWriterThread::Put(Write write, bool supersedes) {
    if (!thread_.joinable()) {
        lastError_ = write(lastError_);  // no threads in this build: written here and now
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // A write already running has left the queue and still finishes first.
        if (supersedes) queue_.clear();
        queue_.push_back(std::move(write));
    }
    wake_.notify_all();
}

void FileWriterThread::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void FileWriterThread::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping with nothing left to write
        Write write = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        const std::string last = lastError_;
        // Unlocked while writing, so Put never waits for the disk.
        lock.unlock();
        std::string error = write(last);
        lock.lock();
        busy_ = false;
        lastError_ = std::move(error);
        idle_.notify_all();
    }
}

}  // namespace engine
