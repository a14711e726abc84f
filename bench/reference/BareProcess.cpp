// The least a C++ program costs to start and end on this machine: the C++ runtime loaded and
// bound, one line written. Process-start figures sit beside it.
#include <iostream>

int main() {
    std::cout << "spiresiege reference\n";
    return 0;
}
