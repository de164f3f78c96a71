// The C heap's thresholds, through glibc's mallopt.
#include "platform/heap.h"

#include <malloc.h>

#include <climits>

namespace orv {

bool keepFreedHeap(std::size_t kept, std::size_t direct)
{
    if (kept > INT_MAX || direct > INT_MAX)
        return false;
    const bool mapped = mallopt(M_MMAP_THRESHOLD, static_cast<int>(direct)) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kept)) == 1;
    return mapped && trimmed;
}

} // namespace orv
