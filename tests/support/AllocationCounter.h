#pragma once

namespace Kelvra::Testing
{
/** Counts the heap allocations and releases made on the constructing thread while it exists
    (through the C allocation functions, which this test executable replaces). */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    int getCount() const;

    /** False in sanitizer builds, which bring their own allocator: nothing is counted there. */
    static bool isAvailable();

private:
    bool wasCounting = false;
    int start = 0;
};
} // namespace Kelvra::Testing
