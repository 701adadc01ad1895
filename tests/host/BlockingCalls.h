#pragma once

#include <cstdint>

namespace Kelvra::Testing
{
/** Counts, on the constructing thread while it exists, the calls this process makes to the C
    library's blocking primitives (the host executable replaces them, so a plug-in it loads calls
    them through here too): mutex locks taken from inside a given code range (the plug-in's), and
    waits of every kind (condition variables, semaphores, sleeps, yields) from anywhere. */
class BlockingCalls
{
public:
    /** `begin` and `end`: the addresses of the code whose mutex locks count. */
    BlockingCalls (uintptr_t begin, uintptr_t end);
    ~BlockingCalls();

    int getMutexLocks() const;
    int getWaits() const;

    /** The code range of the loaded module whose file name contains `name` (0, 0 when none). */
    static void findModule (const char* name, uintptr_t& begin, uintptr_t& end);

private:
    int startLocks = 0, startWaits = 0;
};
} // namespace Kelvra::Testing
