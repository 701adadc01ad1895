#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"
#include "foundation/TreeReflector.h"
#include "plugin/Connector.h"
#include "plugin/ParamHolder.h"

#include <cmath>

using namespace Kelvra;
using namespace Kelvra::Audio;
using namespace Kelvra::Parameters;

namespace
{
class ParameterReflection : public Testing::Test
{
protected:
    template <typename T>
    static nlohmann::json save (T& object)
    {
        Json::Saver saver ({}, "");
        object.reflect (saver);
        nlohmann::json document;
        saver.write (document);
        return document;
    }

    template <typename T>
    static void load (T& object, const nlohmann::json& document)
    {
        Json::Loader loader ({}, document);
        object.reflect (loader);
    }

    template <typename T>
    static juce::ValueTree saveTree (T& object)
    {
        Serializing::TreeSaver saver ({}, "Tree");
        object.reflect (saver);
        return saver.getTree();
    }

    template <typename T>
    static void loadTree (T& object, const juce::ValueTree& tree)
    {
        Serializing::TreeLoader loader ({}, tree);
        object.reflect (loader);
    }
};

TEST_F (ParameterReflection, ParameterStoresItsTextUnderValueAndKeepsItsValueWhenNoneIsStored)
{
    Default param (0.25f);
    EXPECT_EQ (save (param), nlohmann::json::parse (R"({"value": "0.25"})"));

    load (param, nlohmann::json::parse ("{}"));
    EXPECT_EQ (param.getValue(), 0.25f);

    load (param, nlohmann::json::parse (R"({"value": "0.5 dB"})"));
    EXPECT_EQ (param.getValue(), 0.5f);

    load (param, nlohmann::json::parse (R"({"value": ""})")); // applied like any other text
    EXPECT_EQ (param.getValue(), 0.0f);

    load (param, nlohmann::json::parse (R"({"value": 0.75})")); // a number written by hand
    EXPECT_EQ (param.getValue(), 0.75f);
}

TEST_F (ParameterReflection, ConnectorReflectsThroughTheTextOfItsParameter)
{
    int target = 12;
    IntRef<int> param (target, 1.0f, 16.0f);
    Connector connector (param);

    const auto tree = saveTree (connector);
    EXPECT_EQ (tree.getProperty ("value").toString().toStdString(), "12");

    target = 3;
    loadTree (connector, tree);
    EXPECT_EQ (target, 12);
}

TEST_F (ParameterReflection, HolderStoresItsParameterTextUnderValue)
{
    ParamHolder<FreqParameter> cutoff { "Cutoff", "Cutoff", 10.0f, 20000.0f, 2000.0f, 20000.0f };
    *cutoff = 440.0f;
    EXPECT_EQ (save (cutoff), nlohmann::json::parse (R"({"Value": "440 Hz"})"));

    load (cutoff, nlohmann::json::parse (R"({"Value": "2.5k"})"));
    EXPECT_NEAR (cutoff->get(), 2500.0f, 0.01f);
}

/** A pad-like group: its own parameters, a flat sub-list and a named one. */
struct PadList : ParamList
{
    PadList()
    {
        envelope.addHosted (attack);
        flat.addHosted (mono);
        addHosted (volume);
        addHosted (note);
        addHosted (cutoff);
        addHosted (aux);
        addHosted (tune);
        addHosted (mode);
        add (flat, {});
        add (envelope, "ADSR");
    }

