/*
 * Checks the parameters a host sees: their text conversion, their menus, and the layers that
 * connect them to the interface and to published identifiers. Hosts work with values from 0 to 1,
 * so the tests convert through each parameter's range to reach gains or hertz. ParamHolder creates
 * a parameter, Connector presents it to the interface, and ForwardingParameter publishes it under
 * another identifier, taking ownership if nobody has it yet. HostSpy counts the notifications that
 * result.
 */
#include "support/TestSupport.h"

#include "plugin/AudioParameters.h"
#include "plugin/Connector.h"
#include "plugin/Forwarders.h"
#include "plugin/ParamHolder.h"

using namespace Kelvra;
using namespace Kelvra::Audio;
using Kelvra::Parameters::Connector;

namespace
{
class HostParameters : public Testing::Test
{
protected:
    // Like the two helpers below, this goes through the base class, where these methods are
    // public. Derived classes such as juce::AudioParameterFloat make their overrides private.
    static juce::String text (const juce::AudioProcessorParameter& param, float normalised)
    {
        return param.getText (normalised, 100);
    }

    static float valueFor (const juce::AudioProcessorParameter& param, const juce::String& typed)
    {
        return param.getValueForText (typed);
    }

    static float defaultOf (const juce::AudioProcessorParameter& param) { return param.getDefaultValue(); }

