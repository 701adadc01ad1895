/*
 * Checks the parameters a host sees: their fixed order and identifiers, their names, their
 * forwarding to the parameters inside the kit and the sequencer, and their values after saving and
 * loading. The first fixture works on a bare State and reaches host parameters by index, because a
 * host's view depends on that order. The later tests use a complete Processor and pass its state
 * through the binary block that a host stores. In both, values are normalised to 0..1.
 */
#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"
#include "processor/Processor.h"
#include "processor/State.h"

#include <set>
#include <thread>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::Audio;
using namespace Kelvra::Audio::Plugins::Taktiva;

namespace
{
class HostParameters : public Testing::Test
{
protected:
    // The index is checked by the vector's at(), so a wrong one throws instead of reading past the
    // end.
    juce::AudioProcessorParameter& at (size_t index) const { return *params.getOwnedHolders().at (index)->get(); }

    juce::String idAt (size_t index) const
    {
        return dynamic_cast<const juce::HostedAudioProcessorParameter&> (at (index)).getParameterID();
    }

    // Declared first because the references below point into it.
    State state;
    Params& params = state.params;
    DrumSampler::Pads& pads = state.kit.content.pads;
    Sequencer::TransportControl& transport = state.sequencer.transport;
    DrumSampler::SamplerParams& master = state.kit.content.params;
};

TEST_F (HostParameters, FourHundredNinetyThreeInTheFixedOrderEachWithItsOwnIdentifier)
{
    ASSERT_EQ (params.getOwnedHolders().size(), 493u);

    // The indices follow a layout: 13 global entries, then 26 for each of 16 pads, which ends at
    // 13 + 16 * 26 = 429. Then come 16 mono switches up to 445, and three stage switches for each
    // pad up to 445 + 48 = 493. Pad 4's attack, for example, is at 13 + 4 * 26 + 9 = 126.
    const std::pair<size_t, const char*> samples[] = {
        { 0, "Swing" },
        { 1, "SwingRef" },
        { 2, "Master-Reverb" },
        { 5, "Master-Master" },
        { 9, "Master-DistDrive" },
        { 10, "Master-Filter-Cutoff" },
        { 12, "Master-Filter-Enable" },
        { 13, "Kick-Volume" },
        { 14, "Kick-Note" },
        { 22, "Kick-ADSR-Attack" },
        { 26, "Kick-Pitch-Tune" },
        { 31, "Kick-Drive-Enable" },
        { 35, "Kick-Aux-Aux1" },
        { 38, "Kick-Aux-Aux4" },
        { 39, "Snare-Volume" },
        { 13 + 4 * 26 + 9, "Hi Hat Closed-ADSR-Attack" },
        { 13 + 6 * 26 + 13, "Crash 1-Pitch-Tune" },
        { 13 + 16 * 26 - 1, "FX 2-Aux-Aux4" },
        { 429, "Kick-Mono" },
        { 429 + 11, "Tom Low-Mono" },
        { 445, "Kick-HPF-Enable" },
        { 446, "Kick-Drive-Stage-Enable" },
        { 447, "Kick-Crush-Enable" },
        { 445 + 12 * 3, "Shaker-HPF-Enable" },
        { 492, "FX 2-Crush-Enable" },
    };

    for (const auto& [index, id] : samples)
        EXPECT_EQ (idAt (index), juce::String (id)) << "entry " << index;

    std::set<juce::String> ids;
    // insert() reports false in second when the identifier was already in the set.
    for (size_t i = 0; i < params.getOwnedHolders().size(); ++i)
        EXPECT_TRUE (ids.insert (idAt (i)).second) << "identifier used twice: " << idAt (i);
}

TEST_F (HostParameters, HostNamesShowBlanksForDashesAndStayAfterAPadIsRenamed)
{
    pads.pads[5].name = "Big Open Hat";

    // Entry 162: offset 19 within the block of pad 5, the pad renamed above.
    const auto index = 13 + 5 * 26 + 19;
    EXPECT_EQ (idAt (index), "Hi Hat Open-Filter-Cutoff");
    EXPECT_EQ (at (index).getName (100), "Hi Hat Open Filter Cutoff");
}

TEST_F (HostParameters, ASavedAndLoadedStateGivesEveryHostParameterItsValueAgain)
{
    for (size_t i = 0; i < params.getOwnedHolders().size(); ++i)
    {
        auto& parameter = at (i);
        // Spreads the values over 0.05 to 0.95 so that neighbours differ: entry 0 gets 0.05, entry
        // 1 gets 0.05 + 0.9 * 0.37 = 0.383. Two values swapped between nearby parameters would
        // therefore show up.
        const auto value = 0.05f + 0.9f * (float) ((i * 37) % 101) / 100.0f;
        // A switch can hold just 0 or 1, so its value is rounded before it is set.
        parameter.setValue (parameter.isBoolean() ? std::round (value) : value);

        // A value the parameter keeps when it is set again (not every float is one).
        for (int settle = 0; settle < 4; ++settle)
            parameter.setValue (parameter.getValue());
    }

    Json::Saver saver ({ Reflector::Context::wholeState, Reflector::Context::originStateBlob }, "");
    state.reflect (saver);
    nlohmann::json document;
    saver.write (document);
    EXPECT_TRUE (document["Params"].is_null()) << "the host parameters are saved where their targets are";

    State loaded;
    Json::Loader loader ({ Reflector::Context::wholeState, Reflector::Context::originStateBlob }, document);
    loaded.reflect (loader);

    // Compared exactly, without a tolerance, which is why the values were settled before saving.
    for (size_t i = 0; i < params.getOwnedHolders().size(); ++i)
        EXPECT_EQ (loaded.params.getOwnedHolders()[i]->get()->getValue(), at (i).getValue()) << idAt (i);
}

TEST_F (HostParameters, EachForwardsToItsOwnTarget)
{
    struct Case
    {
        size_t index;
        juce::AudioProcessorParameter& target;
    };

    auto& tomLow = *pads.pads[11].params;
    // Pad 11 is used for the pad entries because an error in the size of a pad's block grows with
    // the pad's index. Its pan is at 13 + 11 * 26 + 7 = 306.
    const Case cases[] = {
        { 0, *transport.swing.get() },
        { 5, *master.master.get() },
        { 11, *master.filter.reso.get() },
        { 13 + 11 * 26 + 7, *tomLow.pan.get() },
        { 13 + 11 * 26 + 18, *tomLow.drive.enable.get() },
        { 429 + 11, *tomLow.mono.get() },
        { 445 + 11 * 3 + 1, *tomLow.driveEnable.get() },
    };

    for (const auto& c : cases)
    {
        // Picks the end of the range farther from the present value, so the target has to move for
        // the check to pass.
        const auto value = c.target.getValue() > 0.5f ? 0.0f : 1.0f;
        at (c.index).setValueNotifyingHost (value);
        EXPECT_NEAR (c.target.getValue(), value, 1.0e-4f) << idAt (c.index);
        EXPECT_NEAR (at (c.index).getValue(), value, 1.0e-4f) << idAt (c.index);
    }
}
} // namespace

