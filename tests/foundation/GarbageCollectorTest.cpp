/*
 * Checks when objects made with Events::makeCollected die: not when the last outside reference
 * goes, but at a later sweep of the collector, on the message thread. A Tracked object reports its
 * own destruction through two atomics owned by the fixture. The tests drop references, sweep by
 * hand or pump the message loop, and then read those atomics.
 */
#include "support/TestSupport.h"

#include "foundation/GarbageCollector.h"
#include "foundation/Threads.h"

#include <atomic>
#include <thread>

using namespace Kelvra;

namespace
{
struct Tracked
{
    explicit Tracked (std::atomic<int>& destroyedCount, std::atomic<bool>& onMessageThread)
        : destroyed (destroyedCount), messageThread (onMessageThread)
    {
    }

    ~Tracked()
    {
        // The thread is stored before the count rises, so a test that sees the count at 1 also
        // reads the flag set here.
        messageThread = Threads::isMessageThread();
        ++destroyed;
    }

    std::atomic<int>& destroyed;
    std::atomic<bool>& messageThread;
};

class GarbageCollection : public Testing::Test
{
protected:
    std::atomic<int> destroyed { 0 };
    std::atomic<bool> onMessageThread { false };
};

TEST_F (GarbageCollection, ReleasedObjectIsDestroyedAtTheNextSweepOnTheMessageThread)
{
    auto object = Events::makeCollected<Tracked> (destroyed, onMessageThread);

    // Released on another thread, as the audio thread would: that only drops a count.
    std::thread audio ([local = std::move (object)]() mutable { local.reset(); });
    audio.join();
    EXPECT_EQ (destroyed.load(), 0);

    ASSERT_TRUE (Testing::pumpUntil ([&] { return destroyed.load() == 1; }));
    EXPECT_TRUE (onMessageThread.load());
}

TEST_F (GarbageCollection, ObjectStillReferencedSurvivesEverySweep)
{
    auto& collector = Singleton::get<Events::GarbageCollector>();
    // Clears what was already unreferenced, so the sweeps below cannot lower the held count on
    // account of other objects.
    collector.sweep();
    auto object = Events::makeCollected<Tracked> (destroyed, onMessageThread);
    const auto heldBefore = collector.getNumHeld();

    collector.sweep();
    Testing::pumpFor (3 * Events::GarbageCollector::sweepPeriodMs);
    EXPECT_EQ (destroyed.load(), 0);
    EXPECT_EQ (collector.getNumHeld(), heldBefore);

    object.reset();
    collector.sweep();
    EXPECT_EQ (destroyed.load(), 1);
}

TEST_F (GarbageCollection, ObjectsAddedFromWorkerThreadsAreKeptUntilReleased)
{
    std::vector<std::shared_ptr<Tracked>> kept (64);
    std::vector<std::thread> workers;

    for (size_t w = 0; w < 4; ++w)
        workers.emplace_back ([&, w] {
            // Worker w fills slots w, w + 4, w + 8 and so on, 16 each, so no two threads write the
            // same slot and the vector needs no lock.
            for (size_t i = w; i < kept.size(); i += 4)
                kept[i] = Events::makeCollected<Tracked> (destroyed, onMessageThread);
        });

    for (auto& w : workers)
        w.join();

    Singleton::get<Events::GarbageCollector>().sweep();
    EXPECT_EQ (destroyed.load(), 0);

    kept.clear();
    Singleton::get<Events::GarbageCollector>().sweep();
    EXPECT_EQ (destroyed.load(), 64);
}

TEST_F (GarbageCollection, ShutdownReleasesObjectsStillReferencedElsewhere)
{
    auto object = Events::makeCollected<Tracked> (destroyed, onMessageThread);
    // One count is this pointer, the other is the collector's.
    EXPECT_EQ (object.use_count(), 2);

    Singleton::ShutdownDeleter::shutdownNow();
    EXPECT_EQ (object.use_count(), 1);
    EXPECT_EQ (destroyed.load(), 0);
}
} // namespace
