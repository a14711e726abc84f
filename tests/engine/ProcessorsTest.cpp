#include "engine/Processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

#include "engine/render/RowBands.h"

namespace {

// The processors this thread may run on now.
std::vector<int> Allowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> out;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) out.push_back(cpu);
    return out;
}

struct Counted {
    bool pinned = false;
    int processors = 0;
    int fillThreads = 0;
};

// On a thread of its own, restricted to `cpus` (affinity is per thread on Linux, so the rest of
// the test run keeps its processors).
Counted CountOn(const std::vector<int>& cpus) {
    Counted c;
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cpus) CPU_SET(cpu, &set);
        c.pinned = sched_setaffinity(0, sizeof set, &set) == 0;
        c.processors = engine::UsableProcessors();
        c.fillThreads = engine::RowBands::DefaultThreads();
    }).join();
    return c;
}

}  // namespace

// Thread pools count the processors the process is given (taskset, a container's cpuset), not
// the machine's cores.
TEST(ProcessorsTest, CountsTheAffinityMaskNotTheMachine) {
    const std::vector<int> allowed = Allowed();
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(engine::UsableProcessors(), int(allowed.size()));

    const Counted one = CountOn({allowed[0]});
    ASSERT_TRUE(one.pinned);
    EXPECT_EQ(one.processors, 1);
    EXPECT_EQ(one.fillThreads, 1);
    if (allowed.size() >= 2) {
        const Counted two = CountOn({allowed[0], allowed[1]});
        ASSERT_TRUE(two.pinned);
        EXPECT_EQ(two.processors, 2);
        EXPECT_EQ(two.fillThreads, 2);
    }
}