    static std::vector<std::string> texts (const MenuItems::Item& menu)
    {
        std::vector<std::string> result;
        for (const auto& child : menu.children)
            result.push_back (child.text.toStdString());
        return result;
    }
};

TEST_F (HostParameters, VolumeIsAGainRangeSkewedAroundItsCentreShownInDecibels)
{
    // The arguments are in decibels but the range is in gain: 6 dB gives an end of 10^(6/20) =
    // 1.99526, and the -100 dB floor becomes exactly 0.
    ParamHolder<VolumeParameter> volume { "Volume", -100.0f, 6.0f, -12.0f };
    const auto& range = volume->getNormalisableRange();
    EXPECT_EQ (range.start, 0.0f);
    EXPECT_NEAR (range.end, 1.99526f, 1.0e-5f);
    // The skew puts the centre at one half: -12 dB is a gain of 0.25119, or 0.12589 of the range,
    // and ln 0.5 / ln 0.12589 = 0.33448.
    EXPECT_NEAR (range.skew, 0.33448f, 1.0e-5f);
    EXPECT_NEAR (range.convertTo0to1 (decibelsToGain (-12.0f)), 0.5f, 1.0e-6f);
    EXPECT_EQ (volume->getName (100).toStdString(), "Volume");
    EXPECT_EQ (volume->get(), 1.0f);

    // Half gain is 20 * log10 (0.5) = -6.02 dB. Zero gain has no finite decibel value, so the
    // floor is shown.
    const std::pair<float, const char*> shown[] = { { 1.0f, "0.00 dB" }, { 0.5f, "-6.02 dB" }, { 0.0f, "-100.00 dB" } };
    for (const auto& [gain, expected] : shown)
        EXPECT_EQ (text (*volume, range.convertTo0to1 (gain)).toStdString(), expected);

    EXPECT_NEAR (range.convertFrom0to1 (valueFor (*volume, "-6")), 0.501187f, 1.0e-5f);
    // Text at or below the floor gives exactly zero, not a very small gain, so the parameter can
    // be fully silenced by typing.
    EXPECT_EQ (valueFor (*volume, "-100"), 0.0f);
    EXPECT_EQ (valueFor (*volume, "-120 dB"), 0.0f);
    EXPECT_NEAR (range.convertFrom0to1 (valueFor (*volume, "quiet")), 1.0f, 1.0e-6f); // no number: 0 dB
}

TEST_F (HostParameters, PercentVolumeShowsItsPositionAndReadsPercentOrDecibels)
{
    // The last argument is the default, again in decibels. At the floor it normalises to 0.
    ParamHolder<PercentVolumeParam> aux { "Aux1", "Aux 1", -100.0f, 0.0f, -12.0f, -100.0f };
    const auto& range = aux->getNormalisableRange();
    EXPECT_EQ (defaultOf (*aux), 0.0f);

    // The percentage is the position in the range, not the gain, so no conversion through the skew
    // takes place.
    EXPECT_EQ (text (*aux, 0.794f).toStdString(), "79%");
    // A number without a decibel suffix is read as a percentage and limited to 0 to 100, so 150
    // gives 1 and -5 gives 0.
    EXPECT_EQ (aux->getValueForText ("150"), 1.0f);
    EXPECT_EQ (aux->getValueForText ("-5"), 0.0f);
    EXPECT_FLOAT_EQ (aux->getValueForText ("42%"), 0.42f);

    // A decibel text means the gain it names, wherever that gain sits in the skewed range.
    EXPECT_NEAR (range.convertFrom0to1 (aux->getValueForText ("-6 dB")), 0.501187f, 1.0e-5f);
    // -12 dB is the centre of the range and so lands on 0.5. The suffix is recognised in either
    // case.
    EXPECT_NEAR (aux->getValueForText ("-12 DB"), 0.5f, 1.0e-5f);
}

TEST_F (HostParameters, FrequencyShowsWholeHertzOrKilohertzAndReadsAKSuffixAsThousands)
{
    ParamHolder<FreqParameter> cutoff { "Cutoff", "Cutoff", 10.0f, 20000.0f, 2000.0f, 20000.0f };
    const auto& range = cutoff->getNormalisableRange();
    EXPECT_NEAR (range.convertTo0to1 (2000.0f), 0.5f, 1.0e-6f);
    EXPECT_EQ (cutoff->get(), 20000.0f);

    // Whatever would show as 1000 Hz or more shows in kilohertz.
    const std::pair<float, const char*> shown[] = { { 999.9f, "999 Hz" },       { 999.98f, "999 Hz" },       { 999.99f, "1.00 kHz" },
                                                    { 999.995f, "1.00 kHz" },   { 1000.0f, "1.00 kHz" },     { 440.0f, "440 Hz" },
                                                    { 12340.0f, "12.34 kHz" } };
    // Fractions of a hertz are cut, not rounded, so 999.9 shows as 999 Hz. The switch to kilohertz
    // comes between 999.98 and 999.99, slightly before 1000, so "1000 Hz" never appears.
    for (const auto& [hertz, text] : shown)
        EXPECT_EQ (FreqParameter::frequencyToText (hertz).toStdString(), text) << hertz;

    const std::pair<const char*, float> typed[] = { { "2.5 kHz", 2500.0f }, { "2.5 KHZ", 2500.0f }, { "2.5k", 2500.0f },
                                                    { "2.50 kHz", 2500.0f }, { "440 Hz", 440.0f }, { "none", 0.0f } };
    // A k after the number multiplies by 1000 in either case, with or without Hz. Text without a
    // number reads as 0.
    for (const auto& [typedText, hertz] : typed)
        EXPECT_FLOAT_EQ (FreqParameter::textToFrequency (typedText), hertz) << typedText;
}

TEST_F (HostParameters, FrequencyTextReadBackShowsTheSameWholeHertz)
{
    // Saved parameters are their texts: a save and a load must not lower the frequency.
    ParamHolder<FreqParameter> hipass { "Hipass", "Hipass", 1.0f, 3000.0f, 400.0f, 1.0f };
    // The qualified call picks the base class's get(), since the generic setValue() and text
    // methods are wanted here.
    auto& parameter = *hipass.ParamHolderBase::get();

    // Converting through the skewed range in floating point can land slightly below the typed
    // number. As the display cuts fractions, such an error would turn 440 into 439, so each whole
    // hertz value shown without kilohertz is tried.
    for (int hertz = 1; hertz < 1000; ++hertz)
    {
        const auto text = juce::String (hertz) + " Hz";
        parameter.setValue (parameter.getValueForText (text));
        EXPECT_EQ (parameter.getCurrentValueAsText(), text);
    }
}

TEST_F (HostParameters, NoteNamesReadBackAsTheNoteTheyName)
{
    // Octaves start at -1, so a note is (octave + 1) * 12 plus its step: Db4 is 5 * 12 + 1 = 61.
    // Sharps and flats are both read, and the letter may be lower case.
    const std::pair<const char*, int> names[] = { { "Db4", 61 }, { "db4", 61 }, { "F#4", 66 }, { "B3", 59 },  { "Bb3", 58 },
                                                  { "C4", 60 },  { "C-1", 0 },  { "G-1", 7 },  { "C#-1", 1 }, { "", 12 } };
    for (const auto& [name, note] : names)
    {
        EXPECT_EQ (noteNameToNote (name), note) << name;
        // The factor is 1 / 127, which maps the highest note, 127, to 1.
        EXPECT_FLOAT_EQ (noteNameToNumber (name), static_cast<float> (note) * 0.007874016f) << name;
    }

    EXPECT_EQ (noteNameToNumber ("60"), 1.0f); // octave 60 lies far above the range

    // Black keys are written as flats, so a typed "C#4" would come back as "Db4".
    EXPECT_EQ (NoteParameter::noteToText (61).toStdString(), "Db4");
    EXPECT_EQ (NoteParameter::noteToText (60).toStdString(), "C4");
    EXPECT_EQ (NoteParameter::noteToText (0).toStdString(), "C-1");
    EXPECT_TRUE (NoteParameter::noteToText (128).isEmpty());

    ParamHolder<NoteParameter> note { "Note", "Note" };
    // -1 stands for no default note and normalises to 0.
    EXPECT_EQ (note->getDefaultNote(), -1);
    EXPECT_EQ (note->getDefaultValue(), 0.0f);
    // Setting the default also moves the current value: 36 is C2, since (2 + 1) * 12 = 36.
    note->setDefaultNote (36);
    EXPECT_EQ (note->get(), 36);
    EXPECT_EQ (note->getCurrentValueAsText().toStdString(), "C2");
    EXPECT_FLOAT_EQ (note->getDefaultValue(), 36.0f / 127.0f);
}

TEST_F (HostParameters, IntegerAndChoiceMenusListTheHighestValueFirst)
{
    ParamHolder<juce::AudioParameterInt> count { "Count", "Count", 1, 4, 2 };
    ParamHolder<juce::AudioParameterChoice> letter { "Letter", "Letter", juce::StringArray { "A", "B", "C" }, 0 };

    // With the highest value first, entry i stands for 4 - i, so entry 2 is the initial value 2.
    const auto intMenu = Parameters::getMenuChoicesFor (*count);
    EXPECT_EQ (intMenu.kind, MenuItems::Item::submenu);
    EXPECT_EQ (texts (intMenu), (std::vector<std::string> { "4", "3", "2", "1" }));
    EXPECT_TRUE (intMenu.children[2].isSelected());
    intMenu.children[0].action();
    EXPECT_EQ (count->get(), 4);
    // The same menu object now reports another entry as selected, so the state is read from the
    // parameter when asked and not stored when the menu is built.
    EXPECT_TRUE (intMenu.children[0].isSelected());

    const auto choiceMenu = Connector (letter).getMenuChoices();
    EXPECT_EQ (texts (choiceMenu), (std::vector<std::string> { "C", "B", "A" }));
    // The order is reversed for display only. Entry 1 of three is still index 1, and entry 0 would
    // set index 2.
    choiceMenu.children[1].action();
    EXPECT_EQ (letter->getIndex(), 1);
    EXPECT_TRUE (choiceMenu.children[1].isSelected());
}

TEST_F (HostParameters, ChoiceIndicesWrapAround)
{
    ParamHolder<juce::AudioParameterChoice> letter { "Letter", "Letter", juce::StringArray { "A", "B", "C" }, 1 };
    Parameters::AudioChoiceForwarder forwarder (*letter);

    // Stepping past either end goes to the opposite end, but this is not a remainder: 5 gives the
    // first choice, where 5 modulo 3 would give 2.
    const std::pair<int, int> indices[] = { { 5, 0 }, { -1, 2 }, { 1, 1 }, { 3, 0 } };
    for (const auto& [index, selected] : indices)
    {
        forwarder.setInt (index);
        EXPECT_EQ (forwarder.getInt(), selected) << "index " << index;
    }

    EXPECT_EQ (forwarder.getChoiceText (2).toStdString(), "C");
    // Looking up a text does not wrap as setInt() does; an index outside the list gives empty
    // text.
    EXPECT_TRUE (forwarder.getChoiceText (3).isEmpty());
    EXPECT_TRUE (forwarder.getChoiceText (-1).isEmpty());
}

/** Counts what a host parameter tells its listeners. */
struct HostSpy : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override
    {
        ++values;
        last = newValue;
    }

