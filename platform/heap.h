// How the C heap treats memory the program frees.
#pragma once

#include <cstddef>

namespace orv {

// Keeps memory that is freed for the next allocations of the process
// instead of giving it back to the system as soon as it is free: up to
// kept bytes free at the heap's top stay, and blocks below direct bytes come
// from the heap rather than from mappings of their own that go back when
// freed. False when the C library refuses either setting.
bool keepFreedHeap(std::size_t kept, std::size_t direct);

} // namespace orv
