/*
 * Checks the list of samples grouped by tags in their file names, and the parameter that picks one
 * of a group for a layer. Each group starts with None, so samples count from position 1; the
 * parameter turns a position into a value from 0 to 1 and back, and puts the chosen source in the
 * layer's holder. Changes are reported through the parents of the parameter's control. Groups
 * asked for on the shared list stay there, so later tests can meet them.
 */
#include "support/TestSupport.h"

#include "foundation/Binaries.h"
#include "foundation/Singleton.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Undo.h"
#include "sampler/Pads.h"
#include "sampler/SampleList.h"
#include "sampler/SampleParam.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace Kelvra;
using namespace Kelvra::Audio::DrumSampler;

namespace
{
/** A list made of these file names (no data behind them). */
Sample::List listOf (std::initializer_list<const char*> fileNames)
{
    Binaries::ResourceMap resources;

    for (auto* name : fileNames)
        resources[name] = Binaries::Resource { name, 0, nullptr };

    return Sample::List (resources, Binaries::factorySamplesCategory);
}

juce::StringArray namesOf (const Sample::List::Group& group)
{
    juce::StringArray names;

    for (const auto& entry : group)
        names.add (entry->getPath());

    return names;
}

/** Records the names of the steps it is given. */
struct RecordingUndo : Undo::Interface
{
    void markChanged() override { changed = true; }
    // A step is recorded only if a change was marked since the last one; the exchange clears the
    // mark, so a second end adds nothing.
    void endTransaction (const juce::String& name) override
    {
        if (std::exchange (changed, false))
            steps.add (name);
    }

    bool changed = false;
    juce::StringArray steps;
};

/** An editor holding a sounds view that holds the sample control. */
struct Editor : juce::Component, Undo::Holder, GUI::UpdateContainer
{
    Editor()
    {
        // The control sits two levels down, so the parameter has to look past its direct parent to
        // find the undo and the updates.
        addAndMakeVisible (view);
        view.addAndMakeVisible (control);
    }

    Undo::Interface& getUndoInterface() override { return undo; }
    void triggerUpdate() override { ++updates; }

    RecordingUndo undo;
    int updates = 0;
    juce::Component view, control;
};

class SampleList : public Testing::Test
{
};

class SampleChoice : public Testing::Test
{
protected:
    /** "HH-Open" holds three factory samples: the group is [None, A, B, C]. */
    SampleChoice() { layer.category = "HH-Open"; }

    const Sample::List::Group& group() { return Singleton::get<Sample::List>().getGroup (layer.category); }

    // Members are built in this order: the references and param need layer, and param needs the
    // editor's control. The constructor's body sets the category after that, so param must read it
    // when used.
    Layer layer;
    Sample::Holder& holder = layer.holder;
    juce::String& category = layer.category;
    Editor editor;
    SampleParam param { layer, &editor.control };
};
} // namespace

//==============================================================================
TEST_F (SampleList, FactorySamplesAreGroupedByInstrumentAndVariantBehindNone)
{
    auto& list = Singleton::get<Sample::List>();
    EXPECT_EQ (&list, &Singleton::get<Sample::List>());

    int samples = 0;

    for (const auto& key : list.getKeys())
    {
        const auto& group = list.getGroup (key);
        ASSERT_FALSE (group.empty());
        EXPECT_NE (dynamic_cast<Sample::None*> (group[0].get()), nullptr) << key;
        EXPECT_EQ (group[0]->getDisplayName(), "None");

        for (size_t i = 1; i < group.size(); ++i)
        {
            auto* binary = dynamic_cast<Sample::Binary*> (group[i].get());
            ASSERT_NE (binary, nullptr) << key;
            EXPECT_EQ (binary->category, "TaktivaFactorySamples");
            EXPECT_EQ (Sample::List::getGroupKey (binary->name), key);
            // Strictly ascending, so a name may not appear twice either. Position 1 is exempt, as
            // None comes before it.
            EXPECT_TRUE (i == 1 || group[i - 1]->getPath().compare (binary->name) < 0) << binary->name;
            ++samples;
        }
    }

    // None is not counted here, but the group sizes below include it: 31 entries are 30 samples.
    EXPECT_EQ (samples, 277);
    EXPECT_EQ (list.getGroup ("BD-Body").size(), 31u);
    EXPECT_EQ (list.getGroup ("Clap").size(), 19u);
    // Keys are compared exactly: "Hat" and "HH" are different instruments.
    EXPECT_NE (namesOf (list.getGroup ("Hat-Open")), namesOf (list.getGroup ("HH-Open")));
    EXPECT_TRUE (namesOf (list.getGroup ("BD-Body")).contains ("SRC-Atelier_INST-BD_TYPE-Body_NAME-Atelier Sub.flac"));
}

