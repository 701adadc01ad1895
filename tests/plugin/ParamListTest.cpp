/*
 * Exercises ParamList with real ParamHolder objects: lookup by identifier, merging of sub-lists,
 * resetting and ownership. Holders are declared before the lists that register them and are passed
 * by reference, so a test can compare the addresses a list hands back with its own locals. The
 * last test hands holders over through addOwned instead and watches a destructor flag to see who
 * deletes the parameter.
 */
#include "support/TestSupport.h"

#include "plugin/ParamHolder.h"

using namespace Kelvra;
using namespace Kelvra::Audio;

namespace
{
class ParamLists : public Testing::Test
{
protected:
    // Keeps the list's own order and any duplicates, so a comparison with the result checks
    // position and uniqueness as well as content.
    static std::vector<std::string> ids (const ParamList& list)
    {
        std::vector<std::string> result;
        for (const auto& entry : list.getHosted())
            result.push_back (entry.id.toStdString());
        return result;
    }
};

TEST_F (ParamLists, RegisterParametersByIdentifierTheLaterOfTwoWinning)
{
    ParamHolder<juce::AudioParameterFloat> pan { "Pan", "Pan", 0.0f, 1.0f, 0.5f };
    ParamHolder<juce::AudioParameterFloat> otherPan { "Pan", "Other Pan", 0.0f, 1.0f, 0.5f };
    ParamHolder<juce::AudioParameterBool> mono { "Mono", "Mono", false };

    ParamList list;
    list.addHosted (pan);
    list.addHosted (mono);
    list.addHosted (otherPan);
    // The second "Pan" takes over the slot of the first: the order stays Pan, Mono although
    // otherPan was added last.
    EXPECT_EQ (ids (list), (std::vector<std::string> { "Pan", "Mono" }));
    EXPECT_EQ (list.findHosted ("Pan"), &otherPan);
    EXPECT_EQ (list.findHosted ("Nothing"), nullptr);
}

TEST_F (ParamLists, AnUnnamedSubListMergesFlatAndANamedOneIsReplacedByName)
{
    ParamHolder<juce::AudioParameterFloat> attack { "Attack", "Attack", 0.0f, 1.0f, 0.0f };
    ParamHolder<juce::AudioParameterFloat> decay { "Decay", "Decay", 0.0f, 1.0f, 1.0f };
    ParamHolder<juce::AudioParameterFloat> volume { "Volume", "Volume", 0.0f, 1.0f, 1.0f };

    ParamList envelope, other, pad;
    envelope.addHosted (attack);
    envelope.addHosted (volume);
    pad.addHosted (decay);
    pad.addHosted (volume);

    pad.add (envelope, {});
    // "Volume" is in both lists but appears once, in the place it already had; just "Attack" is
    // new and goes to the end.
    EXPECT_EQ (ids (pad), (std::vector<std::string> { "Decay", "Volume", "Attack" }));
    EXPECT_TRUE (pad.getNamed().empty());

    pad.add (envelope, "ADSR");
    pad.add (other, "ADSR");
    ASSERT_EQ (pad.getNamed().size(), 1u);
    EXPECT_EQ (pad.getNamed()[0].child, &other);
    EXPECT_TRUE (pad.getNamed()[0].reflected);
}

TEST_F (ParamLists, ResetSetsEveryParameterToItsDefaultWithoutTellingTheHost)
{
    ParamHolder<VolumeParameter> volume { "Volume", -100.0f, 6.0f, -12.0f };
    ParamHolder<juce::AudioParameterInt> tune { "Tune", "Tune", -12, 12, 0 };
    ParamList list;
    list.addHosted (volume);
    list.addHosted (tune);

    struct Spy : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++calls; }
        void parameterGestureChanged (int, bool) override {}
        int calls = 0;
    } spy;

    *volume = 0.1f;
    *tune = 5;
    // Attached after the two assignments above, so the spy counts calls from the reset alone.
    volume->addListener (&spy);
    list.resetToDefaults();
    volume->removeListener (&spy);

    // The volume holds a gain, so its default of 0 dB reads as 1.0.
    EXPECT_EQ (volume->get(), 1.0f);
    EXPECT_EQ (tune->get(), 0);
    EXPECT_EQ (spy.calls, 0);
}

TEST_F (ParamLists, OwnedHoldersAreDeletedWithTheListUnlessReleased)
{
    bool destroyed = false;

    struct Tracked : juce::AudioParameterBool
    {
        explicit Tracked (bool& flag) : juce::AudioParameterBool (juce::ParameterID { "On", 1 }, "On", false), gone (flag) {}
        ~Tracked() override { gone = true; }
        bool& gone;
    };

    {
        ParamList list;
        list.addOwned (std::make_unique<ParamHolder<Tracked>> (destroyed));
    }
    EXPECT_TRUE (destroyed);

    destroyed = false;
    // Declared outside the block so that it outlives the list and its holder.
    std::unique_ptr<juce::AudioProcessorParameter> takenOver;
    {
        ParamList list;
        auto& holder = list.addOwned (std::make_unique<ParamHolder<Tracked>> (destroyed));
        // For a moment both takenOver and the holder own the parameter. The release on the next
        // line must come before the block ends, or the parameter would be deleted twice.
        takenOver.reset (holder.get());
        holder.release();
    }
    EXPECT_FALSE (destroyed);
    takenOver.reset();
    EXPECT_TRUE (destroyed);
}
} // namespace
