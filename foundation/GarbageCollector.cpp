/*
 * Holds a reference to each shared object and drops it once no other owner is left. The shared
 * timer's callback counts elapsed periods and starts the sweeps. The lock guards only the list:
 * objects are moved out under it and destroyed after it is released.
 */
#include "foundation/GarbageCollector.h"

#include <algorithm>

namespace Kelvra::Events
{
GarbageCollector::GarbageCollector()
    : timer (Singleton::get<SharedTimer>(),
             CallbackFunc { [this]
                            {
                                // With a limit of 5, a tick worth 7 periods causes one sweep, and
                                // the surplus 2 is dropped.
                                ticksSinceSweep += Singleton::get<SharedTimer>().getPeriodsThisTick();

                                if (ticksSinceSweep < sweepPeriodTicks)
                                    return;

                                ticksSinceSweep = 0;
                                sweep();
                            } },
             false)
{
}

GarbageCollector::~GarbageCollector()
{
    // Swapped out first, so that no object's destructor runs under the lock.
    std::vector<std::shared_ptr<const void>> all;
    {
        const juce::ScopedLock sl (lock);
        all.swap (holders);
    }
    all.clear();
}

void GarbageCollector::sweep()
{
    std::vector<std::shared_ptr<const void>> released;
    {
        const juce::ScopedLock sl (lock);

        // Most sweeps find nothing to free: they only look.
        if (std::none_of (holders.begin(), holders.end(), [] (const auto& holder) { return holder.use_count() < 2; }))
            return;

        std::vector<std::shared_ptr<const void>> kept;
        kept.reserve (holders.size());

        // Moving a pointer leaves its count unchanged, so sorting the holders frees nothing yet.
        for (auto& holder : holders)
            (holder.use_count() < 2 ? released : kept).push_back (std::move (holder));

        holders.swap (kept);
    }

    // Destroyed outside the lock: a destructor may hand new objects to the collector.
    released.clear();
}

int GarbageCollector::getNumHeld() const
{
    const juce::ScopedLock sl (lock);
    return (int) holders.size();
}
} // namespace Kelvra::Events