TEST_F (SampleList, GroupsAndTheirSamplesSortByCodePoint)
{
    auto list = listOf ({ "SRC-A_INST-Snare_TYPE-Body_NAME-Big Room.flac",
                          "airy_INST-Clap_SRC-airy.flac",
                          "Bright_INST-Clap_SRC-Bright.flac",
                          "S RC-Spaced_INST-Zap.flac",
                          "SRC-a-b_x.flac",
                          "SRC-Lone_TYPE-Hit.flac" });

    // A key is the instrument, then a hyphen and the variant if there is one. A TYPE without INST
    // gives "-Hit", and a file without either tag goes under the empty key.
    EXPECT_EQ (list.getKeys(), juce::StringArray ({ "", "-Hit", "Clap", "Snare-Body", "Zap" }));
    // Upper-case B comes before lower-case a.
    EXPECT_EQ (namesOf (list.getGroup ("Clap")),
               juce::StringArray ({ "None", "Bright_INST-Clap_SRC-Bright.flac", "airy_INST-Clap_SRC-airy.flac" }));

    // NAME is shown when present, although this file has SRC too; without it, as with "Lone"
    // below, SRC is shown.
    EXPECT_EQ (list.getGroup ("Snare-Body")[1]->getDisplayName(), "Big Room");
    EXPECT_EQ (list.getGroup ("Zap")[1]->getDisplayName(), "Spaced"); // "S RC" reads as SRC
    // A token of three parts is no tag: the file has no tags it can be grouped or shown by.
    EXPECT_EQ (list.getGroup ("")[1]->getDisplayName(), "");
    EXPECT_EQ (list.getGroup ("-Hit")[1]->getDisplayName(), "Lone");
}

TEST_F (SampleList, AnUnknownCategoryGetsAGroupOfNoneAlone)
{
    auto list = listOf ({ "SRC-A_INST-Clap.flac" });

    const auto& group = list.getGroup ("Gong");
    ASSERT_EQ (group.size(), 1u);
    EXPECT_EQ (group[0]->getDisplayName(), "None");
    // The group is made on the first request and kept: the second returns the same object, and its
    // key joins the list's keys.
    EXPECT_EQ (&list.getGroup ("Gong"), &group);
    EXPECT_TRUE (list.getKeys().contains ("Gong"));
}

TEST_F (SampleList, AssigningSharesTheListsSourceAndIgnoresPositionsOutsideTheGroup)
{
    auto list = listOf ({ "SRC-A_INST-Clap.flac", "SRC-B_INST-Clap.flac", "SRC-C_INST-Rim.flac" });
    const auto& clap = list.getGroup ("Clap");
    Layer layer;
    layer.category = "Clap";

    // Clap holds None, A and B, so 2 is B and the last position, and 3 below is the first one
    // outside.
    list.assignSample (layer, 2);
    EXPECT_EQ (layer.holder.source, clap[2]);
    EXPECT_EQ (list.indexOf (layer), 2);

    for (auto position : { 3, -1 })
    {
        list.assignSample (layer, position);
        EXPECT_EQ (layer.holder.source, clap[2]) << position;
    }

    // A sample of another group, or one that is in no group, reads as position 0.
    layer.category = "Rim";
    EXPECT_EQ (list.indexOf (layer), 0);
    layer.category = "Clap";
    layer.holder.setSource (std::make_shared<Sample::FileBuffer>());
    EXPECT_EQ (list.indexOf (layer), 0);

    // Position 0 is a real choice, unlike -1 and 3: it puts the None entry in the holder, whose
    // audio has no length.
    list.assignSample (layer, 0);
    EXPECT_EQ (layer.holder.source, clap[0]);
    EXPECT_EQ (layer.holder.buffer->getBuffer()->getNumSamples(), 0);
}

//==============================================================================
TEST_F (SampleChoice, ValuesAndPositionsChooseFromTheLayersGroup)
{
    ASSERT_EQ (group().size(), 4u);
    holder.setSource (group()[2]);
    // A value is the position over the last one: four entries make 2 / 3.
    EXPECT_FLOAT_EQ (param.getValue(), 2.0f / 3.0f);
    EXPECT_EQ (param.getInt(), 2);
    EXPECT_EQ (param.getText(), group()[2]->getDisplayName());

    struct Case
    {
        std::function<void()> change;
        int chosen;
    };

    // 0.5 x 3 = 1.5 takes the lower position, 1. setInt() goes round to the other end instead of
    // stopping: -1 gives the last entry, and 7 gives the first, not 7 modulo 4 = 3.
    for (const auto& [change, chosen] : { Case { [&] { param.setValueNotifying (0.5f); }, 1 },
                                          Case { [&] { param.setValueNotifying (1.0f); }, 3 },
                                          Case { [&] { param.setInt (7); }, 0 },
                                          Case { [&] { param.setInt (-1); }, 3 },
                                          Case { [&] { param.setValueNotifying (0.0f); }, 0 },
                                          // Typed or hosted values beyond the range take its nearer end.
                                          Case { [&] { param.setText ("5"); }, 3 },
                                          Case { [&] { param.setValueNotifying (-2.0f); }, 0 } })
    {
        // Back to position 2, which no case chooses, so that each case is a real change and makes
        // a step.
        holder.setSource (group()[2]);
        change();
        EXPECT_EQ (holder.source, group()[(size_t) chosen]);
    }

    EXPECT_EQ (editor.undo.steps.size(), 7);
    EXPECT_EQ (editor.undo.steps.joinIntoString (",").replace ("Set Sample", ""), ",,,,,,");
    EXPECT_EQ (editor.updates, 7);
}