namespace
{
using Kelvra::Audio::Plugins::Taktiva::Processor;

/** Every host parameter's value, in the processor's order. */
std::vector<float> valuesOf (const juce::AudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

juce::String idOf (const juce::AudioProcessor& processor, size_t index)
{
    return dynamic_cast<const juce::HostedAudioProcessorParameter&> (*processor.getParameters()[(int) index]).getParameterID();
}

/** Gives every host parameter a random value, as a host would. */
void randomise (juce::AudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

class HostStateRoundTrip : public Testing::Test
{
};
} // namespace

TEST_F (HostStateRoundTrip, SwitchesReadBackTheStateTheySwitchedTo)
{
    Processor processor;
    std::vector<juce::AudioProcessorParameter*> switches;

    for (auto* parameter : processor.getParameters())
        if (parameter->isBoolean())
            switches.push_back (parameter);

    // Two switches outside the pads and eight for each of 16 pads make 130.
    ASSERT_EQ (switches.size(), 2u + 16u * 8u);

    // 0.5 is the lowest value that switches on; 0.37 and 0.0001 must read back as exactly 0 and
    // not as the number that was sent.
    for (const auto value : { 0.37f, 0.5f, 0.0001f, 0.99f })
    {
        for (auto* parameter : switches)
        {
            parameter->setValueNotifyingHost (value);
            EXPECT_EQ (parameter->getValue(), value >= 0.5f ? 1.0f : 0.0f) << parameter->getName (100);
        }
    }

    auto& pad = processor.state.kit.content.pads.pads[3];
    pad.params->mono->setValueNotifyingHost (0.37f);
    EXPECT_FALSE (pad.params->mono->get());
    EXPECT_EQ (pad.params->mono->getCurrentValueAsText(), "Off");
}

TEST_F (HostStateRoundTrip, EverythingAHostSetsReadsBackUnchangedAfterSavingAndRestoring)
{
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    juce::Random random (2311);
    Processor first;
    randomise (first, random);
    // Read back after setting, because a parameter may round what it is given; these values, not
    // the random ones, have to survive.
    const auto set = valuesOf (first);

    juce::MemoryBlock blob;
    first.getStateInformation (blob);
    EXPECT_EQ (valuesOf (first), set) << "saving changes nothing";

    // Into a fresh instance, on the message thread (loaded at once) and from a host's thread
    // (the host parameters at once, the rest once the message thread has run the load).
    Processor second;
    second.setStateInformation (blob.getData(), (int) blob.getSize());

    Processor third;
    // Gives the third instance other values first, so that a match can come from the restored
    // block alone.
    randomise (third, random);
    std::thread host ([&] { third.setStateInformation (blob.getData(), (int) blob.getSize()); });
    // The message thread is blocked in join() and handles no messages, so the values compared next
    // were set by the host's thread itself.
    host.join();
    EXPECT_EQ (valuesOf (third), set) << "the host's values at once";
    // Lets the message thread run the part of the load that was left to it before the full
    // comparison below.
    Testing::pumpFor (50);

    // Into the instance that saved it, after the host moved everything again.
    randomise (first, random);
    first.setStateInformation (blob.getData(), (int) blob.getSize());

    for (const auto* restored : { &second, &third, &first })
    {
        const auto values = valuesOf (*restored);

        for (size_t i = 0; i < set.size(); ++i)
            EXPECT_EQ (values[i], set[i]) << idOf (*restored, i);

        juce::MemoryBlock again;
        // getStateInformation is not a const method, hence the cast; the next check shows that
        // saving left the values alone.
        const_cast<Processor*> (restored)->getStateInformation (again);
        EXPECT_EQ (valuesOf (*restored), set);
    }
}