    // Keeps a balance, not a total: 1 while a gesture is open and 0 once it has ended.
    void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : -1; }

    int values = 0;
    int gestures = 0;
    // Starts outside the normalised range, so a value never reported cannot pass for a real one.
    float last = -1.0f;
};

TEST_F (HostParameters, ForwarderPresentsAHostParameterToTheInterface)
{
    ParamHolder<VolumeParameter> inner { "Volume", -100.0f, 6.0f, -12.0f };
    ParamHolder<ForwardingParameter> published { juce::ParameterID { "Kick-Volume", 1 }, inner }; // gives it an owner
    HostSpy spy;
    inner->addListener (&spy);

    Connector connector (inner);
    EXPECT_TRUE (connector.isUndoable());
    // The connector has no name here even though the host parameter is called "Volume".
    EXPECT_TRUE (connector.getName().isEmpty());
    EXPECT_EQ (connector.getText().toStdString(), "0.00 dB");
    EXPECT_EQ (connector.getTextForValue (0.0f).toStdString(), "-100.00 dB");
    EXPECT_EQ (connector.getDefaultValue(), defaultOf (*inner));

    // Typed text takes the notifying path. The tolerance below allows for the two decimals: -6.02
    // dB is a gain of about 0.50003.
    connector.setText ("-6.02 dB");
    EXPECT_EQ (spy.values, 1);
    EXPECT_NEAR (inner->get(), 0.5f, 1.0e-4f);

    connector.setValue (0.25f); // stores without telling anyone
    EXPECT_EQ (spy.values, 1);
    connector.setValueNotifying (0.75f);
    EXPECT_EQ (spy.values, 2);

    // The connector reports the gesture although it did not begin it, so the state follows the
    // host parameter and not the connector's own calls.
    inner->beginChangeGesture(); // begun by someone else
    EXPECT_TRUE (connector.isInGesture());
    inner->endChangeGesture();
    EXPECT_FALSE (connector.isInGesture());
    connector.beginGesture();
    EXPECT_EQ (spy.gestures, 1);
    connector.endGesture();
    EXPECT_EQ (spy.gestures, 0);

    // The parameter keeps a plain pointer to the spy, which is destroyed before the holders, so it
    // has to be removed first.
    inner->removeListener (&spy);
}

