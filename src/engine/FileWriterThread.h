#pragma once
// One thread that does a store's file writes in the order they were asked for, so a frame that
// saves pays only for the bytes it hands over and never waits for the disk. A write that holds
// everything (a whole snapshot) supersedes the writes still waiting: they would only be
// overwritten. Each write hears what the one before it said, so a failure is logged once, until
// a write works again. A build without threads (the browser) writes at once, in Put.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class FileWriterThread {
public:
    // Returns "" when the write worked, else why not; `lastError` is what the write before it
    // returned.
    using Write = std::function<std::string(const std::string& lastError)>;

    FileWriterThread();
    // Does what is still queued, then ends the thread.
    ~FileWriterThread();
    FileWriterThread(const FileWriterThread&) = delete;
    FileWriterThread& operator=(const FileWriterThread&) = delete;

    // Queues `write`; one that `supersedes` drops the writes that have not started.
    void Put(Write write, bool supersedes);
    // Returns once every write queued so far is done.
    void WaitIdle();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Write> queue_;
    bool busy_ = false;
    bool stop_ = false;
    std::string lastError_;
    std::thread thread_;  // last: it starts once everything above exists (none without threads)
};

}  // namespace engine
