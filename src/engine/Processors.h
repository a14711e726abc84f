#pragma once
// How many processors this process may run on: the CPU affinity mask (taskset, a container's
// cpuset), not every core the machine has. Thread pools size themselves by it, so a game or a
// solver given two cores starts two threads, not fifteen.

namespace engine {

// Processors in the calling thread's affinity mask; the machine's count when the mask cannot be
// read; never less than 1.
int UsableProcessors();

}  // namespace engine