TEST_F (SampleChoice, EveryPositionOfEveryFactoryGroupChoosesItselfAgain)
{
    auto& list = Singleton::get<Sample::List>();

    for (const auto& key : list.getKeys())
    {
        category = key;

        for (int position = 0; position < (int) list.getGroup (key).size(); ++position)
        {
            param.setInt (position);
            EXPECT_EQ (param.getInt(), position) << key;

            holder.setSource (list.getGroup (key)[0]);
            // The quotient is rounded, and must still not land on the position below. jmax keeps a
            // group of None alone from dividing by zero.
            param.setValueNotifying ((float) position / (float) juce::jmax (1, (int) list.getGroup (key).size() - 1));
            EXPECT_EQ (param.getInt(), position) << key;
        }
    }
}

TEST_F (SampleChoice, SettingTheCurrentValueChangesNothingAndRecordsNoStep)
{
    holder.setSource (group()[1]);
    const auto buffer = holder.buffer;

    param.setValueNotifying (param.getValue());
    param.setInt (1);
    // NaN has no position, and converting it to an int would be undefined, so it has to be dropped
    // before that.
    param.setValueNotifying (std::nanf (""));
    param.setValueNotifying (0.4f); // another value of the same position

    EXPECT_EQ (holder.buffer, buffer);
    EXPECT_TRUE (editor.undo.steps.isEmpty());
    EXPECT_EQ (editor.updates, 0);
}

TEST_F (SampleChoice, AGroupOfNoneAloneHasTheValueZero)
{
    category = "NoFactorySamplesHere";
    holder.setSource (Singleton::get<Sample::List>().getGroup (category)[0]);

    // The last position is 0, so position over last would be 0 / 0; the value has to be 0 instead.
    EXPECT_EQ (param.getValue(), 0.0f);
    EXPECT_EQ (param.getInt(), 0);

    const auto menu = param.getMenuChoices();
    ASSERT_EQ (menu.children.size(), 1u);
    EXPECT_EQ (menu.children[0].text, "None");

    const auto buffer = holder.buffer;
    param.setValueNotifying (0.0f);
    param.setInt (0);
    param.setInt (5);
    param.setValueNotifying (1.0f);
    param.setValueNotifying (0.37f);
    EXPECT_EQ (holder.buffer, buffer);
    EXPECT_TRUE (editor.undo.steps.isEmpty());
}

TEST_F (SampleChoice, AUserSampleShowsNoNameAndReadsAsPositionZero)
{
    auto user = std::make_shared<Sample::FileBuffer>();
    user->name = "My Kick";
    holder.setSource (user);

    EXPECT_EQ (param.getText(), "");
    // Position 0 stands for a sample outside the group as well as for None; here the empty text
    // tells them apart.
    EXPECT_EQ (param.getInt(), 0);
    EXPECT_EQ (param.getValue(), 0.0f);
}

TEST_F (SampleChoice, TheMenuListsTheGroupInOrderAndEveryChoiceIsAStep)
{
    holder.setSource (group()[3]);
    const auto menu = param.getMenuChoices();

    EXPECT_EQ (menu.kind, MenuItems::Item::submenu);
    EXPECT_EQ (menu.text, "");
    ASSERT_EQ (menu.children.size(), group().size());

    for (size_t i = 0; i < group().size(); ++i)
    {
        EXPECT_EQ (menu.children[i].text, group()[i]->getDisplayName());
        EXPECT_TRUE (menu.children[i].isEnabled());
        // No entry is marked, not even position 3, which is the current one.
        EXPECT_FALSE (menu.children[i].isSelected());
    }

    EXPECT_EQ (menu.children[0].text, "None");

    menu.children[1].action();
    EXPECT_EQ (holder.source, group()[1]);
    menu.children[1].action(); // the current entry again
    // Two steps: a menu choice is recorded even when it repeats the current entry, where setInt()
    // would ignore it.
    EXPECT_EQ (editor.undo.steps, juce::StringArray ({ "Set Sample", "Set Sample" }));
    EXPECT_EQ (editor.updates, 2);
}

TEST_F (SampleChoice, AControlOutsideAnyEditorStillChooses)
{
    juce::Component alone;
    SampleParam free { layer, &alone };
    SampleParam none { layer, nullptr };

    // With no editor above the control, or no control at all, there is nowhere to record a step,
    // but the sample is still assigned.
    free.setInt (2);
    EXPECT_EQ (holder.source, group()[2]);
    none.setInt (3);
    EXPECT_EQ (holder.source, group()[3]);
}
