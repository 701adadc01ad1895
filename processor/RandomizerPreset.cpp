/*
 * Loads and saves the step randomizer's settings through one reflection routine, and lets the
 * interface edit the same settings object through small parameters. The parameters hold a
 * reference and no copy, so a loaded preset shows in their next getValue, and the settings object
 * must outlive them. Loading repairs out-of-range values after reading them, while the velocity
 * setters keep the range ordered by moving the opposite end.
 */
#include "processor/RandomizerPreset.h"

#include "foundation/Files.h"
#include "sampler/Pads.h"

#include <algorithm>

namespace Kelvra::Audio::Plugins::Taktiva::Randomizer
{
juce::File Preset::getUserFolder() const { return Files::getDocumentsFolder().getChildFile ("Step Randomizer"); }

juce::String Preset::getTypeName() const { return "Taktiva Step Randomizer"; }

Binaries::ResourceRef Preset::getFactoryArchiveName() const { return { "RandomizerPresets.zip", Binaries::binaryDataCategory }; }

juce::File Preset::getFactoryFolder() const { return Files::getDataFolder().getChildFile ("Step Randomizer"); }

void Preset::reflectContent (Reflector& r)
{
    auto* child = r.getChild ("Randomize");

    // Without the child nothing below runs, so the settings stay as they were.
    if (child == nullptr)
        return;

    auto& c = *child;
    c.value ("noteOnOff", settings.noteOnOff);
    c.value ("onlyFillEmpty", settings.onlyFillEmpty);
    c.value ("slice", settings.slice);
    c.value ("noteNumbers", settings.noteNumbers);
    c.value ("velocity", settings.velocity);
    c.value ("currentPage", settings.currentPage);
    c.value ("triggerChance", settings.triggerChance);
    c.value ("spacing", settings.spacing);
    // The limit is one entry per possible count: 42 - 1 + 1 = 42.
    c.addChild ("possibleSlices", ChildContainerSerializer { "slice", settings.possibleSlices }.atMost (maxSlices - minSlices + 1));
    c.addChild ("possibleNotes", ChildContainerSerializer { "note", settings.possibleNotes }.atMost (DrumSampler::Pads::kitSize));

    if (auto* range = c.getChild ("velocityRange"))
    {
        if (c.isLoading())
        {
            float start = 0.0f, end = 0.0f;
            range->value ("start", start);
            range->value ("end", end);
            // The start is clamped first because it is the lower bound for the end, and std::clamp
            // needs its bounds in order. A stored 0.9 to 0.4 becomes 0.9 to 0.9.
            start = std::clamp (start, 0.0f, 1.0f);
            settings.velocityRange = { start, std::clamp (end, start, 1.0f) };
        }
        else
        {
            range->value ("start", settings.velocityRange.start);
            range->value ("end", settings.velocityRange.end);
        }
    }

    if (c.isLoading())
    {
        // A hand-edited file may hold counts no pulse can take, or a page the module cannot show.
        for (auto& count : settings.possibleSlices)
            count = std::clamp (count, minSlices, maxSlices);

        // Pads that do not exist are dropped.
        auto& notes = settings.possibleNotes;
        // The remaining pads keep their order; valid indices run from 0 to kitSize - 1.
        notes.erase (std::remove_if (notes.begin(), notes.end(), [] (int pad) { return pad < 0 || pad >= DrumSampler::Pads::kitSize; }), notes.end());

        settings.currentPage = std::clamp (settings.currentPage, 0, lastPage);
        settings.triggerChance = std::clamp (settings.triggerChance, 0.0f, 1.0f);
        settings.spacing = std::clamp (settings.spacing, 0.0f, 1.0f);
    }
}

//==============================================================================
float SliceParam::getValue() const
{
    const auto& list = settings.possibleSlices;
    return std::find (list.begin(), list.end(), count) != list.end() ? 1.0f : 0.0f;
}

void SliceParam::setValueNotifying (float x)
{
    auto& list = settings.possibleSlices;

    if (x > 0.0f)
    {
        if (std::find (list.begin(), list.end(), count) == list.end())
            list.push_back (count);
    }
    else
    {
        // Removes every match, since clamping on load can turn different counts, such as 50 and
        // 60, into repeated 42s.
        list.erase (std::remove (list.begin(), list.end(), count), list.end());
    }
}

juce::String VelocityEndParam::getText() const
{
    // Truncation means 0.5 gives 63.5 and shows 63; only a full 1.0 reaches 127.
    return juce::String (Parameters::truncateToInt (static_cast<double> (getValue()) * 127.0));
}

void VelocityMinParam::setValueNotifying (float x)
{
    auto& range = settings.velocityRange;
    range.start = x;

    // With a range of 0.2 to 0.5, setting the start to 0.8 gives 0.8 to 0.8.
    if (x > range.end)
        range.end = x;
}

void VelocityMaxParam::setValueNotifying (float x)
{
    auto& range = settings.velocityRange;
    range.end = x;

    // With a range of 0.4 to 0.9, setting the end to 0.1 gives 0.1 to 0.1.
    if (! (x >= range.start))
        range.start = x;
}
} // namespace Kelvra::Audio::Plugins::Taktiva::Randomizer
