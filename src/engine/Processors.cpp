#include "engine/Processors.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#if defined(__linux__)
#include <sched.h>

#include <vector>
#endif

namespace engine {

int UsableProcessors() {
#if defined(__linux__)
    // The mask may be wider than cpu_set_t on machines with many processors: grow until it fits.
    for (size_t cpus = CPU_SETSIZE; cpus <= (size_t(1) << 16); cpus *= 2) {
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        std::vector<unsigned char> storage(bytes);
        auto* set = reinterpret_cast<cpu_set_t*>(storage.data());
        if (sched_getaffinity(0, bytes, set) == 0) return std::max(1, CPU_COUNT_S(bytes, set));
        if (errno != EINVAL) break;
    }
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace engine
