/*
 * Checks the parameter groups of pads and layers and the way pads are copied. The first tests read
 * fresh objects against tables of ids, ranges and defaults, so a renamed, reordered or rescaled
 * parameter fails here. The later ones change values and follow them through JSON, through Pad
 * copies and through a PadsRing. Copies and ring snapshots share parameters and playback with
 * their source by pointer but have their own names and lists.
 */
#include "support/TestSupport.h"

#include "KitSupport.h"
#include "foundation/JsonReflector.h"
#include "sampler/Pads.h"

using namespace Kelvra;
using namespace Kelvra::Audio;
using namespace Kelvra::Audio::DrumSampler;

namespace
{
class KitRecords : public Testing::Test
{
protected:
    // Keeps the order of registration, which makes the comparison with an expected list sensitive
    // to order as well as content.
    static juce::StringArray hostedIds (const ParamList& list)
    {
        juce::StringArray ids;

        for (const auto& entry : list.getHosted())
            ids.add (entry.id);

        return ids;
    }

    // Collects the names of nested groups only; the group's own parameters are in getHosted.
    static juce::StringArray childNames (const ParamList& list)
    {
        juce::StringArray names;

        for (const auto& entry : list.getNamed())
            names.add (entry.name);

        return names;
    }

    static float plain (const ParamHolderBase& holder)
    {
        // The qualified call picks the base's get, whose result can be cast to a ranged parameter,
        // where a typed holder's own get gives the plain value. The cast isn't checked here, so
        // the holder must contain a ranged parameter; the range test asserts that before calling.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (holder.ParamHolderBase::get());
        return parameter->convertFrom0to1 (parameter->getValue());
    }
};

TEST_F (KitRecords, AFreshPadHasOneLayerAndPlaysOneShotAtUnityInTheCentreWithSilentSendsAndNoNote)
{
    const Pad pad;
    const auto& p = *pad.params;

    EXPECT_EQ (pad.layers.size(), 1u);
    EXPECT_TRUE (p.oneShot->get());
    EXPECT_FALSE (p.mono->get());
    EXPECT_FLOAT_EQ (p.volume->get(), 1.0f);
    EXPECT_FLOAT_EQ (p.pan->get(), 0.5f);
    // A pad on its own has no note. The notes from 48 upwards are present only when a kit has been
    // built.
    EXPECT_EQ (p.note->get(), -1);

    for (int n = 0; n < AuxParams::numSends; ++n)
    {
        // The dot reaches the holder, which knows the id, and the arrow reaches the parameter
        // inside it. Ids count from 1, so sends[0] is "Aux1".
        const auto& send = *p.aux.sends[(size_t) n];
        EXPECT_EQ (send.getParameterID(), "Aux" + juce::String (n + 1));
        EXPECT_EQ (send->getName (100), "Aux " + juce::String (n + 1));
        EXPECT_FLOAT_EQ (send->get(), 0.0f);
    }

    EXPECT_EQ (pad.sampleRate.get(), 0.0);
    EXPECT_EQ (pad.numChannels.get(), 2);
    EXPECT_EQ (pad.blockSize.get(), 64);
    EXPECT_TRUE (pad.playback->restart);
    EXPECT_TRUE (pad.playback->audible.get());
    // With the capacity reserved from the start, adding up to maxVoices voices needs no
    // reallocation.
    EXPECT_GE (pad.playback->voices.capacity(), (size_t) PadPlayback::maxVoices);

    const auto& layer = pad.layers[0];
    EXPECT_EQ (layer.category, "BD");
    EXPECT_EQ (layer.holder.source->getPath(), "None");
    // Even a layer whose source is "None" has a buffer object, so its holder's buffer pointer is
    // set before any sound is loaded.
    ASSERT_NE (layer.holder.buffer, nullptr);
    EXPECT_EQ (layer.params->sample.type->getCurrentChoiceName(), "Sample");
    EXPECT_TRUE (layer.params->sample.oneShot->get());
    EXPECT_EQ (layer.params->synth.osc->getCurrentChoiceName(), "Sine");
    EXPECT_FLOAT_EQ (layer.params->volume->get(), 1.0f);
}

TEST_F (KitRecords, ParameterGroupsRegisterTheirParametersAndChildrenInOrder)
{
    // These objects must outlive the table below, whose entries refer to their groups by
    // reference.
    const PadParams pad;
    const LayerParams layer;

    struct Case
    {
        const char* what;
        const ParamList& list;
        juce::StringArray ids;
        juce::StringArray children;
    };

    // A group lists its direct parameters in ids and its nested groups in children, so "Cutoff"
    // appears under the filter and not under the pad. Ids need to be unique only within a group:
    // "Enable" occurs in both filter and drive, "Volume" in both pad and layer.
    const Case cases[] = {
        { "pad", pad, { "Volume", "Note", "OneShot", "BitCrush", "Compressor", "LayerMix", "Length", "Pan", "Hipass", "Mono" }, { "ADSR", "Pitch", "Drive", "Filter", "Aux", "Enable" } },
        { "filter", pad.filter, { "Cutoff", "Reso", "Enable" }, {} },
        { "drive", pad.drive, { "Gain", "Enable" }, {} },
        { "envelope", pad.adsr, { "Attack", "Decay", "Sustain", "Release" }, {} },
        { "pitch", pad.pitch, { "Tune", "Fine", "AllowPitch", "Root" }, {} },
        { "aux", pad.aux, { "Aux1", "Aux2", "Aux3", "Aux4" }, {} },
        { "stage switches", pad.enable, { "HipassEnable", "DriveEnable", "CrushEnable" }, {} },
        { "layer", layer, { "Volume" }, { "Sample", "Synth", "Pitch", "Filter", "Aux", "Drive", "ADSR" } },
        { "layer sample", layer.sample, { "Type", "OneShot" }, {} },
        { "layer synth", layer.synth, { "OSC" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (hostedIds (c.list), c.ids);
        EXPECT_EQ (childNames (c.list), c.children);
    }
}

TEST_F (KitRecords, ParametersHaveTheirRangesAndDefaults)
{
    const PadParams p;

    struct Case
    {
        const char* what;
        const ParamHolderBase& holder;
        float minimum, maximum, defaultValue, centre;
    };

    // Volumes in gains; `centre` is the plain value at the middle of the control (NaN: not checked).
    const auto none = std::numeric_limits<float>::quiet_NaN();
    // The centres show which controls are skewed. A linear Cutoff would be at 10005 in the middle
    // instead of 2000, and a linear Hipass at about 1500 instead of 400. Drive Gain runs from 1 to
    // about 15.8 (24 dB) and has about 4 (12 dB) at its middle, so its control is even in decibels
    // there.
    const Case cases[] = {
        { "Cutoff", p.filter.cutoff, 10.0f, 20000.0f, 20000.0f, 2000.0f },
        { "Reso", p.filter.reso, 0.1f, 2.5f, 0.8f, none },
        { "Drive Gain", p.drive.gain, 1.0f, decibelsToGain (24.0f), 1.0f, decibelsToGain (12.0f) },
        { "Attack", p.adsr.attack, 0.0f, 1.0f, 0.0f, none },
        { "Decay", p.adsr.decay, 0.0f, 1.0f, 1.0f, none },
        { "Sustain", p.adsr.sustain, 0.0f, 1.0f, 1.0f, none },
        { "Release", p.adsr.release, 0.0f, 1.0f, 0.03f, none },
        { "Root", p.pitch.root, 0.0f, 127.0f, 36.0f, none },
        { "Tune", p.pitch.tune, -12.0f, 12.0f, 0.0f, none },
        { "Fine", p.pitch.fine, -100.0f, 100.0f, 0.0f, 0.0f },
        { "Aux1", *p.aux.sends[0], 0.0f, 1.0f, 0.0f, decibelsToGain (-12.0f) },
        { "LayerMix", p.layerMix, 0.0f, 1.0f, 0.5f, none },
        { "Length", p.length, 0.0f, 1.0f, 0.0f, none },
        { "Hipass", p.hipass, 1.0f, 3000.0f, 1.0f, 400.0f },
        { "BitCrush", p.bitCrush, 0.0f, 1.0f, 0.0f, none },
        { "Compressor", p.compressor, 0.0f, 1.0f, 0.0f, none },
        { "Pan", p.pan, 0.0f, 1.0f, 0.5f, none },
        { "Volume", p.volume, 0.0f, decibelsToGain (6.0f), 1.0f, decibelsToGain (-12.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (c.holder.ParamHolderBase::get());
        ASSERT_NE (parameter, nullptr);
        const auto& range = parameter->getNormalisableRange();
        // Tolerances grow with the maximum: 2 for the 20000 of Cutoff, but 0.0001 for a control
        // that ends at 1.
        EXPECT_NEAR (range.start, c.minimum, 1.0e-4f * std::abs (c.maximum));
        EXPECT_NEAR (range.end, c.maximum, 1.0e-4f * std::abs (c.maximum));
        // The current value and the declared default are checked separately, since a parameter
        // could start at a value other than the one it resets to.
        EXPECT_NEAR (plain (c.holder), c.defaultValue, 1.0e-4f * std::abs (c.maximum));
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), c.defaultValue, 1.0e-4f * std::abs (c.maximum));

        // NaN compares unequal to everything, itself included, so the marker has to be tested with
        // isnan.
        if (! std::isnan (c.centre))
        {
            EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, 1.0e-3f * std::abs (c.maximum));
        }
    }

    EXPECT_FALSE (p.drive.enable->get());
    EXPECT_TRUE (p.filter.enable->get());
    EXPECT_FALSE (p.pitch.allowPitch->get());
    EXPECT_TRUE (p.hipassEnable->get());
    EXPECT_TRUE (p.driveEnable->get());
    EXPECT_TRUE (p.crushEnable->get());
}

TEST_F (KitRecords, PadParametersSaveUnderTheirGroupKeysAndLoadBack)
{
    PadParams saved;
    *saved.volume = 0.5f;
    *saved.adsr.decay = 0.25f;
    *saved.hipassEnable = false;
    **saved.aux.sends[2] = 1.0f;

    // The name given here adds no level to the document: the group keys are looked up directly at
    // its top.
    Json::Saver saver ({}, "Params");
    saved.reflect (saver);
    nlohmann::json document;
    saver.write (document);

    for (const auto* key : { "ADSR", "Pitch", "Drive", "Filter", "Aux", "Enable", "Volume", "Note", "Mono" })
        EXPECT_TRUE (document.contains (key)) << key;

    EXPECT_TRUE (document["Enable"].contains ("HipassEnable"));
    // The third send, sends[2], is stored under "Aux3" because ids count from 1.
    EXPECT_TRUE (document["Aux"].contains ("Aux3"));

    PadParams loaded;
    Json::Loader loader ({}, document);
    loaded.reflect (loader);

    // Volume's control is skewed, so converting it to and from its position may round; it gets a
    // tolerance of 0.001.
    EXPECT_NEAR (loaded.volume->get(), 0.5f, 1.0e-3f);
    EXPECT_FLOAT_EQ (loaded.adsr.decay->get(), 0.25f);
    EXPECT_FALSE (loaded.hipassEnable->get());
    EXPECT_FLOAT_EQ ((*loaded.aux.sends[2])->get(), 1.0f);
}

TEST_F (KitRecords, CopiesShareParametersPlaybackAndLayerSoundsButKeepTheirOwnLists)
{
    Pad pad;
    pad.name = "Kick";
    pad.sampleRate = 48000.0;
    pad.layers.resize (2);

    const Pad copy (pad);
    Pad assigned;
    // Starting with three layers shows that assignment replaces the list, leaving two, and doesn't
    // merge or append.
    assigned.layers.resize (3);
    assigned = pad;

    // The cast gives both pointers the same type, which the braced list needs to deduce its
    // element type.
    for (const Pad* other : { &copy, static_cast<const Pad*> (&assigned) })
    {
        // Pointers are compared, not values: equal parameters in separate objects would fail.
        EXPECT_EQ (other->params, pad.params);
        EXPECT_EQ (other->playback, pad.playback);
        EXPECT_EQ (other->name, "Kick");
        EXPECT_EQ (other->sampleRate.get(), 48000.0);
        ASSERT_EQ (other->layers.size(), 2u);

        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ (other->layers[i].params, pad.layers[i].params);
            EXPECT_EQ (other->layers[i].holder.buffer, pad.layers[i].holder.buffer);
        }
    }

    // A change through the copy reaches the pad it was copied from.
    *copy.params->pan = 0.25f;
    EXPECT_FLOAT_EQ (pad.params->pan->get(), 0.25f);

    // The copy's own list and name are its own.
    assigned.layers.resize (1);
    assigned.name = "Snare";
    EXPECT_EQ (pad.layers.size(), 2u);
    EXPECT_EQ (pad.name, "Kick");
}

TEST_F (KitRecords, TheAudioThreadSeesOnlyTheNewestOfTwoKitWritesAndKeepsItUntilItClaimsAgain)
{
    Audio::DrumSampler::Pads kit (2);
    PadsRing ring;

    kit.pads[0].name = "first";
    Audio::DrumSampler::Pads::assign (ring, kit);
    kit.pads[0].name = "second";
    // The kit grows between the two writes, so the claimed snapshot's three pads prove that the
    // second write replaced the first completely.
    kit.pads.emplace_back();
    Audio::DrumSampler::Pads::assign (ring, kit);

    auto& claimed = ring.acquire();
    ASSERT_EQ (claimed.pads.size(), 3u);
    EXPECT_EQ (claimed.pads[0].name, "second");
    // Only the lists and names are frozen in a snapshot. Playback is shared, so changes made to it
    // through the kit are visible to the audio thread without another write.
    EXPECT_EQ (claimed.playback, kit.playback);
    EXPECT_EQ (claimed.pads[1].playback, kit.pads[1].playback);

    // Five more writes never touch the claimed snapshot.
    kit.pads[0].name = "third";

    for (int i = 0; i < 5; ++i)
        Audio::DrumSampler::Pads::assign (ring, kit);

    // This has to be checked before the next acquire, which ends the claim on the old snapshot and
    // moves to the newest write.
    EXPECT_EQ (claimed.pads[0].name, "second");
    EXPECT_EQ (ring.acquire().pads[0].name, "third");
}
} // namespace
