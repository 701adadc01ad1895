/*
 * Tests what a host sees of the plugin processor: its defaults, the bus layouts it accepts, the
 * parameters it publishes and the notifications it sends. A nested parameter list is published
 * through a real processor, and the resulting flat list and group tree are compared with the
 * expected identifiers, names and order. Loads by blob, JSON and undo are then run against two
 * registered listeners, which record what they are told.
 */
#include "ShellFixtures.h"

#include "foundation/JsonReflector.h"
#include "plugin/GenericEditor.h"
#include "plugin/Undo.h"

using namespace Kelvra;
using Testing::ChangeCounter;

namespace
{
// The members are declared below the constructor but are built before its body runs, so the calls
// there register finished holders. The lists nest two deep, Pad holding Env, to show how prefixes
// add up.
struct PublishedParams : Audio::ParamList
{
    struct Env : Audio::ParamList
    {
        Env() { addHosted (attack); }
        Audio::ParamHolder<juce::AudioParameterFloat> attack { "attack", "Attack", 0.0f, 1.0f, 0.0f };
    };

    struct Pad : Audio::ParamList
    {
        Pad()
        {
            addHosted (gain);
            addHosted (pan);
            add (env, "Env");
        }

        Audio::ParamHolder<juce::AudioParameterFloat> gain { "gain", "Gain", 0.0f, 1.0f, 0.5f };
        Audio::ParamHolder<juce::AudioParameterFloat> pan { "pan", "A Name Much Longer Than Fifty Characters Gets Cut Short", 0.0f, 1.0f, 0.5f };
        Env env;
    };

    // Two forwarding parameters may share one target. The order of these calls matches the
    // published order the test expects: forwarding, hosted, then the sub-list.
    PublishedParams()
    {
        addForwardingParameter (*this, target, "Kick-Volume");
        addForwardingParameter (*this, target, "Kick-Copy");
        addHosted (tempo);
        add (pad, "Pad  A");
    }

    Audio::ParamHolder<juce::AudioParameterFloat> target { "target", "Target", 0.0f, 1.0f, 0.5f };
    Audio::ParamHolder<juce::AudioParameterFloat> tempo { "tempo", "Tempo", 0.0f, 1.0f, 0.5f };
    Pad pad;
};

struct PublishedState : Audio::Plugin::State<PublishedParams>
{
    PublishedState() { screen.reset (new Presets::Screen()); }
};

class ProcessorShell : public Testing::Test
{
};

TEST_F (ProcessorShell, ADefaultProcessorAnswersNeutrally)
{
    Audio::ProcessorBase processor;

    // These stop the test if a bus is missing, since getBus() would then give null and the lines
    // below dereference it.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled() && processor.getBus (false, 0)->isEnabled());

    EXPECT_EQ (processor.getName(), "Taktiva");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getState(), nullptr);
    EXPECT_EQ (processor.getParams(), nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (dynamic_cast<GUI::GenericEditor::Editor*> (editor.get()), nullptr);
    // JUCE expects the processor to be told before its editor is destroyed. The unique_ptr deletes
    // the editor at the end of the scope, ahead of the processor declared before it.
    processor.editorBeingDeleted (editor.get());
}

TEST_F (ProcessorShell, BusLayoutsTakeMonoOrStereoOnEachSideButNotStereoIntoMono)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        juce::Array<Set> inputs, outputs;
        bool accepted;
    };

    // Each array holds one channel set per bus, so {} means no bus at all on that side, which is
    // refused for inputs and outputs alike. Mono may widen to stereo, but stereo may not fold down
    // to mono, and sets wider than stereo are refused.
    const Case cases[] = {
        { { Set::stereo() }, { Set::stereo() }, true },
        { { Set::mono() }, { Set::mono() }, true },
        { { Set::mono() }, { Set::stereo() }, true },
        { { Set::stereo() }, { Set::mono() }, false },
        { {}, { Set::stereo() }, false },
        { { Set::stereo() }, {}, false },
        { { Set::stereo() }, { Set::create5point1() }, false },
        { { Set::quadraphonic() }, { Set::stereo() }, false },
    };

    const Audio::ProcessorBase processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted)
            << c.inputs.size() << " inputs, " << c.outputs.size() << " outputs";
    }
}

