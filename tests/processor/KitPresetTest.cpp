/*
 * Checks what a drum kit contains when new and what it contains after loading a document. Most
 * tests change one kit, save it as JSON, sometimes remove or damage a part of that JSON, and load
 * it again. What matters is which parts return to defaults, which are kept and which come from the
 * document. Loading also has to publish the pads to the audio thread's copy. Samples are compared
 * by their paths, looked up in the factory list by group and position.
 */
#include "support/TestSupport.h"

#include "foundation/Files.h"
#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"
#include "processor/KitDefaults.h"
#include "processor/SamplerPreset.h"
#include "sampler/SampleList.h"

using namespace Kelvra;
using namespace Kelvra::Audio;
using namespace Kelvra::Audio::DrumSampler;
using namespace Kelvra::Audio::Plugins::Taktiva;

namespace
{
class KitPresets : public Testing::Test
{
protected:
    /** The document of `kit` under `scope`. */
    static nlohmann::json save (SamplerPreset& kit, int scope = 0)
    {
        // The first number of the braces is the scope: 0 gives what a kit file holds, 1 adds the
        // live switches.
        nlohmann::json document;
        kit.saveToJson (document, { scope, 0 });
        return document;
    }

    static juce::String samplePath (const Pad& pad, size_t layer = 0)
    {
        // A missing layer or source gives an empty path, so a test fails on the comparison instead
        // of reading a layer that isn't there.
        return pad.layers.size() > layer && pad.layers[layer].holder.source != nullptr ? pad.layers[layer].holder.source->getPath() : juce::String();
    }

    /** The file name of the sample at `position` of a factory group. */
    static juce::String factorySample (const juce::String& group, int position)
    {
        const auto& entries = Singleton::get<Sample::List>().getGroup (group);
        // The position is used directly as an index, so position 1 is the second entry of the
        // group. Past the end the path is empty.
        return position < (int) entries.size() ? entries[(size_t) position]->getPath() : juce::String();
    }

    static float normalised (ParamHolderBase& holder) { return holder.ParamHolderBase::get()->getValue(); }

    SamplerPreset kit;
    SamplerState& content = kit.content;
};
} // namespace

TEST_F (KitPresets, ANewKitHasSixteenNamedPadsOnTheirNotesWithTheirFactorySounds)
{
    // Each entry is the pad's name and the category of its first layer. Two categories occur
    // twice, for the crashes and the FX pads, which are told apart by position further down.
    const std::pair<const char*, const char*> table[] = {
        { "Kick", "BD-Body" },         { "Snare", "Snare-Body" },   { "Rim", "Rim" },         { "Clap", "Clap" },
        { "Hi Hat Closed", "Hat-Closed" }, { "Hi Hat Open", "Hat-Open" }, { "Crash 1", "Cymbal-Crash" }, { "Ride", "Cymbal-Ride" },
        { "Crash 2", "Cymbal-Crash" }, { "Tom Hi", "Tom-Hi" },      { "Tom Mid", "Tom-Mid" }, { "Tom Low", "Tom-Lo" },
        { "Shaker", "Shaker" },        { "Triangle", "Triangle" },  { "FX 1", "FX" },         { "FX 2", "FX" },
    };

    ASSERT_EQ (content.pads.pads.size(), 16u);

    for (int i = 0; i < 16; ++i)
    {
        const auto& pad = content.pads.pads[(size_t) i];
        EXPECT_EQ (pad.name, table[i].first);
        EXPECT_EQ (pad.params->note->get(), 36 + i) << pad.name;
        EXPECT_EQ (pad.params->note->getDefaultNote(), 36 + i);
        EXPECT_EQ (pad.layers.front().category, table[i].second) << pad.name;
        EXPECT_TRUE (samplePath (pad).startsWith ("SRC-")) << pad.name << " has no factory sound";
    }

    const auto& pads = content.pads.pads;
    EXPECT_EQ (samplePath (pads[6]), factorySample ("Cymbal-Crash", 1));
    EXPECT_EQ (samplePath (pads[8]), factorySample ("Cymbal-Crash", 2));
    EXPECT_EQ (samplePath (pads[14]), factorySample ("FX", 1));
    EXPECT_EQ (samplePath (pads[15]), factorySample ("FX", 2));
    EXPECT_NE (samplePath (pads[14]), samplePath (pads[15]));

    // Kick and snare have a body and a hit layer; the kick's body is the named sub kick.
    ASSERT_EQ (pads[0].layers.size(), 2u);
    // This sound is found by its name, unlike the other layers, and must differ from the one that
    // position 1 would give.
    EXPECT_EQ (samplePath (pads[0], 0), kickBodySample);
    EXPECT_NE (samplePath (pads[0], 0), factorySample ("BD-Body", 1));
    EXPECT_EQ (samplePath (pads[0], 1), factorySample ("BD-Hit", 1));
    ASSERT_EQ (pads[1].layers.size(), 2u);
    EXPECT_EQ (samplePath (pads[1], 0), factorySample ("Snare-Body", 1));
    EXPECT_EQ (samplePath (pads[1], 1), factorySample ("Snare-Hit", 1));

    // The audio thread's copy holds the same pads.
    auto& published = content.padSetRing.acquire();
    ASSERT_EQ (published.pads.size(), 16u);
    EXPECT_EQ (published.pads[9].name, "Tom Hi");
    // Compares the params handles themselves and not their values: the published pad refers to the
    // same parameters, so a turned knob needs no new copy of the pads.
    EXPECT_EQ (published.pads[9].params, pads[9].params);
}