TEST_F (HostParameters, IntegerForwarderSetsOnlyChangedValuesAndRounds)
{
    ParamHolder<juce::AudioParameterInt> count { "Count", "Count", 0, 10, 4 };
    HostSpy spy;
    count->addListener (&spy);
    Connector connector (count);

    // The count is already 4, and writing the same value must not reach the host as a change.
    connector.setInt (4);
    EXPECT_EQ (spy.values, 0);
    connector.setInt (7);
    EXPECT_EQ (spy.values, 1);
    EXPECT_EQ (connector.getInt(), 7);
    // Both ends count, so 0 to 10 makes 11 steps.
    EXPECT_EQ (connector.getNumSteps(), 11);

    count->removeListener (&spy);
}

/** A parameter that reports its own destruction. */
struct TrackedParameter : juce::AudioParameterFloat
{
    // The range is 0 to 1 without skew, so plain and normalised values are equal and the tests can
    // compare them directly.
    TrackedParameter (bool& flag) : juce::AudioParameterFloat (juce::ParameterID { "Gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f), destroyed (flag) {}
    ~TrackedParameter() override { destroyed = true; }
    bool& destroyed;
};

TEST_F (HostParameters, ForwardingParameterAdoptsAnUnownedInnerParameterAndForwardsEverything)
{
    bool destroyed = false;
    ParamHolder<TrackedParameter> holder { destroyed };

    auto forwarder = std::make_unique<ForwardingParameter> (juce::ParameterID { "Pad-A-Gain", 1 }, holder);
    EXPECT_TRUE (forwarder->ownsInner());
    // The holder gives up ownership but still points at the parameter, so it stays usable through
    // holder for as long as the forwarder lives.
    EXPECT_TRUE (holder.isReleased());
    EXPECT_EQ (forwarder->getParameterID().toStdString(), "Pad-A-Gain");
    EXPECT_EQ (forwarder->getVersionHint(), 1);
    // The name comes from the inner parameter until setName() replaces it. The length limit passed
    // to getName() is not applied, as the call with 3 shows.
    EXPECT_EQ (forwarder->getName (100).toStdString(), "Gain");
    forwarder->setName ("Pad A Gain");
    EXPECT_EQ (forwarder->getName (3).toStdString(), "Pad A Gain");

    HostSpy host;
    forwarder->addListener (&host);
    // A change made on the inner parameter must reach listeners of the outer one, because the host
    // only knows the published identifier. Gestures take the same path below.
    holder->setValueNotifyingHost (0.25f);
    EXPECT_EQ (host.values, 1);
    EXPECT_EQ (host.last, 0.25f);
    EXPECT_EQ (forwarder->getValue(), 0.25f);
    holder->beginChangeGesture();
    EXPECT_EQ (host.gestures, 1);
    holder->endChangeGesture();
    EXPECT_EQ (host.gestures, 0);

    forwarder->setValue (0.75f);
    EXPECT_EQ (holder->get(), 0.75f);
    EXPECT_EQ (forwarder->getText (0.5f, 10), text (*holder, 0.5f));
    EXPECT_EQ (forwarder->getDefaultValue(), defaultOf (*holder));
    forwarder->removeListener (&host);

    // The adopted parameter goes with its forwarder, after which holder must not be dereferenced.
    forwarder.reset();
    EXPECT_TRUE (destroyed);
}

TEST_F (HostParameters, ForwardingParameterLeavesAnOwnedInnerParameterAlone)
{
    bool destroyed = false;
    ParamHolder<TrackedParameter> holder { destroyed };
    auto first = std::make_unique<ForwardingParameter> (juce::ParameterID { "A", 1 }, holder);
    // The first forwarder has already adopted the parameter, so this one only refers to it. It is
    // also destroyed first, while the parameter still exists.
    auto second = std::make_unique<ForwardingParameter> (juce::ParameterID { "B", 1 }, holder);
    EXPECT_FALSE (second->ownsInner());

    second.reset();
    EXPECT_FALSE (destroyed);
    first.reset();
    EXPECT_TRUE (destroyed);
}

TEST_F (HostParameters, AddForwardingParameterNamesItAfterTheIdentifier)
{
    ParamList list;
    ParamHolder<juce::AudioParameterFloat> aux { "Aux1", "Aux 1", 0.0f, 1.0f, 0.0f };
    ParamHolder<juce::AudioParameterFloat> pan { "Pan", "Pan", 0.0f, 1.0f, 0.5f };

    const std::pair<ParamHolderBase*, const char*> cases[] = { { &aux, "Aux1" }, { &pan, "Kick-Pan" } };
    // The name is made from the identifier with hyphens turned into spaces, not taken from the
    // inner parameter: "Kick-Pan" becomes "Kick Pan" and not "Pan", and "Aux1" does not become
    // "Aux 1".
    for (const auto& [inner, id] : cases)
        addForwardingParameter (list, *inner, id);

    ASSERT_EQ (list.getOwnedHolders().size(), 2u);
    const auto* first = list.getOwnedHolders()[0]->get();
    const auto* second = list.getOwnedHolders()[1]->get();
    EXPECT_EQ (list.getOwnedHolders()[0]->getParameterID().toStdString(), "Aux1");
    EXPECT_EQ (first->getName (100).toStdString(), "Aux1");
    EXPECT_EQ (list.getOwnedHolders()[1]->getParameterID().toStdString(), "Kick-Pan");
    EXPECT_EQ (second->getName (100).toStdString(), "Kick Pan");
    // Adding a parameter fills only the owned holders, in the order of the calls, and leaves the
    // hosted list as it was.
    EXPECT_TRUE (list.getHosted().empty());
}
} // namespace
