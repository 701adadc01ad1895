/*
 * These definitions take the place of the C library's locking and waiting functions, count calls
 * on a thread that has switched counting on, and then pass each call on unchanged. Locks count
 * when the calling code lies in a given address range; waits count wherever they come from on that
 * thread. The counters belong to the thread and only grow, so a `BlockingCalls` object notes their
 * values at its start and reports the difference. `findModule` supplies the address range its
 * constructor needs. An object has to be created, read and destroyed on the thread it measures.
 */
#include "BlockingCalls.h"

#include "support/Sanitizers.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <unistd.h>

// The host executable defines these C library functions (exported to the modules it loads), counts
// what happens on a counting thread and hands over to the C library's own.

namespace
{
// All of this state is per thread, so the wrappers need no lock of their own, and calls on other
// threads go uncounted.
thread_local bool counting = false;
// The range is half-open, and the initial 0 to 0 contains no address.
thread_local uintptr_t rangeBegin = 0, rangeEnd = 0;
thread_local int mutexLocks = 0, waits = 0;

/** The C library's own function: looked up once, without a guard (a lookup that races with
    another gives the same address). */
template <typename Function>
Function next (Function& slot, const char* name)
{
    // RTLD_NEXT searches the objects after this one. An ordinary lookup could find the wrapper
    // itself, which would then call itself without end. The slots start as constant null pointers,
    // so they also work for calls made before the program's constructors have run.
    if (slot == nullptr)
        slot = reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));

    return slot;
}

// `caller` is the address the lock call returns to, which identifies the code that made it. With a
// range of 0x1000 to 0x2000, a return to 0x1ffc counts and one to 0x2000 does not. A lock taken
// inside another library on the module's behalf has that library's address and stays out.
inline void noteLock (void* caller)
{
    const auto address = reinterpret_cast<uintptr_t> (caller);

    if (counting && address >= rangeBegin && address < rangeEnd)
        ++mutexLocks;
}

// There is no address test here: a module may also wait through another library, and that holds up
// the thread just the same.
inline void noteWait()
{
    if (counting)
        ++waits;
}
} // namespace

// A sanitizer intercepts these functions itself: there the host counts nothing (the tests that
// count skip themselves, as they do without the allocation counter).
#if ! TAKTIVA_UNDER_SANITIZER
extern "C"
{
    // The return address must be taken in the exported function itself, since in a helper it could
    // point back into this wrapper. The call is counted before it is made, so an uncontended lock
    // counts like a contended one.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        static decltype (&::pthread_mutex_lock) slot = nullptr;
        const auto real = next (slot, "pthread_mutex_lock");
        noteLock (__builtin_return_address (0));
        return real (mutex);
    }

    // Counts as one lock even if the time runs out and the mutex is not obtained.
    int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* until)
    {
        static decltype (&::pthread_mutex_timedlock) slot = nullptr;
        const auto real = next (slot, "pthread_mutex_timedlock");
        noteLock (__builtin_return_address (0));
        return real (mutex, until);
    }

    // Read and write locks go into the same counter as mutexes.
    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        static decltype (&::pthread_rwlock_rdlock) slot = nullptr;
        const auto real = next (slot, "pthread_rwlock_rdlock");
        noteLock (__builtin_return_address (0));
        return real (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        static decltype (&::pthread_rwlock_wrlock) slot = nullptr;
        const auto real = next (slot, "pthread_rwlock_wrlock");
        noteLock (__builtin_return_address (0));
        return real (lock);
    }

    // Each call counts, so a loop that wakes twice before its condition holds adds two.
    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        static decltype (&::pthread_cond_wait) slot = nullptr;
        const auto real = next (slot, "pthread_cond_wait");
        noteWait();
        return real (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
    {
        static decltype (&::pthread_cond_timedwait) slot = nullptr;
        const auto real = next (slot, "pthread_cond_timedwait");
        noteWait();
        return real (condition, mutex, until);
    }

    // Counts even if the semaphore is available and the call returns at once.
    int sem_wait (sem_t* semaphore)
    {
        static decltype (&::sem_wait) slot = nullptr;
        const auto real = next (slot, "sem_wait");
        noteWait();
        return real (semaphore);
    }

    int sem_timedwait (sem_t* semaphore, const struct timespec* until)
    {
        static decltype (&::sem_timedwait) slot = nullptr;
        const auto real = next (slot, "sem_timedwait");
        noteWait();
        return real (semaphore, until);
    }

    int nanosleep (const struct timespec* duration, struct timespec* remaining)
    {
        static decltype (&::nanosleep) slot = nullptr;
        const auto real = next (slot, "nanosleep");
        noteWait();
        return real (duration, remaining);
    }

    int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration, struct timespec* remaining)
    {
        static decltype (&::clock_nanosleep) slot = nullptr;
        const auto real = next (slot, "clock_nanosleep");
        noteWait();
        return real (clock, flags, duration, remaining);
    }

    int usleep (useconds_t microseconds)
    {
        static decltype (&::usleep) slot = nullptr;
        const auto real = next (slot, "usleep");
        noteWait();
        return real (microseconds);
    }

    // Yielding does not block, but it gives up the processor, so it counts as a wait.
    int sched_yield()
    {
        static decltype (&::sched_yield) slot = nullptr;
        const auto real = next (slot, "sched_yield");
        noteWait();
        return real();
    }
}
#endif

namespace Kelvra::Testing
{
// The starting values are taken and the range is set before counting begins. Use one object at a
// time per thread: a second would replace the range, and whichever is destroyed first ends
// counting for both.
BlockingCalls::BlockingCalls (uintptr_t begin, uintptr_t end)
    : startLocks (mutexLocks), startWaits (waits)
{
    rangeBegin = begin;
    rangeEnd = end;
    counting = true;
}

BlockingCalls::~BlockingCalls()
{
    counting = false;
}

// If the thread's counter stood at 7 at construction and is 9 now, the result is 2. Read from
// another thread, it would use that thread's unrelated counter.
int BlockingCalls::getMutexLocks() const
{
    return mutexLocks - startLocks;
}

int BlockingCalls::getWaits() const
{
    return waits - startWaits;
}

// Finds the address range of a loaded module's executable code. `name` may be any part of its
// path, and the first match in the loader's order is taken. The module must already be loaded; if
// none matches, both results are 0, a range in which no lock is counted.
void BlockingCalls::findModule (const char* name, uintptr_t& begin, uintptr_t& end)
{
    struct Search
    {
        const char* name;
        uintptr_t begin = 0, end = 0;
    } search { name };

    ::dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* data) {
            auto& s = *static_cast<Search*> (data);

            // Returning 0 goes on to the next loaded object; the 1 further down ends the search.
            if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, s.name) == nullptr)
                return 0;

            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& header = info->dlpi_phdr[i];

                // Only executable segments matter, as return addresses point into code. If a
                // module has several, the last one's range remains.
                if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0)
                {
                    // Segment addresses are relative to where the module was loaded: a base of
                    // 0x40000, an address of 0x1000 and a size of 0x3000 give 0x41000 to 0x44000.
                    s.begin = info->dlpi_addr + header.p_vaddr;
                    s.end = s.begin + header.p_memsz;
                }
            }

            return 1;
        },
        &search);

    begin = search.begin;
    end = search.end;
}
} // namespace Kelvra::Testing
