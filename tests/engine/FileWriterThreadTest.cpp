#include "engine/FileWriterThread.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace {

// A write that supersedes drops only the writes still waiting: the one running finishes, the
// ones queued after it still run, in order, and each hears what the write before it said.
TEST(FileWriterThreadTest, RunsInOrderAndASupersedingWriteDropsOnlyThoseWaiting) {
    std::vector<std::string> ran;  // written by the writer thread only, read after WaitIdle
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    engine::FileWriterThread writer;
    auto step = [&ran](std::string name, std::string error) {
        return [&ran, name, error](const std::string& last) {
            ran.push_back(name + "<" + last);
            return error;
        };
    };
    writer.Put(
        [&, released](const std::string&) {
            started.set_value();
            released.wait();
            ran.push_back("running");
            return std::string("disk full");
        },
        false);
    started.get_future().wait();
    writer.Put(step("stale append", ""), false);
    writer.Put(step("stale snapshot", ""), true);
    writer.Put(step("snapshot", "still full"), true);
    writer.Put(step("append", ""), false);
    release.set_value();
    writer.WaitIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"running", "snapshot<disk full", "append<still full"}));
}

TEST(FileWriterThreadTest, TheEndWritesWhatIsStillQueued) {
    int written = 0;
    {
        engine::FileWriterThread writer;
        for (int i = 0; i < 20; ++i)
            writer.Put(
                [&written](const std::string&) {
                    ++written;
                    return std::string();
                },
                false);
    }
    EXPECT_EQ(written, 20);
}

}  // namespace
