#pragma once

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace juce
{
// JUCE's own dispatch step on Linux (what MessageManager::runDispatchLoopUntil calls).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace Kelvra::Bench
{
/** CPU time of the calling thread, in seconds. */
inline double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

/** The slowest of several calls: wall-clock and CPU time of the calling thread, in milliseconds. */
struct Timings
{
    template <typename Call>
    void add (Call&& call)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto cpuStart = threadCpuSeconds();
        call();
        cpu = std::max (cpu, 1.0e3 * (threadCpuSeconds() - cpuStart));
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

/** CPU seconds so far of every thread of the process, by thread id. */
inline std::map<pid_t, double> cpuSecondsOfEveryThread()
{
    std::map<pid_t, double> result;

    if (auto* tasks = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (tasks))
        {
            if (entry->d_name[0] == '.')
                continue;

            const auto tid = (pid_t) std::stol (entry->d_name);
            // The CPU clock of a thread of this process, made as pthread_getcpuclockid makes it.
            const auto clock = (clockid_t) ((~(unsigned) tid) << 3) | 6;
            timespec ts {};

            if (clock_gettime (clock, &ts) == 0)
                result[tid] = (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
        }

        closedir (tasks);
    }

    return result;
}

/** The name of a thread of this process ("Pool", "IR Thread", "JUCE Timer"...), or "?". */
inline std::string threadName (pid_t tid)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (tid) + "/comm");
    std::string name;
    std::getline (file, name);
    return name.empty() ? "?" : name;
}

/** How many times each real-time case runs. A machine's speed can move by a third from one minute
    to the next (a virtual machine's neighbours, its clock): Google Benchmark reports every run and
    their median, and the goals' table reads the median. */
constexpr int realTimeRuns = 3;

/** What a real-time run measured. Every figure counts the audio thread's CPU time inside the block
    calls and the CPU time of every other thread of the process but the benchmark's own main thread
    (the processor's tail threads, the worker pool, JUCE's timer thread), as a host's load meter
    would see it. When the run keeps the message loop going, as a host does, the main thread is the
    message thread and what it does meanwhile (the timers' and posted callbacks) counts too. */
struct RealTimeResult
{
    double blockSeconds = 0.0;
    double audioSeconds = 0.0;
    double callCpu = 0.0; // the audio thread inside the calls
    double otherThreadsCpu = 0.0; // every other thread but the main one
    double messageThreadCpu = 0.0; // the main thread, while it runs the message loop
    double clockCpu = 0.0; // what reading the CPU clock adds to the blocks' figures, taken off them
    std::map<std::string, double> otherThreadsByName; // the same, by thread name
    std::vector<double> callCpus, callWalls;
    bool runsMessageLoop = false;

    /** Counters, as shares of the real-time budget (every figure of the audio thread without the
        cost of reading its CPU clock around each block, which `clock` gives):
        cpu:          all threads' CPU time / audio time (the share of one core);
        audio_thread: the audio thread's share, other_threads: the other threads' share,
        message_thread: the message thread's share (only when the run kept the message loop);
        other <name>: the share of the other threads of that name (those above 0.001 %);
        worst:        CPU time of the slowest block / one block's time;
        worst_wall:   wall-clock time of the slowest block / one block's time (scheduling included);
        p99_9:        the 99.9th percentile of the blocks' CPU time / one block's time. */
    void report (benchmark::State& state) const
    {
        auto cpus = callCpus;
        std::sort (cpus.begin(), cpus.end());
        state.counters["cpu"] = (callCpu + otherThreadsCpu + messageThreadCpu) / audioSeconds;
        state.counters["audio_thread"] = callCpu / audioSeconds;
        state.counters["other_threads"] = otherThreadsCpu / audioSeconds;

        if (runsMessageLoop)
            state.counters["message_thread"] = messageThreadCpu / audioSeconds;

        for (const auto& [name, cpu] : otherThreadsByName)
            if (cpu / audioSeconds > 1.0e-5)
                state.counters["other " + name] = cpu / audioSeconds;
        state.counters["worst"] = cpus.empty() ? 0.0 : cpus.back() / blockSeconds;
        state.counters["worst_wall"] = callWalls.empty() ? 0.0 : *std::max_element (callWalls.begin(), callWalls.end()) / blockSeconds;
        state.counters["p99_9"] = cpus.empty() ? 0.0 : cpus[(size_t) (0.999 * (double) (cpus.size() - 1))] / blockSeconds;
        state.counters["blocks"] = (double) cpus.size();
        state.counters["clock"] = clockCpu / audioSeconds;
    }
};

/** How many blocks `playInRealTime` calls in all (the warm-up's and the measured ones). */
inline int blocksOfRun (double sampleRate, int blockSize, double seconds, double warmUpSeconds)
{
    const auto blockSeconds = blockSize / sampleRate;
    return (int) (warmUpSeconds / blockSeconds) + std::max (1, (int) (seconds / blockSeconds));
}

/** Calls `block (index)` once per block of `blockSize` samples at `sampleRate` for `seconds` after
    `warmUpSeconds`, in real time (each block when a device would ask for it) on a thread of
    real-time priority (the highest normal priority when the system refuses one). With
    `runMessageLoop` the calling thread, which must be the message thread, dispatches messages
    meanwhile, as a host's message thread would. `afterBlock (index)`, when given, runs on the
    same thread right after each block, outside the measured time (for what the benchmark itself
    observes). */
inline RealTimeResult playInRealTime (double sampleRate, int blockSize, double seconds, double warmUpSeconds,
                                      const std::function<void (int)>& block, bool runMessageLoop = false,
                                      const std::function<void (int)>& afterBlock = {})
{
    using Clock = std::chrono::steady_clock;

    struct AudioThread : juce::Thread
    {
        explicit AudioThread (std::function<void()> f) : juce::Thread ("Audio"), function (std::move (f)) {}
        void run() override { function(); }
        std::function<void()> function;
    };

    RealTimeResult result;
    result.runsMessageLoop = runMessageLoop;
    result.blockSeconds = blockSize / sampleRate;
    const auto warmUpBlocks = (int) (warmUpSeconds / result.blockSeconds);
    const auto measuredBlocks = std::max (1, (int) (seconds / result.blockSeconds));
    result.callCpus.reserve ((size_t) measuredBlocks);
    std::vector<double> clockCpus;
    clockCpus.reserve ((size_t) measuredBlocks);
    result.callWalls.reserve ((size_t) measuredBlocks);
    std::map<pid_t, double> before, after;
    pid_t audioTid = 0;
    std::atomic<bool> finished { false };

    AudioThread audio ([&] {
        audioTid = (pid_t) gettid();
        auto deadline = Clock::now();

        for (int b = 0; b < warmUpBlocks + measuredBlocks; ++b)
        {
            if (b == warmUpBlocks)
                before = cpuSecondsOfEveryThread();

            // An empty window first, read as each block's is: what reading the clock adds to a
            // block's CPU time (a system call), taken off below.
            const auto clockStart = threadCpuSeconds();
            const auto start = Clock::now();
            const auto cpuStart = threadCpuSeconds();
            block (b);
            const auto cpu = threadCpuSeconds() - cpuStart;
            const auto wall = std::chrono::duration<double> (Clock::now() - start).count();

            if (b >= warmUpBlocks)
            {
                result.callCpus.push_back (cpu);
                result.callWalls.push_back (wall);
                result.callCpu += cpu;
                clockCpus.push_back (cpuStart - clockStart);
            }

            if (afterBlock)
                afterBlock (b);

            deadline += std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (result.blockSeconds));
            std::this_thread::sleep_until (deadline);
        }

        after = cpuSecondsOfEveryThread();
        finished = true;

        // Wakes the message loop to see that the run is over (after the measurement).
        if (runMessageLoop)
            juce::MessageManager::callAsync ([] {});
    });

    if (! audio.startRealtimeThread (juce::Thread::RealtimeOptions { 8, 0 }))
        audio.startThread (juce::Thread::Priority::highest);

    while (runMessageLoop && ! finished)
        juce::dispatchNextMessageOnSystemQueue (false);

    audio.waitForThreadToExit (-1);

    // The clock's part: the median empty window, off every block (never below nothing).
    if (! clockCpus.empty())
    {
        std::nth_element (clockCpus.begin(), clockCpus.begin() + (long) clockCpus.size() / 2, clockCpus.end());
        const auto clock = clockCpus[clockCpus.size() / 2];
        result.callCpu = 0.0;

        for (auto& cpu : result.callCpus)
        {
            const auto net = std::max (0.0, cpu - clock);
            result.clockCpu += cpu - net;
            cpu = net;
            result.callCpu += net;
        }
    }

    const auto mainTid = getpid();

    for (const auto& [tid, cpu] : after)
    {
        if (tid == mainTid && runMessageLoop)
            result.messageThreadCpu = cpu - before[tid];

        if (tid == mainTid || tid == audioTid)
            continue;

        const auto used = cpu - (before.count (tid) > 0 ? before[tid] : 0.0);
        result.otherThreadsCpu += used;
        result.otherThreadsByName[threadName (tid)] += used;
    }

    result.audioSeconds = measuredBlocks * result.blockSeconds;
    return result;
}
} // namespace Kelvra::Bench
