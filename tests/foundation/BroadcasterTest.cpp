/*
 * Pins the order and lifetime rules of broadcasters and their listeners, then the pacing of the
 * timers built on them. The broadcaster tests mostly append names to one shared list, broadcast by
 * hand and compare the whole list, so a missing, repeated or misplaced call shows. The timer tests
 * pump messages until a condition holds, because ticks need a running message loop. The shared
 * timer comes from a singleton, so listeners and gates are locals that leave it again when their
 * test ends.
 */
#include "support/TestSupport.h"

#include "foundation/Broadcaster.h"
#include "foundation/Singleton.h"
#include "foundation/Threads.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <thread>
#include <vector>

using namespace Kelvra;
using Events::Broadcaster;
using Events::Listener;

namespace
{
class Broadcasters : public Testing::Test
{
protected:
    // Names in the order the callbacks ran. The test framework builds a new fixture for each test,
    // so the list starts empty.
    std::vector<juce::String> calls;

    CallbackFunc record (const juce::String& name)
    {
        // The name is captured by value because the argument is often a temporary that dies before
        // the callback runs. The fixture is captured by pointer and must outlive the listener.
        return [this, name] { calls.push_back (name); };
    }
};

TEST_F (Broadcasters, CallListenersInOrderOfSubscription)
{
    Broadcaster broadcaster;
    Listener a (broadcaster, record ("A"), false);
    Listener b (broadcaster, record ("B"), false);
    Listener c (broadcaster, record ("C"), false);

    broadcaster.broadcast();
    broadcaster.broadcast();
    EXPECT_EQ (calls, (std::vector<juce::String> { "A", "B", "C", "A", "B", "C" }));
}

TEST_F (Broadcasters, CallNowCallsOnceAtConstructionAndAgainOnTheFirstBroadcast)
{
    Broadcaster broadcaster;
    // With true as the last argument the constructor runs the callback itself, so the count is 1
    // before anything is broadcast.
    Listener a (broadcaster, record ("A"), true);
    EXPECT_EQ (calls.size(), 1u);
    broadcaster.broadcast();
    EXPECT_EQ (calls.size(), 2u);
}

TEST_F (Broadcasters, ListenerDestroyedByAnEarlierCallbackIsNotCalled)
{
    Broadcaster broadcaster;
    // Declared before the listener whose callback resets it, so that it is still there whenever
    // that callback runs, but filled last, so that it comes after A and B in the order.
    std::unique_ptr<Listener> c;
    Listener a (broadcaster, [&] { calls.push_back ("A"); c.reset(); }, false);
    Listener b (broadcaster, record ("B"), false);
    c = std::make_unique<Listener> (broadcaster, record ("C"), false);

    broadcaster.broadcast();
    broadcaster.broadcast();
    EXPECT_EQ (calls, (std::vector<juce::String> { "A", "B", "A", "B" }));
    // The destroyed listener has also left the list, not merely been passed over.
    EXPECT_EQ (broadcaster.getNumListeners(), 2);
}

TEST_F (Broadcasters, ListenerThatDestroysItselfInItsCallbackIsSafe)
{
    Broadcaster broadcaster;
    std::unique_ptr<Listener> self;
    // The name is recorded first, because the reset destroys the very listener whose callback is
    // running.
    self = std::make_unique<Listener> (broadcaster, [&] { calls.push_back ("self"); self.reset(); }, false);
    Listener after (broadcaster, record ("after"), false);

    broadcaster.broadcast();
    broadcaster.broadcast();
    // The first broadcast gives self and after, the second only after: the removal in mid-pass
    // must not make the pass skip the next listener.
    EXPECT_EQ (calls, (std::vector<juce::String> { "self", "after", "after" }));
}

TEST_F (Broadcasters, ListenerSubscribedInsideACallbackIsCalledFromTheNextBroadcast)
{
    Broadcaster broadcaster;
    std::unique_ptr<Listener> late;
    Listener a (broadcaster, [&] {
        calls.push_back ("A");
        // Creates the listener once only. Without the check each later call of A would replace it
        // with a new one, which would again have to wait for the next broadcast.
        if (late == nullptr)
            late = std::make_unique<Listener> (broadcaster, record ("late"), false);
    }, false);

    broadcaster.broadcast();
    EXPECT_EQ (calls, (std::vector<juce::String> { "A" }));
    broadcaster.broadcast();
    EXPECT_EQ (calls, (std::vector<juce::String> { "A", "A", "late" }));
}

TEST_F (Broadcasters, BroadcasterDestroyedFirstLeavesItsListenersHarmless)
{
    auto broadcaster = std::make_unique<Broadcaster>();
    Listener a (*broadcaster, record ("A"), false);
    broadcaster->broadcast();
    broadcaster.reset();
    // The listener outlives its broadcaster here, so removal must not touch the destroyed object,
    // and the callback called by hand on the next line must add no second A.
    EXPECT_NO_THROW (a.remover());
    a.callback();
    EXPECT_EQ (calls, (std::vector<juce::String> { "A" }));
}

TEST_F (Broadcasters, ListenerAddedTwiceIsCalledOncePerBroadcast)
{
    Broadcaster broadcaster;
    Listener a (broadcaster, record ("A"), false);
    // The constructor has already subscribed it, so this is a second add to the same broadcaster
    // and must not produce a second call.
    broadcaster.add (a);
    broadcaster.broadcast();
    EXPECT_EQ (calls.size(), 1u);
    broadcaster.add (a);
    broadcaster.broadcast();
    EXPECT_EQ (calls.size(), 2u);
}

TEST_F (Broadcasters, ListenerMovedToAnotherBroadcasterLeavesTheFirst)
{
    Broadcaster first, second;
    Listener a (first, record ("A"), false);
    // Adding to the second broadcaster also takes the listener out of the first, whose broadcast
    // then reaches nobody.
    second.add (a);
    first.broadcast();
    EXPECT_TRUE (calls.empty());
    second.broadcast();
    EXPECT_EQ (calls.size(), 1u);
}

TEST_F (Broadcasters, BroadcastFromInsideACallbackNeitherSkipsNorRepeatsNorCallsRemovedListeners)
{
    Broadcaster broadcaster;
    std::unique_ptr<Listener> c;
    int depth = 0;

    Listener a (broadcaster, [&] {
        calls.push_back ("A");
        // Only the very first call of A nests; without the counter the broadcasts would recurse
        // without end. It is not set back, so the later broadcast runs flat.
        if (depth++ == 0)
        {
            broadcaster.broadcast(); // nested pass: A (no further nesting), B, C
            c.reset();               // C is gone before the outer pass reaches it
        }
    }, false);
    Listener b (broadcaster, record ("B"), false);
    c = std::make_unique<Listener> (broadcaster, record ("C"), false);

    broadcaster.broadcast();
    // Outer A, then nested A, B and C, then outer B. The outer pass goes on where it stood and
    // finds C gone.
    EXPECT_EQ (calls, (std::vector<juce::String> { "A", "A", "B", "C", "B" }));

    calls.clear();
    broadcaster.broadcast();
    EXPECT_EQ (calls, (std::vector<juce::String> { "A", "B" }));
}

TEST_F (Broadcasters, ListenerRemovedAndAddedFromAnotherThreadWhileBroadcastingNeverCrashes)
{
    Broadcaster broadcaster;
    std::atomic<int> called { 0 };
    // Subscribed before the other thread starts and kept to the end, so it must be called exactly
    // once per broadcast, however the list changes around it.
    Listener steady (broadcaster, [&] { ++called; }, false);
    std::atomic<bool> stop { false };

    std::thread churn ([&] {
        while (! stop)
        {
            // Each turn of the loop subscribes and, at the closing brace, unsubscribes, so the
            // list grows and shrinks while the main thread walks it.
            Listener temporary (broadcaster, [] {}, false);
            std::this_thread::yield();
        }
    });

    for (int i = 0; i < 2000; ++i)
        broadcaster.broadcast();

    // Set before the join, or the loop would never end. The join must come before the locals go,
    // since the thread uses them by reference.
    stop = true;
    churn.join();
    EXPECT_EQ (called.load(), 2000);
}

TEST_F (Broadcasters, SharedTimerTicksItsListenersOnTheMessageThread)
{
    int ticks = 0;
    bool onMessageThread = true;
    Listener listener (Singleton::get<Events::SharedTimer>(), [&] {
        ++ticks;
        // Once false it stays false, so a single tick on a wrong thread is enough to fail the
        // test.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }, false);

    ASSERT_TRUE (Testing::pumpUntil ([&] { return ticks >= 3; }));
    EXPECT_TRUE (onMessageThread);
}

// While every gate lets it and nothing moves, the shared timer ticks every 200 ms, each tick
// standing for twenty 10 ms periods. Whatever moves brings the 10 ms ticks back: what the message
// thread does at once, what another thread does (an atomic it sets) at the next tick.
TEST_F (Broadcasters, SharedTimerRestsWhileNothingMovesAndWakesOnAnyMove)
{
    auto& timer = Singleton::get<Events::SharedTimer>();
    std::vector<int> periods;
    Listener seen (timer, [&] { periods.push_back (timer.getPeriodsThisTick()); }, false);
    Broadcaster other;
    // Atomic because the gate reads it on one thread while a move below sets it on another.
    std::atomic<bool> audioRests { true };
    auto gate = std::make_unique<Events::SharedTimer::RestGate> ([&] { return audioRests ? Events::SharedTimer::Pace::rest : Events::SharedTimer::Pace::fast; });
    constexpr int longEnough = 60000;

    // Waits for rest, then empties the list, so that the ticks counted afterwards all belong to
    // the time since rest was seen.
    const auto restNow = [&] {
        const auto rests = Testing::pumpUntil ([&] { return timer.isResting(); }, longEnough);
        periods.clear();
        return rests;
    };

    ASSERT_TRUE (restNow());
    ASSERT_TRUE (Testing::pumpUntil ([&] { return periods.size() >= 2; }, longEnough));
    EXPECT_EQ (periods, (std::vector<int> { Events::SharedTimer::restingPeriods, Events::SharedTimer::restingPeriods }));

    // What the message thread sees wakes the timer at once.
    const std::vector<std::pair<const char*, std::function<void()>>> atOnce {
        { "a broadcast", [&] { other.broadcast(); } },
        { "a new listener", [&] { Listener another (timer, [] {}, false); } },
        { "a job for the worker pool", [&] { Threads::callOnThreadPool ([] {}); } },
    };

    for (const auto& [what, move] : atOnce)
    {
        ASSERT_TRUE (restNow()) << what;
        move();
        // Checked without pumping in between, so the move itself must have woken the timer, not a
        // later tick.
        EXPECT_FALSE (timer.isResting()) << what;
    }

    // What only another thread sees wakes it at its next tick.
    const std::vector<std::pair<const char*, std::function<void()>>> atTheNextTick {
        { "another thread's wake", [] { Events::SharedTimer::wakeFromAnyThread(); } },
        { "a gate that turns", [&] { audioRests = false; } },
    };

    // The turning gate has to be the last entry: it leaves the gate refusing, and no wait for rest
    // could succeed after it.
    for (const auto& [what, move] : atTheNextTick)
    {
        ASSERT_TRUE (restNow()) << what;
        std::thread elsewhere (move);
        elsewhere.join();
        ASSERT_TRUE (Testing::pumpUntil ([&] { return ! timer.isResting(); }, longEnough)) << what;
        // Exactly one tick since rest was seen: the first one after the move already brings the
        // timer back.
        EXPECT_EQ (periods.size(), 1u) << what;
    }

    // It stays awake while a gate says no, while a pool job runs, or with no gate left.
    Testing::pumpTicks (Events::SharedTimer::quietTicksBeforeResting + 10);
    EXPECT_FALSE (timer.isResting()) << "a gate says no";

    std::atomic<bool> jobMayEnd { false };
    Threads::callOnThreadPool ([&] {
        while (! jobMayEnd)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });
    // The gate allows rest again, so the running job is the only thing left that keeps the timer
    // awake.
    audioRests = true;
    Testing::pumpTicks (Events::SharedTimer::quietTicksBeforeResting + 10);
    EXPECT_FALSE (timer.isResting()) << "a pool job runs";
    jobMayEnd = true;
    ASSERT_TRUE (restNow());

    gate.reset();
    Testing::pumpTicks (Events::SharedTimer::quietTicksBeforeResting + 10);
    EXPECT_FALSE (timer.isResting()) << "no gate";
}

// With several gates the timer rests only while every one of them allows it.
TEST_F (Broadcasters, SharedTimerRestsOnlyWhileEveryGateAllows)
{
    using Pace = Events::SharedTimer::Pace;
    auto& timer = Singleton::get<Events::SharedTimer>();
    std::atomic<Pace> first { Pace::rest }, second { Pace::fast };
    Events::SharedTimer::RestGate gate ([&] { return first.load(); }), other ([&] { return second.load(); });
    constexpr int longEnough = 60000;

    Testing::pumpTicks (Events::SharedTimer::quietTicksBeforeResting + 10);
    EXPECT_EQ (timer.getPace(), Pace::fast) << "one gate says no";

    second = Pace::rest;
    ASSERT_TRUE (Testing::pumpUntil ([&] { return timer.isResting(); }, longEnough)) << "both allow it";

    // The gate that refuses now is the one that allowed at first, so each of the two has been
    // shown to hold the timer back alone.
    first = Pace::fast;
    ASSERT_TRUE (Testing::pumpUntil ([&] { return timer.getPace() == Pace::fast; }, longEnough)) << "one turns";
    Testing::pumpTicks (Events::SharedTimer::quietTicksBeforeResting + 10);
    EXPECT_EQ (timer.getPace(), Pace::fast) << "and keeps saying no";
}

TEST_F (Broadcasters, UpdateTimerTurnsManyRequestsIntoOneCallback)
{
    int updates = 0;
    Events::UpdateTimer timer ([&] { ++updates; });

    Testing::pumpTicks (2);
    EXPECT_EQ (updates, 0);

    // No messages are pumped between the requests, so all ten are waiting when the timer next
    // runs.
    for (int i = 0; i < 10; ++i)
        timer.request();

    ASSERT_TRUE (Testing::pumpUntil ([&] { return updates > 0; }));
    // Gives a surplus second callback the time to show up before the count is compared.
    Testing::pumpTicks (2);
    EXPECT_EQ (updates, 1);
}

TEST_F (Broadcasters, TimerCallbackCallsNowOnlyWhenAsked)
{
    int calls = 0;
    Events::TimerCallback quiet ([&] { ++calls; }, false);
    EXPECT_EQ (calls, 0);
    Events::TimerCallback eager ([&] { ++calls; }, true);
    EXPECT_EQ (calls, 1);

    eager.startTimer (5);
    // One call came from the constructor, so three means that the started timer has called at
    // least twice.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return calls >= 3; }));
}
} // namespace