TEST_F (KitPresets, AnInitialiserKeepsTheLayerItHasWhenItsGroupHasNoSuchSound)
{
    Pad pad;
    // Starts with three layers to show that the initialiser cuts them down to the one it fills.
    pad.layers.resize (3);
    getPadInit ("Clap", 1) (pad);
    ASSERT_EQ (pad.layers.size(), 1u);
    const auto clap = samplePath (pad);
    EXPECT_EQ (clap, factorySample ("Clap", 1));

    getPadInit ("Clap", 1000) (pad);
    EXPECT_EQ (samplePath (pad), clap) << "no sound at that position: the layer keeps its sound";
    getPadInit ("No Such Group", 1) (pad);
    EXPECT_EQ (samplePath (pad), clap);
    // The category changes although the sound stays, so the two can disagree after a failed
    // lookup.
    EXPECT_EQ (pad.layers.front().category, "No Such Group");

    Pad fresh;
    getPadInit ("No Such Group", 1) (fresh);
    EXPECT_NE (dynamic_cast<Sample::None*> (fresh.layers.front().holder.source.get()), nullptr) << "a new layer stays silent";
}

TEST_F (KitPresets, TheMasterParametersHaveTheirRangesAndOnlyTheHostedOnesAreSaved)
{
    auto& p = content.params;
    std::vector<juce::String> order;
    for (const auto& entry : p.getHosted())
        order.push_back (entry.id);
    // Both the identifiers and their order are checked. The filter isn't in this list; it is a
    // named group of its own.
    EXPECT_EQ (order, (std::vector<juce::String> { "Reverb", "Delay", "Room", "Master", "MasterCrush", "MasterComp", "MultiOut", "DistDrive" }));
    ASSERT_EQ (p.getNamed().size(), 1u);
    EXPECT_EQ (p.getNamed()[0].name, "Filter");

    struct Gain
    {
        ParamHolderBase& holder;
        float defaultGain, middleGain;
    };

    // The gains are round decibel values: 1.99526 is +6 dB, 1.0 is 0 dB, 0.251189 is -12 dB and
    // 0.125893 is -18 dB. The middle of a control is thus well below half its highest gain.
    for (const auto& g : { Gain { p.reverb, 1.99526f, 0.125893f }, Gain { p.delay, 1.0f, 0.251189f }, Gain { p.room, 1.99526f, 0.251189f },
                           Gain { p.master, 1.0f, 0.251189f } })
    {
        auto& param = dynamic_cast<juce::AudioParameterFloat&> (*g.holder.get());
        // The default is asked for through the base class because AudioParameterFloat declares its
        // override private.
        const auto& asParameter = static_cast<const juce::AudioProcessorParameter&> (param);
        EXPECT_NEAR (param.convertFrom0to1 (asParameter.getDefaultValue()), g.defaultGain, 1e-4) << param.getName (20);
        EXPECT_NEAR (param.convertFrom0to1 (0.5f), g.middleGain, 1e-5) << param.getName (20);
        // The bottom of the range is exact silence, not merely a very small gain.
        EXPECT_EQ (param.convertFrom0to1 (0.0f), 0.0f);
    }

    EXPECT_FLOAT_EQ (p.distDrive->get(), 0.5f);
    EXPECT_FALSE (p.multiOut->get());

    *p.distHighCut = 0.7f;
    *p.masterCrush = 0.4f;
    // Both values differ from their defaults here, yet the document may mention the hosted one
    // alone.
    const auto document = save (kit);
    EXPECT_EQ (document["Params"].count ("DistHighCut"), 0u);

    // Loading puts every hosted master parameter missing from the document back to its default.
    *p.masterCrush = 0.9f;
    // Removes one entry from a copy; the 0.9 set just before must then give way to the default 0
    // and not survive the load.
    auto withoutCrush = document;
    withoutCrush["Params"].erase ("MasterCrush");
    kit.loadFromJson (withoutCrush, {});
    EXPECT_EQ (p.masterCrush->get(), 0.0f);
    EXPECT_FLOAT_EQ (p.distHighCut->get(), 0.7f) << "kept across loads";
}

