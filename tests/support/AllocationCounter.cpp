#include "support/AllocationCounter.h"
#include "support/Sanitizers.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

// The C allocation functions of this test executable count what they do on a thread that asks
// for it, then hand over to the C library. JUCE allocates through them directly, the C++
// operators through them too. Sanitizers bring their own allocator, so nothing is counted there.
#if TAKTIVA_UNDER_SANITIZER
    #define TAKTIVA_COUNT_ALLOCATIONS 0
#else
    #define TAKTIVA_COUNT_ALLOCATIONS 1
#endif

namespace
{
thread_local bool counting = false;
thread_local int counted = 0;

// Out of line, so that a debugger can break on a counted allocation.
[[gnu::noinline]] void noteAllocation()
{
    ++counted;
}

inline void note()
{
    if (counting)
        noteAllocation();
}
} // namespace

#if TAKTIVA_COUNT_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        note();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        note();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        note();
        return __libc_realloc (p, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        note();
        auto* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }

    void free (void* p)
    {
        if (p != nullptr)
            note();

        __libc_free (p);
    }
}
#endif

namespace Kelvra::Testing
{
AllocationCounter::AllocationCounter() : wasCounting (counting), start (counted)
{
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = wasCounting;
}

int AllocationCounter::getCount() const
{
    return counted - start;
}

bool AllocationCounter::isAvailable()
{
    return TAKTIVA_COUNT_ALLOCATIONS != 0;
}
} // namespace Kelvra::Testing
