#pragma once

#include "gui/editor/KnobLabel2.h"
#include "gui/kit/ToolTips.h"
#include "gui/kit/Widget.h"
#include "sampler/PadParams.h"

#include <memory>
#include <string>
#include <vector>

// The knob layers of the sounds module: the envelope (attack and length), the pitch (coarse and
// fine tuning) and the effects (high-pass, filter cutoff and resonance, drive, crush,
// compression) of one pad. Each layer covers the whole module and takes no clicks itself; only
// its knobs do. A knob turns one host parameter of the pad (a drag is one undo step) and shows
// its value in a tooltip while pressed. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** A captioned knob with its value tooltip, placed on the rectangle `key` of the module; the
    tooltip's value label on `valueKey` (a rectangle of the whole editor). */
struct SoundKnob
{
    SoundKnob (Audio::ParamHolderBase& parameter, const juce::String& caption, std::string key, std::string valueKey);

    KnobLabel2 knob;
    ToolTips::Label tip;
    const std::string key;
    const std::string valueKey;

    JUCE_DECLARE_NON_COPYABLE (SoundKnob)
};

/** A layer of the sounds module holding a list of knobs. */
class KnobArea : public Widget
{
public:
    ~KnobArea() override;

    /** Each knob on its key, each tooltip's value label on its value key. */
    void resized() override;

    std::vector<std::unique_ptr<SoundKnob>> knobs;

protected:
    KnobArea() = default;

    /** Builds a knob and adds it as a child. */
    SoundKnob& addKnob (Audio::ParamHolderBase& parameter, const juce::String& caption, std::string key, std::string valueKey);

private:
    JUCE_DECLARE_NON_COPYABLE (KnobArea)
};

/** "Attack" (the envelope's attack) and "Damp" (the pad's length). */
class EnvelopeArea : public KnobArea
{
public:
    explicit EnvelopeArea (Audio::DrumSampler::PadParams& params);

    Audio::DrumSampler::PadParams& params;
    SoundKnob& attack;
    SoundKnob& damp;
};

/** "Pitch" (coarse tune in semitones) and "Fine" (cents). */
class PitchArea : public KnobArea
{
public:
    explicit PitchArea (Audio::DrumSampler::PitchParams& params);

    Audio::DrumSampler::PitchParams& params;
    SoundKnob& pitch;
    SoundKnob& fine;
};

/** "HPF", "Cutoff", "Reso", "Drive", "Crush" and "Comp". */
class EffectsArea : public KnobArea
{
public:
    explicit EffectsArea (Audio::DrumSampler::PadParams& params);

    Audio::DrumSampler::PadParams& params;
    SoundKnob& hpf;
    SoundKnob& cutoff;
    SoundKnob& reso;
    SoundKnob& drive;
    SoundKnob& crush;
    SoundKnob& comp;
};
} // namespace Kelvra::GUI::Plugins::Taktiva
