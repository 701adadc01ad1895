/*
 * Tests the helpers that move work between the message thread, a worker pool and other threads.
 * The test bodies run on the message thread, so posted callbacks wait until a test pumps; it can
 * first check that nothing has run and then pump until it has. Flags written on another thread are
 * atomic, and some start at the wrong value so that the test passes only if they are really
 * written.
 */
#include "support/TestSupport.h"

#include "foundation/Singleton.h"
#include "foundation/Threads.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Kelvra;

namespace
{
// Inside these tests the name Threads means this class, so the namespace is written out as
// Kelvra::Threads.
class Threads : public Testing::Test
{
};

TEST_F (Threads, CallOnMessageThreadRunsAtOnceOnTheMessageThread)
{
    bool ran = false;
    Kelvra::Threads::callOnMessageThread ([&] { ran = true; });
    // Nothing pumps here, so a posted callback would have left `ran` false.
    EXPECT_TRUE (ran);
}

TEST_F (Threads, CallOnMessageThreadFromAnotherThreadReturnsFirstAndRunsLaterOnTheMessageThread)
{
    std::atomic<bool> ran { false };
    std::atomic<bool> ranOnMessageThread { false };
    std::atomic<bool> ranBeforeReturn { true };

    std::thread worker ([&] {
        Kelvra::Threads::callOnMessageThread ([&] {
            ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            ran = true;
        });
        ranBeforeReturn = ran.load();
    });
    worker.join(); // the message thread is not pumping: the callback cannot have run yet

    EXPECT_FALSE (ranBeforeReturn.load());
    EXPECT_FALSE (ran.load());
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ran.load(); }));
    EXPECT_TRUE (ranOnMessageThread.load());
}

TEST_F (Threads, CallOnMessageThreadAndBlockWaitsForTheCallbackFromAnotherThread)
{
    std::atomic<bool> callbackDone { false };
    std::atomic<bool> returned { false };
    std::atomic<bool> doneWhenReturned { false };
    std::atomic<double> finishedAt { 0.0 }, returnedAt { 0.0 };

    std::thread worker ([&] {
        Kelvra::Threads::callOnMessageThreadAndBlock ([&] {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            callbackDone = true;
            finishedAt = juce::Time::getMillisecondCounterHiRes();
        });
        returnedAt = juce::Time::getMillisecondCounterHiRes();
        doneWhenReturned = callbackDone.load();
        returned = true;
    });

    // Pumping must come before the join: the worker is blocked until its callback has run on this
    // thread, so joining first would deadlock.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE (doneWhenReturned.load());
    EXPECT_LE (returnedAt.load() - finishedAt.load(), 150.0);
}

TEST_F (Threads, CallOnMessageThreadAndBlockOnTheMessageThreadRunsAtOnce)
{
    bool ran = false;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Waiting for a posted callback here would block the very thread that has to run it.
    Kelvra::Threads::callOnMessageThreadAndBlock ([&] { ran = true; });
    EXPECT_TRUE (ran);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 50.0);
}

TEST_F (Threads, ChainFunctionsCallsFirstThenSecond)
{
    std::vector<int> calls;
    auto chained = chainFunctions ([&] { calls.push_back (1); }, CallbackFunc { [&] { calls.push_back (2); } });
    chained();
    chained();
    EXPECT_EQ (calls, (std::vector<int> { 1, 2, 1, 2 }));

    calls.clear();
    auto withDefault = chainFunctions ([&] { calls.push_back (1); }, CallbackFunc {});
    withDefault();
    EXPECT_EQ (calls, (std::vector<int> { 1 }));
}

TEST_F (Threads, DefaultCallbackDoesNothingAndAnEmptyFunctionThrows)
{
    CallbackFunc nothing;
    EXPECT_NO_THROW (nothing());

    CallbackFunc empty;
    // A default CallbackFunc holds a function that does nothing; it takes an explicit null to
    // reach the throw of std::function.
    empty.func = nullptr;
    EXPECT_THROW (empty(), std::bad_function_call);
}

TEST_F (Threads, AsyncCallbackPostsOneRunPerCall)
{
    int runs = 0;
    auto async = Kelvra::Threads::getAsyncCallback ([&] { ++runs; });
    async();
    async();
    async();
    // Even on the message thread the callback is posted, not run at once as callOnMessageThread
    // would.
    EXPECT_EQ (runs, 0);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return runs == 3; }));
    // Leaves time for a surplus fourth run to show.
    Testing::pumpFor (20);
    EXPECT_EQ (runs, 3);
}

