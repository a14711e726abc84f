#pragma once
// A few threads that share one software frame by bands of rows. Run hands out the bands to the
// workers and the caller alike and returns once every band is drawn. Workers sleep between
// frames (no spinning), so an idle game costs nothing here.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class RowBands {
public:
    // `threads` counts the caller: 1 runs everything on the caller, with no worker started.
    explicit RowBands(int threads);
    ~RowBands();
    RowBands(const RowBands&) = delete;
    RowBands& operator=(const RowBands&) = delete;

    int Threads() const { return int(workers_.size()) + 1; }
    // job(band) for every band in [0, bands), each once, on any of the threads.
    void Run(int bands, const std::function<void(int)>& job);

    // Threads a frame is worth splitting over here: a few, never more than the machine has.
    static int DefaultThreads();

private:
    void Work();
    void Drain();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int bands_ = 0;
    std::atomic<int> next_{0};
    int busy_ = 0;          // workers inside the current generation
    unsigned generation_ = 0;
    bool stop_ = false;
};

}  // namespace engine