    ParamHolder<VolumeParameter> volume { "Volume", -100.0f, 6.0f, -12.0f };
    ParamHolder<NoteParameter> note { "Note", "Note" };
    ParamHolder<FreqParameter> cutoff { "Cutoff", "Cutoff", 10.0f, 20000.0f, 2000.0f, 20000.0f };
    ParamHolder<PercentVolumeParam> aux { "Aux1", "Aux 1", -100.0f, 0.0f, -12.0f, -100.0f };
    ParamHolder<juce::AudioParameterInt> tune { "Tune", "Tune", -12, 12, 0 };
    ParamHolder<juce::AudioParameterChoice> mode { "Mode", "Mode", juce::StringArray { "1/8", "1/4", "1/2" }, 1 };
    ParamHolder<juce::AudioParameterBool> mono { "Mono", "Mono", false };
    ParamHolder<juce::AudioParameterFloat> attack { "Attack", "Attack", 0.0f, 1.0f, 0.0f };
    ParamList flat, envelope;
};

TEST_F (ParameterReflection, NoNoteStaysNoNoteThroughSavingLoadingAndResetting)
{
    PadList pad;
    ASSERT_EQ (pad.note->get(), -1);
    EXPECT_EQ (save (pad)["Note"], "None");
    EXPECT_EQ (pad.note->getCurrentValueAsText(), "None");

    // Saved and loaded through either back end, into a list whose note is set.
    for (const auto viaTree : { false, true })
    {
        PadList loaded;
        *loaded.note = 40;

        if (viaTree)
            loadTree (loaded, saveTree (pad));
        else
            load (loaded, save (pad));

        EXPECT_EQ (loaded.note->get(), -1) << (viaTree ? "tree" : "JSON");
    }

    // Loading a list resets what the document leaves out: no note is the default.
    *pad.note = 40;
    load (pad, nlohmann::json::object());
    EXPECT_EQ (pad.note->get(), -1);

    // A note set later (or typed) is a note; the host sees no note as the bottom of the range and
    // can only pick notes.
    *pad.note = 0;
    EXPECT_EQ (pad.note->get(), 0);
    EXPECT_EQ (save (pad)["Note"], "C-1");
    *pad.note = -1;
    EXPECT_EQ (pad.note->get(), -1);
    EXPECT_EQ (pad.note->getValue(), 0.0f);
    pad.note->setValueNotifyingHost (36.0f / 127.0f);
    EXPECT_EQ (pad.note->get(), 36);
    pad.note->setValueNotifyingHost (0.0f);
    EXPECT_EQ (pad.note->get(), 0);

    // A list whose note has a default note resets to it.
    pad.note->setDefaultNote (38);
    *pad.note = -1;
    load (pad, nlohmann::json::object());
    EXPECT_EQ (pad.note->get(), 38);
}

TEST_F (ParameterReflection, ListStoresTextsUnderIdentifiersAndSubListsAsChildren)
{
    PadList pad;
    *pad.volume = 0.5f;
    *pad.note = 0;
    *pad.cutoff = 2500.0f;
    *pad.aux = decibelsToGain (-12.0f);
    *pad.tune = -3;
    *pad.mode = 2;
    *pad.mono = true;
    *pad.attack = 0.25f;

    // The display text, or one with the decimals it takes to load back the same value.
    const auto expected = nlohmann::json::parse (R"({
        "ADSR": { "Attack": "0.25" },
        "Volume": "-6.0206 dB",
        "Note": "C-1",
        "Cutoff": "2.50 kHz",
        "Aux1": "49.9999970198%",
        "Tune": "-3",
        "Mode": "1/2",
        "Mono": "On"
    })");
    EXPECT_EQ (save (pad), expected);
}

TEST_F (ParameterReflection, LoadingReadsEveryTextBackAndResetsWhatTheNodeLacks)
{
    PadList pad;
    *pad.volume = 0.5f;
    *pad.note = 7;
    *pad.cutoff = 999.0f;
    *pad.tune = 11;
    *pad.mono = true;
    *pad.attack = 0.5f;
    const auto document = save (pad);
    const auto tree = saveTree (pad);

    struct Spy : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++calls; }
        void parameterGestureChanged (int, bool) override {}
        int calls = 0;
    };

    for (const auto viaTree : { false, true })
    {
        PadList loaded;
        Spy spy;
        loaded.volume->addListener (&spy);

        if (viaTree)
            loadTree (loaded, tree);
        else
            load (loaded, document);

        loaded.volume->removeListener (&spy);
        EXPECT_EQ (spy.calls, 0); // the host is not told; views poll
        EXPECT_EQ (loaded.volume->get(), 0.5f);
        EXPECT_EQ (loaded.note->get(), 7);
        EXPECT_FLOAT_EQ (loaded.cutoff->get(), 999.0f);
        EXPECT_EQ (loaded.tune->get(), 11);
        EXPECT_TRUE (loaded.mono->get());
        EXPECT_FLOAT_EQ (loaded.attack->get(), 0.5f);
    }

    // A parameter missing from the node ends at its default, not at the value it had.
    auto partial = document;
    partial.erase ("Tune");
    partial.erase ("Mono");
    *pad.tune = 5;
    *pad.mono = true;
    load (pad, partial);
    EXPECT_EQ (pad.tune->get(), 0);
    EXPECT_FALSE (pad.mono->get());
    EXPECT_EQ (pad.note->get(), 7);

    // A missing sub-list node leaves that sub-list as it was.
    partial.erase ("ADSR");
    *pad.attack = 0.75f;
    load (pad, partial);
    EXPECT_FLOAT_EQ (pad.attack->get(), 0.75f);
}
} // namespace