TEST_F (KitPresets, AKitFileHoldsItsPadsAndSettingsButNotTheLiveSwitches)
{
    EXPECT_EQ (kit.getUserFolder(), Files::getDocumentsFolder().getChildFile ("Kits"));
    EXPECT_EQ (kit.getFactoryFolder(), Files::getDataFolder().getChildFile ("Kits"));
    EXPECT_EQ (kit.getFactoryArchiveName().name, "FactoryKits.zip");

    auto& pads = content.pads.pads;
    pads[3].name = "Hand Clap";
    getPadInit ("Clap", 2) (pads[3]);
    *pads[3].params->volume = 0.5f;
    *content.params.reverb = 0.5f;
    auto& hipass = *pads[3].params->hipass.ParamHolderBase::get();
    // Set through its text, which JUCE turns into a normalised value. It isn't checked by itself
    // later, but it takes part in the comparison of the two whole documents.
    hipass.setValue (hipass.getValueForText ("25 Hz"));
    content.mapping[40].number = 77;
    // Switched off in the saved kit, while the receiving kit below has a different switch off.
    // This shows for both kits whose switches are in force after a load.
    content.liveEnable->aux = false;

    const auto file = kit.getUserFolder().getChildFile ("Mine.json");
    ASSERT_TRUE (kit.save (file));
    const auto document = Json::loadFromFile (file);
    EXPECT_EQ (document["product"], "Taktiva Kit");
    EXPECT_EQ (document["Pads"]["Pads"].size(), 16u);
    EXPECT_EQ (document.count ("LiveEnable"), 0u);
    EXPECT_EQ (save (kit, 1).count ("LiveEnable"), 1u);

    SamplerPreset loaded;
    loaded.content.liveEnable->master = false;
    int published = 0;
    // Counts the broadcasts: one load must announce itself once, however many parts it replaced.
    Events::Listener told (loaded.content.broadcaster, [&] { ++published; }, false);
    ASSERT_FALSE (loaded.load (file).is_null());

    const auto& l = loaded.content;
    EXPECT_EQ (l.pads.pads[3].name, "Hand Clap");
    EXPECT_EQ (samplePath (l.pads.pads[3]), factorySample ("Clap", 2));
    EXPECT_NEAR (l.pads.pads[3].params->volume->get(), 0.5f, 1e-3);
    EXPECT_NEAR (l.params.reverb->get(), 0.5f, 0.02);
    EXPECT_EQ (l.mapping[40].number.get(), 77);
    EXPECT_FALSE (l.liveEnable->master.get()) << "a kit file keeps the live switches";
    // Still on, because the saved kit's switch never reached the file.
    EXPECT_TRUE (l.liveEnable->aux.get());
    EXPECT_EQ (published, 1);
    EXPECT_EQ (save (loaded), document) << "loading and saving again changes nothing";
    EXPECT_EQ (loaded.content.padSetRing.acquire().pads[3].name, "Hand Clap") << "the loaded pads reach the audio thread";

    // The plug-in state carries the switches.
    loaded.loadFromJson (save (kit, 1), { 1, 2 });
    // Both switches have now changed places: aux is off as in the saved kit, and master is on
    // again.
    EXPECT_FALSE (l.liveEnable->aux.get());
    EXPECT_TRUE (l.liveEnable->master.get());
}