TEST_F (ProcessorShell, PublishesOwnedThenHostedThenGroupedParametersUnderPrefixedIdentifiers)
{
    Audio::Plugin::Processor<PublishedState> processor;

    struct Expected
    {
        const char* id;
        const char* name;
    };

    // Identifiers join the group names and the parameter's own with dashes, and each space in a
    // group name becomes a dash, so the two spaces of "Pad  A" give two dashes. A long name is cut
    // to 50 characters before the group name goes in front, which leaves the trailing space after
    // "Cut".
    const Expected expected[] = {
        { "Kick-Volume", "Kick Volume" },
        { "Kick-Copy", "Kick Copy" },
        { "tempo", "Tempo" },
        { "Pad--A-gain", "Pad  A Gain" },
        { "Pad--A-pan", "Pad  A A Name Much Longer Than Fifty Characters Gets Cut " },
        { "Pad--A-Env-attack", "Pad  A Env Attack" },
    };

    const auto& parameters = processor.getParameters();
    // The loop below indexes the expected table by parameter position, so a different count has to
    // stop the test here.
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), expected[i].id);
        // The limit of 100 is longer than the names in the table, so any shortening seen was done
        // when the parameter was published, not by this call.
        EXPECT_EQ (parameters[i]->getName (100), expected[i].name);
    }

    // The owned holders' parameters now belong to the processor.
    for (const auto& holder : processor.state.params.getOwnedHolders())
        EXPECT_TRUE (holder->isReleased());

    const auto& tree = processor.getParameterTree();
    const auto groups = tree.getSubgroups (false);
    ASSERT_EQ (groups.size(), 1);
    EXPECT_EQ (groups[0]->getID(), "Pad--A");
    EXPECT_EQ (groups[0]->getName(), "Pad  A");
    // Passing false counts direct members only: gain and pan, but not the attack in the nested
    // group.
    EXPECT_EQ (groups[0]->getParameters (false).size(), 2);

    const auto nested = groups[0]->getSubgroups (false);
    ASSERT_EQ (nested.size(), 1);
    EXPECT_EQ (nested[0]->getID(), "Pad--A-Env");
    EXPECT_EQ (nested[0]->getParameters (false).size(), 1);

    // The published parameters read and write the state's own.
    parameters[3]->setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (processor.state.params.pad.gain->get(), 0.25f);
}

TEST_F (ProcessorShell, EveryLoadOfTheStateTellsEachListenerOnceOfTheStateAndOfEachParameterThatChanged)
{
    Testing::ShellProcessor processor;
    ChangeCounter first, second;
    processor.addListener (&first);
    processor.addListener (&second);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (first.changes, 1);
    EXPECT_TRUE (first.parameterChanges.empty()) << "nothing changed";

    // A parameter the load changes is told through its own notification, once.
    auto* gain = processor.getParameters()[0];
    const auto saved = gain->getValue();
    // setValue() does not notify listeners, so the single entry expected after the load comes from
    // the load itself.
    gain->setValue (0.125f);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (gain->getValue(), saved);
    EXPECT_EQ (first.parameterChanges, (std::vector<std::pair<int, float>> { { 0, saved } }));
    // Both counters are set to the same known value, from which each later load adds one: 2 after
    // the JSON load and 3 after the undo.
    first.changes = second.changes = 1;

    nlohmann::json preset;
    processor.state.saveToJson (preset, {});
    processor.state.loadFromJson (preset, {});
    EXPECT_EQ (first.changes, 2);

    // The manager is created while count is still 0. The edit to 5 comes before the transaction
    // begins, yet undo returns to 0, so the manager must hold a state from before the edit.
    // Undoing counts as a load for the listeners.
    Undo::Manager undo (processor.state);
    processor.state.count = 5;
    undo.beginTransaction();
    undo.markChanged();
    undo.endTransaction ("Count");
    undo.undo();
    EXPECT_EQ (processor.state.count, 0);
    EXPECT_EQ (first.changes, 3);

    EXPECT_EQ (second.changes, first.changes);
    // The flag stays false once any change has reported something else, so one check at the end
    // covers all the notifications received.
    EXPECT_TRUE (first.onlyState && second.onlyState) << "no latency, parameter information or program change";

    // The processor keeps plain pointers to its listeners, and the counters are destroyed before
    // it, so they must be removed first.
    processor.removeListener (&first);
    processor.removeListener (&second);
}
} // namespace