TEST_F (Threads, CallOnThreadPoolRunsOnAWorkerThread)
{
    std::atomic<bool> ran { false };
    std::atomic<bool> onMessageThread { true };
    Kelvra::Threads::callOnThreadPool ([&] {
        // Set before `ran`, which ends the wait below.
        onMessageThread = Kelvra::Threads::isMessageThread();
        ran = true;
    });
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ran.load(); }));
    EXPECT_FALSE (onMessageThread.load());
}

// A job still running at shutdown (a long conversion on a loaded machine) ends in its own time: its
// worker hears the exit signal and is waited for, never killed (JUCE's own pool kills a worker
// whose job outlasts 5.5 s, which ends the process). The jobs not started are dropped.
TEST_F (Threads, AWorkerPoolEndsByWaitingForItsRunningJobHoweverLongAndDroppingTheOthers)
{
    std::atomic<bool> started { false }, heardExit { false }, finished { false }, laterRan { false };
    // One worker, so the second job has to queue behind the first. The pool is declared after the
    // flags and is thus destroyed before them, even when an assertion leaves the test early.
    auto pool = std::make_unique<Kelvra::Threads::WorkerPool> (1);

    pool->addJob ([&] {
        started = true;

        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (1);

        heardExit = true;
        // Longer than the 5.5 s that JUCE's own pool would grant the job.
        juce::Thread::sleep (6000);
        finished = true;
    });

    auto captured = std::make_shared<int> (0);
    const std::weak_ptr<int> watch = captured;
    pool->addJob ([&laterRan, captured] { laterRan = true; });
    // From here only the queued job holds the integer, so `watch` expires once that job is
    // dropped.
    captured.reset();

    const auto until = juce::Time::getMillisecondCounter() + 30000u;

    while (! started && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (1);

    // Had the pool ended before the first job started, that job would have been dropped too.
    ASSERT_TRUE (started) << "the worker never took the first job";
    // Blocks until the running job returns, about six seconds.
    pool.reset();

    EXPECT_TRUE (heardExit);
    EXPECT_TRUE (finished);
    EXPECT_FALSE (laterRan);
    EXPECT_TRUE (watch.expired()) << "a dropped job keeps nothing alive";
}

TEST_F (Threads, UnregisteredAppFunctionDoesNothingAndLeavesAnEntry)
{
    auto& manager = Singleton::get<AppFunctions::Manager>();
    const auto name = "Never Registered " + juce::Uuid().toString();
    ASSERT_EQ (manager.functions.count (name), 0u);

    // Looking up an unknown name adds a callable that does nothing. The lookup returns a
    // reference, so assigning to it, as below, registers a function.
    EXPECT_NO_THROW (manager.getFunction (name)());
    EXPECT_EQ (manager.functions.count (name), 1u);

    int calls = 0;
    manager.getFunction ("Show Plugin Audio Settings") = [&] { ++calls; };
    manager.getFunction ("Show Plugin Audio Settings")();
    EXPECT_EQ (calls, 1);
}
// A host may build the plug-in on a thread of its own while the message thread runs timers: held
// still, the message thread runs nothing until the builder is done.
TEST_F (Threads, AHoldKeepsTheMessageThreadStillUntilItIsReleased)
{
    std::atomic<bool> held { false }, holding { false }, ranWhileHeld { false }, ran { false };

    std::thread builder ([&] {
        const Kelvra::Threads::MessageThreadHold hold;
        held = hold.isHeld();
        holding = true;
        juce::MessageManager::callAsync ([&] {
            ranWhileHeld = holding.load();
            ran = true;
        });
        juce::Thread::sleep (200);
        // Cleared while the hold is still in place. `hold` is released just after, at the end of
        // the lambda, and only then may the posted callback read `holding`.
        holding = false;
    });

    // The message thread keeps dispatching, as it would in a host.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return ran.load(); }));
    builder.join();

    EXPECT_TRUE (held);
    EXPECT_FALSE (ranWhileHeld);
}

TEST_F (Threads, AHoldGivesUpOnAMessageThreadThatWaitsForTheHolderAndHoldsNothingOnTheMessageThread)
{
    std::atomic<bool> held { true };

    // The message thread waits for the builder without dispatching: the hold gives up in time.
    std::thread builder ([&] {
        const Kelvra::Threads::MessageThreadHold hold (100);
        held = hold.isHeld();
    });
    builder.join();
    EXPECT_FALSE (held);

    // On the message thread there is nobody to hold still, so isHeld is false and callbacks still
    // run at once.
    const Kelvra::Threads::MessageThreadHold onTheMessageThread;
    EXPECT_FALSE (onTheMessageThread.isHeld());
    bool ranAtOnce = false;
    Kelvra::Threads::callOnMessageThread ([&] { ranAtOnce = true; });
    EXPECT_TRUE (ranAtOnce);
}
} // namespace