TEST_F (KitPresets, TheMappingOfThePadNotesReturnsToItsDefaultsUnlessTheKitSaysOtherwise)
{
    auto& m = content.mapping;
    EXPECT_EQ (m[36].number.get(), 36);
    // Pad notes need not map to themselves: 37 goes to 38 and 38 to 37, so pad 1 plays 38 once
    // mapped.
    EXPECT_EQ (m[37].number.get(), 38);
    EXPECT_EQ (m[38].number.get(), 37);
    EXPECT_EQ (m[51].number.get(), 56);
    // The pads own notes 36 to 51. 35 and 52 lie just outside, and there the mapping starts as the
    // note itself.
    for (int note : { 0, 35, 52, 60, 127 })
        EXPECT_EQ (m[(size_t) note].number.get(), note);
    EXPECT_EQ (content.pads.pads[1].params->note->get(), 37) << "until the first block maps it";

    auto document = save (kit);
    // The document loses its mapping before the two edits below, so nothing in it can restore
    // either of them.
    document.erase ("Mapping");
    m[37].number = 90;
    m[60].number = 91;
    kit.loadFromJson (document, {});
    EXPECT_EQ (m[37].number.get(), 38);
    EXPECT_EQ (m[60].number.get(), 91) << "notes outside the pads keep their mapping";

    m[45].number = 92;
    auto withMapping = save (kit);
    // Moves the entry away from 92 again, so that the check after loading proves the value came
    // from the document.
    m[45].number = 45;
    kit.loadFromJson (withMapping, {});
    EXPECT_EQ (m[45].number.get(), 92);
}

