#pragma once

#include "plugin/Parameter.h"
#include "plugin/Presets.h"
#include "sequencer/StepRandomize.h"

// The step randomizer's settings as a preset kind of their own: the randomize brush draws step
// counts, steps, drums and velocities within them; the randomizer module edits them through the
// parameters below; the product state saves them under "Randomizer", and the user and factory
// "Step Randomizer" folders hold them as preset files. Message thread only.

namespace Kelvra::Audio::Plugins::Taktiva::Randomizer
{
/** The smallest and largest step count a pulse can be sliced into. */
constexpr int minSlices = 1;
constexpr int maxSlices = 42;
/** The randomizer module shows the slice counts on pages 0 to lastPage. */
constexpr int lastPage = 4;

/** The step-randomizer settings as a preset ("Taktiva Step Randomizer"). */
class Preset : public Presets::Base
{
public:
    /** The documents folder's "Step Randomizer". */
    juce::File getUserFolder() const override;
    /** "Taktiva Step Randomizer". */
    juce::String getTypeName() const override;
    /** "RandomizerPresets.zip" in "BinaryData". */
    Binaries::ResourceRef getFactoryArchiveName() const override;
    /** The data folder's "Step Randomizer". */
    juce::File getFactoryFolder() const override;
    /** The child "Randomize" with every setting. Loading keeps what the document does not hold,
        brings slice counts into minSlices..maxSlices and the page into 0..lastPage, and ends the
        velocity range no lower than it starts. */
    void reflectContent (Reflector& r) override;

    Sequencer::Modifiers::StepRandomize settings;
};

/** One slice count offered to the randomize brush: on while the count is in the settings' list. */
class SliceParam : public Parameters::Parameter
{
public:
    SliceParam (Sequencer::Modifiers::StepRandomize& settingsToUse, int countToUse)
        : settings (settingsToUse), count (countToUse)
    {
    }

    /** 1 while the count is in possibleSlices, else 0. */
    float getValue() const override;
    /** Above 0 appends the count unless it is listed already; otherwise removes every
        occurrence of it. */
    void setValueNotifying (float x) override;
    bool isUndoable() const override { return true; }
    bool isInGesture() const override { return false; }
    void beginGesture() override {}
    void endGesture() override {}

private:
    Sequencer::Modifiers::StepRandomize& settings;
    int count;
};

/** One end of the velocity range, shown as a MIDI velocity (0 to 127). */
class VelocityEndParam : public Parameters::Parameter
{
public:
    explicit VelocityEndParam (Sequencer::Modifiers::StepRandomize& settingsToUse) : settings (settingsToUse) {}

    /** The value × 127, truncated. */
    juce::String getText() const override;
    bool isUndoable() const override { return true; }
    bool isInGesture() const override { return false; }
    void beginGesture() override {}
    void endGesture() override {}

protected:
    Sequencer::Modifiers::StepRandomize& settings;
};

/** The lower end of the velocity range; raising it above the upper end raises that too. */
class VelocityMinParam : public VelocityEndParam
{
public:
    using VelocityEndParam::VelocityEndParam;

    float getValue() const override { return settings.velocityRange.start; }
    void setValueNotifying (float x) override;
    float getDefaultValue() const override { return 0.0f; }
};

/** The upper end of the velocity range; lowering it below the lower end lowers that too. */
class VelocityMaxParam : public VelocityEndParam
{
public:
    using VelocityEndParam::VelocityEndParam;

    float getValue() const override { return settings.velocityRange.end; }
    void setValueNotifying (float x) override;
    float getDefaultValue() const override { return 1.0f; }
};
} // namespace Kelvra::Audio::Plugins::Taktiva::Randomizer
