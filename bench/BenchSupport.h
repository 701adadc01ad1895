#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

namespace Kelvra::Bench
{
/** CPU time of the calling thread, in milliseconds. */
inline double threadCpuMs()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec * 1.0e3 + (double) ts.tv_nsec * 1.0e-6;
}

/** The slowest of several calls: wall-clock and CPU time of the calling thread, in milliseconds. */
struct Timings
{
    template <typename Call>
    void add (Call&& call)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto cpuStart = threadCpuMs();
        call();
        cpu = std::max (cpu, threadCpuMs() - cpuStart);
        wall = std::max (wall, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    /** Counters `<name>_ms` (wall-clock) and `<name>_cpu_ms`. */
    void report (benchmark::State& state, const std::string& name) const
    {
        state.counters[name + "_ms"] = wall;
        state.counters[name + "_cpu_ms"] = cpu;
    }

    double wall = 0.0, cpu = 0.0;
};
} // namespace Kelvra::Bench
