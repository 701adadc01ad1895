/*
 * Pins down how each kind of parameter stores, converts and shows a value, both directly and
 * through a Connector. The kinds differ in where the value lives: some hold it themselves, others
 * write to a variable or an atomic that the test owns, so many checks look at that target and not
 * just at the parameter. Values go in as normalised numbers, plain numbers, integers, bools or
 * text, and the tests fix what happens at thresholds, outside the range and for input that is no
 * number. One test adds a second thread that reads an atomic flag while the connector writes it.
 */
#include "support/TestSupport.h"

#include "plugin/Connector.h"
#include "plugin/Parameter.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace Kelvra;
using namespace Kelvra::Parameters;

namespace
{
class ValueKinds : public Testing::Test
{
};

TEST_F (ValueKinds, BoolViewIsOnOnlyAboveOneHalf)
{
    Default param;
    param.setValueNotifying (0.5f);
    EXPECT_FALSE (param.getBool());
    // Floats just above one half are about 6e-8 apart, so this is still distinct from 0.5 and
    // shows that the comparison is strict.
    param.setValueNotifying (0.5000001f);
    EXPECT_TRUE (param.getBool());

    param.setBool (false);
    EXPECT_EQ (param.getValue(), 0.0f);
    param.setBool (true);
    EXPECT_EQ (param.getValue(), 1.0f);
}

TEST_F (ValueKinds, DefaultShowsItsPlainValueWithSixSignificantDigitsAndReadsTheLeadingNumber)
{
    Default param (0.25f);
    EXPECT_EQ (param.getPlainValue(), 0.25f);
    EXPECT_EQ (param.getInt(), 0);
    EXPECT_EQ (param.getText().toStdString(), "0.25");

    param.setText ("0.75 dB");
    EXPECT_EQ (param.getValue(), 0.75f);
    // Text without a leading number stores 0 and does not keep the old value.
    param.setText ("loud");
    EXPECT_EQ (param.getValue(), 0.0f);
    // Leading spaces are skipped, the exponent is read and the trailing letter ends the number:
    // -1.5 times 10 is -15.
    param.setText ("  -1.5e1x");
    EXPECT_EQ (param.getValue(), -15.0f);

    const std::pair<float, const char*> texts[] = { { 2.5f, "2.5" }, { 100.0f, "100" }, { 0.1f, "0.1" }, { 1234567.0f, "1.23457e+06" } };

    for (const auto& [value, text] : texts)
        EXPECT_EQ (formatPlainValue (value).toStdString(), text);
}

TEST_F (ValueKinds, BaseAnswersOfASimpleKind)
{
    Default param;
    EXPECT_TRUE (param.isUndoable());
    EXPECT_EQ (param.getNumSteps(), INT_MAX);
    EXPECT_EQ (param.getDefaultValue(), 0.0f);
    EXPECT_TRUE (param.getName().isEmpty());
    EXPECT_TRUE (param.getTextForValue (0.5f).isEmpty());

    const auto menu = param.getMenuChoices();
    EXPECT_EQ (menu.kind, MenuItems::Item::submenu);
    EXPECT_TRUE (menu.text.isEmpty());
    EXPECT_TRUE (menu.children.empty());

    EXPECT_FALSE (param.isInGesture());
    param.beginGesture();
    EXPECT_TRUE (param.isInGesture());
    param.endGesture();
    EXPECT_FALSE (param.isInGesture());

    // The wrapper alone makes the difference: the bare Default above is undoable.
    EXPECT_FALSE (Utility<Default>().isUndoable());
    EXPECT_FALSE (Utility<DefaultBool>().isUndoable());
}

TEST_F (ValueKinds, DefaultBoolStoresWhetherTheValueIsAboveOneHalf)
{
    Utility<DefaultBool> param;
    // The value is reduced to 0 or 1 when it is stored, so 0.7 reads back as 1 and not as 0.7.
    param.setValueNotifying (0.7f);
    EXPECT_EQ (param.getValue(), 1.0f);
    param.setValueNotifying (0.5f);
    EXPECT_EQ (param.getValue(), 0.0f);
}

TEST_F (ValueKinds, IntRefWrapsValuesOutsideItsRangeToTheOppositeEnd)
{
    int target = 16;
    IntRef<int> param (target, 1.0f, 16.0f);
    EXPECT_EQ (param.getValue(), 1.0f);
    EXPECT_EQ (param.getText().toStdString(), "16");

    // Wrapping is not modular: however far a value lies outside 1 to 16, it lands on the opposite
    // end, so -40 gives 16 and 500 gives 1.
    const std::pair<int, int> writes[] = { { 17, 1 }, { 0, 16 }, { -40, 16 }, { 500, 1 }, { 7, 7 } };

    for (const auto& [written, stored] : writes)
    {
        param.setInt (written);
        EXPECT_EQ (target, stored) << "writing " << written;
    }

    param.setValueNotifying (0.5f); // 1 + 15 * 0.5 = 8.5, truncated
    EXPECT_EQ (target, 8);
    param.setValueNotifying (1.0f);
    EXPECT_EQ (target, 16);
    param.setPlainValue (3.9f);
    EXPECT_EQ (target, 3);
    // Text takes the same path as integers: -2 is below the range and wraps to 16.
    param.setText ("-2");
    EXPECT_EQ (target, 16);
    param.setValueNotifying (std::nanf (""));
    EXPECT_EQ (target, 16);
}

TEST_F (ValueKinds, IntFuncOverAnAtomicIsReadAndWrittenAsAnInteger)
{
    Atomic<int> atomic { 7 };
    // The atomic has no range to normalise against, so the value reads 0 while the integer reads
    // 7, and a normalised write further down leaves the atomic alone.
    Connector connector (createAtomicParam (atomic));
    EXPECT_EQ (connector.getValue(), 0.0f);
    EXPECT_EQ (connector.getInt(), 7);
    EXPECT_EQ (connector.getText().toStdString(), "7");
    EXPECT_FALSE (connector.isUndoable());

    connector.setInt (9);
    EXPECT_EQ (atomic.get(), 9);
    connector.setValueNotifying (1.0f);
    EXPECT_EQ (atomic.get(), 9);
}

TEST_F (ValueKinds, ConnectedStateIsASwitchForOneValueOfAnIntegerParameter)
{
    int target = 2;
    IntRef<int> selector (target, 0.0f, 5.0f);
    // On means that the selector holds 3. It starts at 2, so the switch starts off.
    ConnectedState state (Connector (selector), 3);
    EXPECT_EQ (state.getValue(), 0.0f);
    EXPECT_TRUE (state.isUndoable());

    state.setValueNotifying (1.0f);
    EXPECT_EQ (target, 3);
    EXPECT_EQ (state.getValue(), 1.0f);

    // Switching off changes nothing, since there is no other value for the selector to go to;
    // choosing another one is what turns this off.
    state.setValueNotifying (0.0f);
    EXPECT_EQ (target, 3);

    state.beginGesture();
    EXPECT_TRUE (selector.isInGesture());
    state.endGesture();
    EXPECT_FALSE (selector.isInGesture());
}

TEST_F (ValueKinds, PercentParamShowsItsSnappedPlainValueAndReadsTextThroughItsRange)
{
    // The float holds the normalised value: -100 + 200 * 0.6 = 20 percent. Text goes the other
    // way, so -50% stores (-50 + 100) / 200 = 0.25.
    float spacing = 0.6f;
    PercentParam param (spacing, { -100.0f, 100.0f, 1.0f, 1.0f }, 0.5f);
    EXPECT_FLOAT_EQ (param.getPlainValue(), 20.0f);
    EXPECT_EQ (param.getText().toStdString(), "20%");
    EXPECT_EQ (param.getDefaultValue(), 0.5f);

    param.setText ("-50%");
    EXPECT_FLOAT_EQ (spacing, 0.25f);
    // Beyond the range the value is clamped to the nearer end, unlike the wrapping of IntRef.
    param.setText ("400%");
    EXPECT_FLOAT_EQ (spacing, 1.0f);

    param.setValueNotifying (0.5f);
    EXPECT_EQ (param.getText().toStdString(), "0%");

    // This kind does not track gestures, so beginning one leaves no trace.
    param.beginGesture();
    EXPECT_FALSE (param.isInGesture());
}

TEST_F (ValueKinds, BoolKindsOverFlagsOwnedElsewhere)
{
    bool plain = false;
    Connector plainRef (plain);
    plainRef.setValueNotifying (0.9f);
    EXPECT_TRUE (plain);
    EXPECT_TRUE (plainRef.isUndoable());
    // The connector owns the parameter it made around the flag, but the flag stays with the caller
    // and has to outlive it.
    EXPECT_TRUE (plainRef.ownsParameter());

    Atomic<bool> shared { false };
    AtomicBool atomicParam (shared);
    atomicParam.setValueNotifying (0.51f);
    EXPECT_TRUE (shared.get());
    EXPECT_EQ (atomicParam.getValue(), 1.0f);
    // Holds for the AtomicBool itself; a Connector built directly on an atomic flag does report
    // that it can be undone, as the next test shows.
    EXPECT_FALSE (atomicParam.isUndoable());
    atomicParam.setValueNotifying (0.5f);
    EXPECT_FALSE (shared.get());
}

// The audio thread reads the flag while the interface writes it through the connector: each store
// reaches the reader, which hands back what it saw before the next store (a store that missed the
// flag is never seen; a plain store is a data race ThreadSanitizer reports).
TEST_F (ValueKinds, ConnectorOverAnAtomicBoolStoresAtomicallyWhileAnotherThreadReads)
{
    Atomic<bool> mute { false };
    Connector connector (mute);
    EXPECT_TRUE (connector.isUndoable());

    std::atomic<bool> stop { false };
    std::atomic<int> seen { 0 };
    std::thread reader ([&] {
        // Publishes each reading in a second atomic, so the main thread can wait for proof that
        // the reader saw the store.
        while (! stop.load())
            seen.store (mute.get() ? 1 : 0);
    });

    int handedBack = 0;

    for (int i = 0; i < 200; ++i)
    {
        // Each step flips the flag, so the reading left from the step before can't satisfy the
        // wait. The last step, 199, is odd and leaves the flag off for the final checks.
        const auto on = i % 2 == 0;
        connector.setBool (on);

        // Limits the wait for one store to two seconds, so a store that never arrives lowers the
        // count and does not hang the test.
        const auto deadline = juce::Time::getMillisecondCounter() + 2000;

        while (seen.load() != (on ? 1 : 0) && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();

        handedBack += seen.load() == (on ? 1 : 0) ? 1 : 0;
    }

    // Must come before the join, because the reader loops until it sees this.
    stop = true;
    reader.join();

    EXPECT_EQ (handedBack, 200);
    EXPECT_FALSE (mute.get());
    EXPECT_EQ (connector.getValue(), 0.0f);
}

// A host, a hand-edited file or a typed "nan" can offer a value that is no number: every kind keeps
// the value it has, whichever way the value comes in.
TEST_F (ValueKinds, NoKindStoresAValueThatIsNoNumber)
{
    float percentTarget = 0.6f;
    bool boolTarget = true;
    Atomic<bool> atomicTarget { true };
    int intTarget = 7;

    // Holds a reference to the common base, so one loop can treat all six kinds alike and the
    // parameters declared below keep their own storage.
    struct Case
    {
        const char* name;
        Parameter& param;
    };

    Default floatParam (0.25f);
    DefaultBool boolParam (true);
    PercentParam percent (percentTarget, { -100.0f, 100.0f, 1.0f }, 0.5f);
    BoolRef boolRef (boolTarget);
    AtomicBool atomicBool (atomicTarget);
    IntRef<int> intRef (intTarget, 1.0f, 16.0f);

    const Case cases[] = { { "Default", floatParam }, { "DefaultBool", boolParam }, { "PercentParam", percent },
                           { "BoolRef", boolRef },    { "AtomicBool", atomicBool }, { "IntRef", intRef } };

    const float noNumbers[] = { std::nanf (""), INFINITY, -INFINITY };
    const char* texts[] = { "nan", "NaN", "inf", "-Infinity" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each kind starts from a value of its own that is not 0, so a write that fell back to 0
        // would be noticed.
        const auto before = c.param.getValue();
        Connector connector (c.param);

        // Each bad number goes in by all four numeric routes before the value is checked, the last
        // of them through the connector.
        for (const auto x : noNumbers)
        {
            c.param.setValueNotifying (x);
            c.param.setValue (x);
            c.param.setPlainValue (x);
            connector.setValueNotifying (x);
            EXPECT_EQ (c.param.getValue(), before);
        }

        for (const auto* text : texts)
        {
            c.param.setText (text);
            EXPECT_EQ (c.param.getValue(), before) << text;
        }
    }

    // Looks at the variables themselves, so a changed target can't hide behind a conversion in
    // getValue.
    EXPECT_EQ (percentTarget, 0.6f);
    EXPECT_EQ (intTarget, 7);
}
} // namespace
