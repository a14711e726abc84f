#pragma once
// What every fuzz target uses: a check that stops the run where it fails.

inline void Require(bool condition) {
    if (!condition) __builtin_trap();
}
