/*
 * Runs a job once for each band number, shared between the caller and a fixed set of worker
 * threads that claim bands from one atomic counter. Run publishes the job under the mutex and
 * bumps the generation to wake the workers, then claims bands itself and waits until busy_ is
 * zero. There is a single job slot, so calls to Run must not overlap or nest.
 */
#include "engine/render/RowBands.h"

#include <algorithm>

#include "engine/Processors.h"
#include "engine/Threads.h"

namespace engine {

RowBands::RowBands(int threads) {
    // Counting from 1 leaves a place for the caller: 4 threads start three workers.
    for (int i = 1; i < std::clamp(threads, 1, 64); ++i) workers_.emplace_back([this] { Work(); });
}

RowBands::~RowBands() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
}

int RowBands::DefaultThreads() {
    if constexpr (!kHasThreads) return 1;
    return std::clamp(UsableProcessors(), 1, 4);
}

void RowBands::Drain() {
    for (int band = next_.fetch_add(1); band < bands_; band = next_.fetch_add(1)) (*job_)(band);
}

void RowBands::Run(int bands, const std::function<void(int)>& job) {
    if (bands <= 0) return;
    if (workers_.empty() || bands == 1) {
        for (int band = 0; band < bands; ++band) job(band);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        bands_ = bands;
        next_.store(0);
        busy_ = int(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    Drain();
    // Every worker checks in for this generation, even one that found no band left, so the
    // job outlives all calls to it.
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
}

void RowBands::Work() {
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The generation test lets a worker that starts late still take the job.
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
        }
        Drain();
        bool last;
        {
            std::lock_guard lock(mutex_);
            last = --busy_ == 0;
        }
        if (last) done_.notify_one();
    }
}

}  // namespace engine
