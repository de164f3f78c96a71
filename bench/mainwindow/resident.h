// The process's resident memory, for the benchmarks that watch it.
#pragma once

#include <unistd.h>

#include <cstdio>

namespace benchprogram {

inline double rssMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

} // namespace benchprogram