TEST_F (KitPresets, AKitOfFewerPadsIsCompletedWithDefaultPadsAndExtraPadsAreIgnored)
{
    auto& pads = content.pads.pads;
    // Changes the name, volume and sound of all pads first. Any pad the load failed to replace
    // would keep these and be noticed.
    for (auto& pad : pads)
    {
        pad.name = "Edited";
        *pad.params->volume = 0.25f;
        getPadInit ("Cowbell", 1) (pad);
    }

    // Three stored pads: a cowbell kit's first three.
    SamplerPreset source;
    for (int i = 0; i < 3; ++i)
    {
        source.content.pads.pads[(size_t) i].name = "Bell " + juce::String (i);
        getPadInit ("Cowbell", 2) (source.content.pads.pads[(size_t) i]);
    }
    auto document = save (source);
    auto& stored = document["Pads"]["Pads"];
    // Erases from the fourth entry to the end, which leaves a list of three.
    stored.erase (stored.begin() + 3, stored.end());
    kit.loadFromJson (document, {});

    ASSERT_EQ (pads.size(), 16u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (pads[(size_t) i].name, "Bell " + juce::String (i));
        EXPECT_EQ (samplePath (pads[(size_t) i]), factorySample ("Cowbell", 2));
    }

    // An untouched kit supplies the expected values for pads 3 to 15, so this test needs no table
    // of its own.
    SamplerPreset fresh;
    for (int i = 3; i < 16; ++i)
    {
        const auto& pad = pads[(size_t) i];
        const auto& expected = fresh.content.pads.pads[(size_t) i];
        EXPECT_EQ (pad.name, expected.name);
        EXPECT_EQ (pad.layers.size(), expected.layers.size()) << pad.name;
        EXPECT_EQ (samplePath (pad), samplePath (expected)) << pad.name;
        // Back from 0.25 to the default of 1, so the parameters are reset along with the name and
        // the sound.
        EXPECT_NEAR (pad.params->volume->get(), 1.0f, 1e-4) << pad.name;
        EXPECT_EQ (pad.params->note->get(), 36 + i);
    }

    // More than sixteen: the extra ones are ignored.
    auto many = save (source);
    // Adds four copies of the first pad, 20 in total. The last pad must still be the sixteenth
    // stored one and not one of the copies.
    for (int i = 0; i < 4; ++i)
        many["Pads"]["Pads"].push_back (many["Pads"]["Pads"][0]);
    kit.loadFromJson (many, {});
    EXPECT_EQ (pads.size(), 16u);
    EXPECT_EQ (pads[15].name, "FX 2");

    // A kit without any pad list gets sixteen default pads.
    auto none = save (source);
    // The object stays but holds no list, which counts as a kit of zero stored pads: even pad 0 is
    // a default.
    none["Pads"] = nlohmann::json::object();
    kit.loadFromJson (none, {});
    EXPECT_EQ (pads[0].name, "Kick");
    EXPECT_EQ (samplePath (pads[0]), kickBodySample);
}

TEST_F (KitPresets, APadOrMappingListThatIsNoListLeavesThePadsAndTheMappingAsTheyWere)
{
    auto& pads = content.pads.pads;
    pads[2].name = "Kept";
    content.mapping[70].number = 77;

    // A string, a number and a boolean are valid JSON of the wrong type. Unlike a missing list,
    // which brings the defaults, they must leave the present pads untouched.
    for (const auto* wrong : { R"("oops")", "12", "true" })
    {
        // Saved anew in each round, so the rest of the document is sound and just the two lists
        // are wrong.
        auto document = save (kit);
        document["Pads"]["Pads"] = nlohmann::json::parse (wrong);
        document["Mapping"]["Mappings"] = nlohmann::json::parse (wrong);
        kit.loadFromJson (document, {});

        ASSERT_EQ (pads.size(), 16u);
        EXPECT_EQ (pads[2].name, "Kept") << wrong;
        EXPECT_EQ (content.mapping[70].number.get(), 77) << wrong;
    }
}

TEST_F (KitPresets, PadMappingsShowAndReadNoteNamesWithMiddleCAsC3)
{
    auto& entry = content.mapping[36];
    PadMappingParam param (entry);

    // The octave is note / 12 - 2: 60 / 12 - 2 gives 3, and 127 is 10 * 12 + 7, so G in octave 8.
    // Notes 0 to 11 get the negative octave -2.
    const std::pair<int, const char*> names[] = { { 36, "C1" }, { 60, "C3" }, { 61, "Db3" }, { 127, "G8" }, { 0, "C-2" }, { 11, "B-2" } };

    for (const auto& [note, text] : names)
    {
        param.setInt (note);
        EXPECT_EQ (entry.number.get(), note);
        EXPECT_EQ (param.getText(), text);
    }

    // What is shown reads back as the same note, for every note.
    for (int note = 0; note < 128; ++note)
    {
        // Starts from 0 after the table's last note, 11, so each step has to change the entry to
        // pass.
        param.setText (PadMappingParam::noteName (note));
        EXPECT_EQ (entry.number.get(), note) << PadMappingParam::noteName (note);
    }

    // A sharp is accepted as input although the same note, 61, is shown with a flat as Db3.
    param.setText ("C#3");
    EXPECT_EQ (entry.number.get(), 61);
    // This call takes a normalised value, so 1.0 is the top of the range and not note 1.
    param.setValueNotifying (1.0f);
    EXPECT_EQ (entry.number.get(), 127);
}
