/*
 * Checks listeners that compare a watched value with the last one they saw at each timer tick,
 * instead of being told of changes. It follows that a change undone between two ticks goes
 * unnoticed. Each test changes a plain variable, lets the message loop run and counts the
 * callbacks. The watched variable is declared before its listener, so it outlives it.
 */
#include "support/TestSupport.h"

#include "foundation/Atomic.h"
#include "foundation/ValueListeners.h"

#include <vector>

using namespace Kelvra;

namespace
{
class PollingListeners : public Testing::Test
{
protected:
    // Two shared-timer periods and a margin: long enough for a tick to have seen any change.
    static void letTicksPass() { Testing::pumpTicks (4); }
};

TEST_F (PollingListeners, ValueListenerCallsOnceAtOnceThenOnlyOnChanges)
{
    juce::String text = "one";
    int calls = 0;
    auto listener = Events::makeValueListener (text, [&] { ++calls; });
    EXPECT_EQ (calls, 1);

    letTicksPass();
    EXPECT_EQ (calls, 1);

    text = "two";
    text = "one"; // changed and changed back between two ticks
    letTicksPass();
    EXPECT_EQ (calls, 1);

    text = "three";
    ASSERT_TRUE (Testing::pumpUntil ([&] { return calls == 2; }));
    letTicksPass();
    EXPECT_EQ (calls, 2);
}

TEST_F (PollingListeners, DimensionsListenerReportsWidthOrHeightChanges)
{
    Dimensions<int> size { 960, 540 };
    int calls = 0;
    auto listener = Events::makeValueListener (size, [&] { ++calls; });

    size.height = 600;
    // The count reaches 2 because creating the listener already made one call. Each change is
    // waited for before the next, since two changes within one tick would give a single call.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return calls == 2; }));
    size.width = 1000;
    ASSERT_TRUE (Testing::pumpUntil ([&] { return calls == 3; }));
}

TEST_F (PollingListeners, AtomicListenerReportsAnyDifferenceWithoutTolerance)
{
    CopyableAtomic<double> value { 1.0 };
    int calls = 0;
    // The last argument decides whether the callback also runs on construction; false keeps the
    // count at 0.
    AtomicListener<double> listener (value, [&] { ++calls; }, false);
    EXPECT_EQ (calls, 0);

    // A difference of one ten-millionth must count as a change.
    value = 1.0000001;
    ASSERT_TRUE (Testing::pumpUntil ([&] { return calls == 1; }));
    EXPECT_EQ (listener.getValue(), 1.0000001);

    letTicksPass();
    EXPECT_EQ (calls, 1);
}

TEST_F (PollingListeners, AtomicListenerSeesOnlyTheValueAtTheTick)
{
    Atomic<int> value { 3 };
    int calls = 0;
    AtomicListener<int> listener (value, [&] { ++calls; }, true);
    EXPECT_EQ (calls, 1);

    value = 4;
    value = 3;
    letTicksPass();
    EXPECT_EQ (calls, 1);
}

TEST_F (PollingListeners, SizeListenerIgnoresAGrowAndShrinkBetweenTicks)
{
    std::vector<int> list { 1, 2, 3 };
    int calls = 0;
    Events::SizeListener listener (list, [&] { ++calls; }, false);

    list.push_back (4);
    list.pop_back();
    letTicksPass();
    EXPECT_EQ (calls, 0);

    list.push_back (4);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return calls == 1; }));
}

TEST_F (PollingListeners, DestroyedListenerIsNeverCalledAgain)
{
    Atomic<int> value { 0 };
    int calls = 0;
    {
        // The inner scope destroys the listener while the value lives on, so the change that
        // follows has nobody to report to.
        AtomicListener<int> listener (value, [&] { ++calls; }, false);
    }
    value = 1;
    letTicksPass();
    EXPECT_EQ (calls, 0);
}
} // namespace
