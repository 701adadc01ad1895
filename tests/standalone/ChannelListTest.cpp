/*
 * Tests the settings list in which a user ticks the output channels of an audio device. A fake
 * device with a chosen number of outputs sits behind a real holder, and the list works on that
 * holder's device manager. The tests flip rows or feed in mouse events, then read the active
 * channels back from the device manager, not from the list.
 */
#include "StandaloneRig.h"

#include "standalone/TickBoxLists.h"

using namespace Kelvra;
namespace Settings = Kelvra::GUI::Standalone::Settings;

namespace
{
class StandaloneChannels : public Testing::HolderTest
{
protected:
    /** A holder on one fake device with `numOutputs` outputs, and its output list allowing at most
        `maxOutputs` channels. */
    Settings::ChannelSelector& makeList (int numOutputs, int maxOutputs)
    {
        Standalone::PluginHolder::Options options;
        // The count is captured by value because the callback is kept in the options and must not
        // refer to this call's arguments.
        options.addDeviceTypes = [numOutputs] (juce::AudioDeviceManager& manager)
        { manager.addAudioDeviceType (std::make_unique<Testing::FakeDeviceType> (0, numOutputs)); };
        ownedHolder = std::make_unique<Standalone::PluginHolder> (*settings, options);

        GUI::Standalone::AudioDeviceSetupDetails details { &ownedHolder->getDeviceManager(), 0, 0, 0, maxOutputs, true };
        list = std::make_unique<Settings::ChannelSelector> (details, Settings::ChannelSelector::outputs, "(no audio output channels found)");
        return *list;
    }

    // Written in binary with the first channel as the rightmost digit and no leading zeros: "11"
    // is the first pair, "1100" the second pair alone and "0" no channel.
    juce::String activeOutputs() { return ownedHolder->getDeviceManager().getAudioDeviceSetup().outputChannels.toString (2); }

    // Points into the holder's device manager, so the holder must outlive it. Being a member of
    // the derived fixture, it is destroyed before the members of the base class.
    std::unique_ptr<Settings::ChannelSelector> list;
};
} // namespace

TEST_F (StandaloneChannels, PairNeighboursAndKeepAnOddOneAlone)
{
    EXPECT_EQ (makeList (3, 2).getRows().joinIntoString ("|"), "Out 1 + 2|Out 3");

    struct Case
    {
        const char *first, *second, *expected;
    };

    // The shared start is dropped from the second name in whole words, ignoring case. "Output 11"
    // and "Output 12" share the characters "Output 1" but only the word "Output", which gives "11
    // + 12" and not "11 + 2". Names with no word in common are both kept in full.
    for (const auto& c : { Case { "Speakers 1", "Speakers 2", "Speakers 1 + 2" },
                           Case { "Output 11", "Output 12", "Output 11 + 12" },
                           Case { "Left", "Right", "Left + Right" },
                           Case { "playback_1", "playback_2", "playback_1 + playback_2" },
                           Case { "MAIN out L", "main OUT R", "MAIN out L + R" } })
        EXPECT_EQ (Settings::getPairName (c.first, c.second), c.expected);
}

TEST_F (StandaloneChannels, OneStereoPairAtMostIsActiveAndNoneIsAllowed)
{
    auto& rows = makeList (4, 2);
    ASSERT_EQ (rows.getNumRows(), 2);
    ASSERT_TRUE (rows.isRowOn (0));
    ASSERT_FALSE (rows.isRowOn (1));

    // Four outputs make two rows but only two channels may be active, so switching on the second
    // pair has to switch off the first.
    rows.flipRow (1);
    EXPECT_EQ (activeOutputs(), "1100") << "the second pair replaces the first";
    EXPECT_FALSE (ownedHolder->getDeviceManager().getAudioDeviceSetup().useDefaultOutputChannels);

    rows.flipRow (1);
    EXPECT_EQ (activeOutputs(), "0");

    rows.flipRow (5);
    EXPECT_EQ (activeOutputs(), "0") << "a row out of range changes nothing";

    rows.flipRow (0);
    EXPECT_EQ (activeOutputs(), "11");
}

TEST_F (StandaloneChannels, AClickOnTheTickBoxFlipsAClickOnTheTextOnlySelects)
{
    auto& rows = makeList (4, 4);
    rows.setBounds (0, 0, 300, 100);
    ASSERT_EQ (rows.getRowHeight(), 22);
    ASSERT_EQ (activeOutputs(), "11");

    auto click = [&] (int x, int clicks)
    {
        // Built by hand and passed straight to the row handlers, so no window or real mouse is
        // needed. The row is always 1, the second pair; only the x position and the click count
        // vary.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { (float) x, 5.0f }, {}, juce::MouseInputSource::defaultPressure,
                                  0.0f, 0.0f, 0.0f, 0.0f, &rows, &rows, juce::Time::getCurrentTime(), { (float) x, 5.0f }, juce::Time::getCurrentTime(), clicks, false);

        if (clicks == 2)
            rows.listBoxItemDoubleClicked (1, e);
        else
            rows.listBoxItemClicked (1, e);
    };

    click (150, 1);
    EXPECT_TRUE (rows.isRowSelected (1));
    EXPECT_EQ (activeOutputs(), "11");

    click (5, 1);
    EXPECT_EQ (activeOutputs(), "1111");

    // A double click on the text does flip the row, unlike the single click above, so the second
    // pair goes off again.
    click (150, 2);
    EXPECT_EQ (activeOutputs(), "11");
}
