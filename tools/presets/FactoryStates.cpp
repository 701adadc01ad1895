/*
 * Builds whole-state presets from compact step texts and checks each by reading it back. For a
 * definition handed over by buildArchive, buildState loads the kit, sets the transport and has
 * buildPattern, buildLane and parseSteps turn the texts into pulses; saveInto then writes the file
 * and loadsBack compares a fresh load with the built state. The kit must be loaded before the
 * patterns, because lanes find their pads by its names, and the bars must be set before lanes are
 * inserted, because a lane's pulse count comes from them. Helpers report the failing place and
 * return false, which ends that definition.
 */
#include "FactoryArchive.h"
#include "FactoryStates.h"

#include "processor/KitDefaults.h"
#include "processor/State.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Kelvra::Tools::Presets
{
namespace
{
    using Audio::Plugins::Taktiva::State;
    using BuiltState = FixedTimePreset<State>;
    namespace Modifiers = Sequencer::Modifiers;

    /** The velocities (1 to 127) of one pulse's steps; 0 is a step that is off. */
    using Pulse = std::vector<int>;

    // Limits the characters of one word in parseSteps. buildLane hands a word's length straight to
    // setNumSteps, so the limit has to be held before that.
    constexpr int maxStepsPerPulse = 42;

    // Refuses misspelt keys, which would otherwise pass unnoticed where a key is optional, such as
    // a pattern's "name". It does not check that a key is present; the readers of the keys do
    // that.
    bool hasOnlyKeys (const nlohmann::json& object, std::initializer_list<const char*> keys, const juce::String& where)
    {
        if (! object.is_object())
        {
            report (where + ": must be an object");
            return false;
        }

        for (const auto& [key, value] : object.items())
        {
            // A structured binding cannot be captured directly in C++17, hence the reference made
            // in the capture. The comparison is by content, as key is a std::string.
            if (std::none_of (keys.begin(), keys.end(), [&key = key] (const char* known) { return key == known; }))
            {
                report (where + ": unknown key \"" + juce::String (key) + "\"");
                return false;
            }
        }

        return true;
    }

    bool getText (const nlohmann::json& object, const char* key, juce::String& text, const juce::String& where)
    {
        // contains must come first: reading a missing key of a const object with [] is undefined
        // in nlohmann::json. On failure the caller's text stays as it was.
        if (! object.contains (key) || ! object[key].is_string())
        {
            report (where + ": \"" + key + "\" must be a text");
            return false;
        }

        text = juce::String (object[key].get<std::string>()).trim();
        return true;
    }

    /** The velocity a step character stands for, 0 for a step that is off, -1 for no step. */
    int velocityOf (juce::juce_wchar c)
    {
        switch (c)
        {
            case '.': return 0;
            case 'g': return 42;
            case 'o': return 71;
            case 'x': return 99;
            case 'X': return 127;
            default: break;
        }

        // The digits spread evenly up to 127: '1' gives 14.1, so 14, '5' gives 70.6, so 71, and
        // '9' gives 127. '0' is not a step and ends at -1.
        if (c >= '1' && c <= '9')
            return juce::roundToInt ((c - '0') * 127.0 / 9.0);

        return -1;
    }

    bool parseBar (const nlohmann::json& definition, Modifiers::Bar& bar, const juce::String& where)
    {
        // A value that is not a text becomes an empty one and fails the test below. "7/8" splits
        // into "7" and "8"; without a slash the second part is empty, and "7/8/4" leaves "8/4",
        // neither of which is an allowed note.
        const auto text = definition.is_string() ? juce::String (definition.get<std::string>()) : juce::String();
        const auto num = text.upToFirstOccurrenceOf ("/", false, false);
        const auto denum = text.fromFirstOccurrenceOf ("/", false, false);

        // What the bar's signature parameters offer: 1 to 32 counts of a half, quarter, eighth or
        // sixteenth note.
        if (! num.containsOnly ("0123456789") || num.isEmpty() || ! juce::StringArray { "2", "4", "8", "16" }.contains (denum)
            || num.getIntValue() < 1 || num.getIntValue() > 32)
        {
            report (where + ": \"" + text + "\" is no time signature a bar can have");
            return false;
        }

        bar.num = num.getIntValue();
        bar.denum = denum.getIntValue();
        return true;
    }

    /** Reads a lane's steps into pulses, checking every bar line against the bars. */
    bool parseSteps (const nlohmann::json& definition, const Modifiers::Bars& bars, std::vector<Pulse>& pulses, const juce::String& where)
    {
        juce::StringArray texts;

        // An entry that is not a text becomes "?", which velocityOf refuses, so it is reported and
        // not skipped. A definition that is neither a text nor a list leaves no words and ends at
        // "no steps".
        if (definition.is_string())
            texts.add (definition.get<std::string>());
        else if (definition.is_array())
            for (const auto& text : definition)
                texts.add (text.is_string() ? juce::String (text.get<std::string>()) : juce::String ("?"));

        juce::StringArray words;
        // The texts are joined with a blank, so no pulse runs from one text into the next. A bar
        // line needs blanks around it too: "x.|x." is a single word and is refused as a pulse.
        words.addTokens (texts.joinIntoString (" "), " \t\n", {});
        words.removeEmptyStrings();

        // bar is the index of the bar being filled, inBar the pulses since the last bar line, and
        // barLines tells whether the lane has used a bar line at all.
        size_t bar = 0;
        int inBar = 0;
        bool barLines = false;

        const auto barIsFull = [&]
        {
            // The range test guards the access to bars[bar] and refuses more bars than the pattern
            // has. A 7/8 bar needs exactly 7 pulses, and a "|" at the very start fails, since no
            // bar has 0 counts.
            if (bar >= bars.size() || inBar != bars[bar].num)
            {
                report (where + ": bar " + juce::String ((int) bar + 1) + " gets " + juce::String (inBar) + " pulses");
                return false;
            }

            return true;
        };

        for (const auto& word : words)
        {
            if (word == "|")
            {
                if (! barIsFull())
                    return false;

                barLines = true;
                ++bar;
                inBar = 0;
                continue;
            }

            Pulse pulse;

            // Each character adds one step, so "x.g." becomes { 99, 0, 42, 0 }: four steps within
            // one count.
            for (auto c : word)
            {
                const auto velocity = velocityOf (c);

                if (velocity < 0)
                {
                    report (where + ": \"" + word + "\" is no pulse");
                    return false;
                }

                pulse.push_back (velocity);
            }

            if ((int) pulse.size() > maxStepsPerPulse)
            {
                report (where + ": a pulse has at most " + juce::String (maxStepsPerPulse) + " steps");
                return false;
            }

            pulses.push_back (std::move (pulse));
            ++inBar;
        }

        // The last bar needs no closing "|", but is checked once the lane uses bar lines. After a
        // closing "|" inBar is 0 and nothing is left to check. A lane without bar lines is
        // measured only by buildLane, against the whole pattern.
        if (barLines && inBar > 0 && ! barIsFull())
            return false;

        // Besides reporting an empty lane, this keeps buildLane from dividing by zero when it
        // takes the remainder by the number of written pulses.
        if (pulses.empty())
        {
            report (where + ": no steps");
            return false;
        }

        return true;
    }

    /** The pad a lane names: the kit's own pad name first, else the pad's default name. */
    int findPad (const Audio::DrumSampler::Pads& pads, const juce::String& name)
    {
        // The kit's own names are searched to the end before a default name counts. If pad 5 was
        // renamed to the default name of pad 2, that name finds pad 5. The comparison is
        // case-sensitive, and the first match wins.
        for (int i = 0; i < Audio::DrumSampler::Pads::kitSize; ++i)
            if (pads.pads[(size_t) i].name == name)
                return i;

        for (int i = 0; i < Audio::DrumSampler::Pads::kitSize; ++i)
            if (Audio::Plugins::Taktiva::getDefaultPadName (i) == name)
                return i;

        return -1;
    }

    bool buildLane (Modifiers::TimedSteps& lane, const nlohmann::json& definition, const Modifiers::Bars& bars,
                    const Audio::DrumSampler::Pads& pads, const juce::String& where)
    {
        juce::String padName;

        if (! hasOnlyKeys (definition, { "pad", "steps" }, where) || ! getText (definition, "pad", padName, where))
            return false;

        const auto pad = findPad (pads, padName);

        if (pad < 0)
        {
            report (where + ": the kit has no pad \"" + padName + "\"");
            return false;
        }

        std::vector<Pulse> written;

        // A missing "steps" is passed on as a null value, which parseSteps reports as having no
        // steps.
        if (! parseSteps (definition.value ("steps", nlohmann::json()), bars, written, where + " (" + padName + ")"))
            return false;

        // The lane was made with one pulse per count of every bar.
        const auto count = lane.pulses.size();

        // In a pattern of 8 pulses, 4 written pulses are played twice, while 3 are refused because
        // 8 % 3 is 2. Writing too many fails as well: 8 % 16 is 8.
        if (count % written.size() != 0)
        {
            report (where + " (" + padName + "): " + juce::String ((int) written.size()) + " pulses do not fill the pattern's "
                    + juce::String ((int) count) + " a whole number of times");
            return false;
        }

        for (size_t i = 0; i < count; ++i)
        {
            // With 4 pulses written, pulse 5 of the pattern takes written[1], the same as pulse 1.
            const auto& velocities = written[i % written.size()];
            auto& pulse = *lane.pulses[i];
            // The pulse takes its number of steps before they are indexed below.
            pulse.setNumSteps ((int) velocities.size());

            for (size_t s = 0; s < velocities.size(); ++s)
            {
                auto& step = pulse.steps[s];
                step.enabled = velocities[s] > 0;
                // Steps that are off get the pad's note too, so the whole lane belongs to one pad.
                // Only the velocity is left as it was for them.
                step.event.noteNum = Midi::NoteMapper::firstPadNote + pad;

                // Events hold velocity as a fraction of 127: an 'x', 99, is stored as about 0.78.
                if (step.enabled)
                    step.event.velocity = (float) velocities[s] / 127.0f;
            }
        }

        return true;
    }

    bool buildPattern (Modifiers::LoopFitter& pattern, const nlohmann::json& definition, const Audio::DrumSampler::Pads& pads,
                       const juce::String& where)
    {
        if (! hasOnlyKeys (definition, { "name", "bars", "lanes" }, where))
            return false;

        if (definition.contains ("name"))
        {
            juce::String name;

            if (! getText (definition, "name", name, where))
                return false;

            pattern.name = name;
        }

        // value returns a copy, which the const reference keeps alive to the end of the function.
        // A missing key gives null, which fails the is_array test below.
        const auto& barList = definition.value ("bars", nlohmann::json());
        const auto& laneList = definition.value ("lanes", nlohmann::json());
        auto& container = pattern.container;

        if (! barList.is_array() || barList.empty() || ! laneList.is_array() || laneList.empty() || (int) laneList.size() > container.maxLanes)
        {
            report (where + ": needs \"bars\" and 1 to " + juce::String (container.maxLanes) + " \"lanes\"");
            return false;
        }

        // The signatures are collected here first, so the pattern's container is not touched until
        // all of them have been read.
        Modifiers::Bars bars;

        for (const auto& entry : barList)
        {
            Modifiers::Bar bar;

            if (! parseBar (entry, bar, where))
                return false;

            bars.push_back (bar);
        }

        // The order matters: the old lanes go before the bars change, and the new bars are in
        // place and announced before insertLane makes lanes from them. Bars of 4/4 and 7/8 give
        // lanes of 11 pulses.
        container.lanes.clear();
        container.time.bars = bars;
        container.time.barsChanged.broadcast();

        for (size_t i = 0; i < laneList.size(); ++i)
        {
            container.insertLane ((int) i);

            if (! buildLane (*container.lanes[i], laneList[i], bars, pads, where + "/lane " + juce::String ((int) i + 1)))
                return false;
        }

        return true;
    }

    bool buildState (State& state, const nlohmann::json& definition, const juce::String& name, const juce::File& kitsFolder)
    {
        juce::String kitName, tempo, swing, swingRef;

        // These four texts are required. "patterns" is checked further down, and "name" is only
        // allowed here, since its value already arrives as the name argument.
        if (! hasOnlyKeys (definition, { "name", "kit", "tempo", "swing", "swingRef", "patterns" }, name)
            || ! getText (definition, "kit", kitName, name) || ! getText (definition, "tempo", tempo, name)
            || ! getText (definition, "swing", swing, name) || ! getText (definition, "swingRef", swingRef, name))
            return false;

        // The kit, loaded from the factory kit's file as the kit menu loads it.
        if (state.kit.load (kitsFolder.getChildFile (kitName + ".json")).is_null())
        {
            report (name + ": no factory kit \"" + kitName + "\"");
            return false;
        }

        auto& sequencer = state.sequencer;
        auto& transport = sequencer.transport;
        transport.tempo.setText (tempo);

        // As the host or the interface sets them: from the text, through the parameter interface.
        juce::AudioProcessorParameter& swingParameter = *transport.swing;
        swingParameter.setValue (swingParameter.getValueForText (swing));

        juce::AudioProcessorParameter& swingRefParameter = *transport.swingRef;
        swingRefParameter.setValue (swingRefParameter.getValueForText (swingRef));

        // Reading the values back catches texts that were altered or not understood. Tempo is
        // compared as a number, so "120" and "120.0" are equal; swing and its note must be spelt
        // exactly as the parameters display them.
        if (std::abs (transport.tempo.getBpm() - tempo.getFloatValue()) > 1.0e-3f || swingParameter.getCurrentValueAsText() != swing
            || transport.swingRef->getCurrentChoiceName() != swingRef)
        {
            report (name + ": tempo \"" + tempo + "\", swing \"" + swing + "\" or swing note \"" + swingRef + "\" is not a value they take");
            return false;
        }

        const auto& patternList = definition.value ("patterns", nlohmann::json());
        auto& patterns = sequencer.patterns;

        if (! patternList.is_array() || patternList.empty() || (int) patternList.size() > patterns.maxPatterns)
        {
            report (name + ": needs 1 to " + juce::String (patterns.maxPatterns) + " \"patterns\"");
            return false;
        }

        // A new state has pattern A; the others are added as the pattern list adds them.
        for (size_t i = 0; i < patternList.size(); ++i)
        {
            // i is at most the current number of patterns here, so the new one is added at the
            // end.
            if ((int) i >= patterns.getNumPatterns())
                patterns.insertPattern ((int) i);

            if (! buildPattern (*patterns.patterns[i], patternList[i], state.kit.content.pads, name + "/pattern " + juce::String ((int) i + 1)))
                return false;
        }

        // This follows the last pattern, so that the slots are matched to the finished list.
        sequencer.syncSlotsToPatterns();
        // Only the part after the last slash becomes the preset's name: "Folder/Beat" gives
        // "Beat". A name without a slash is kept whole.
        state.name = name.fromLastOccurrenceOf ("/", false, false);
        return true;
    }

    // Gives the preset as JSON in memory, so that two presets can be compared by content, whatever
    // the layout of their files.
    nlohmann::json documentOf (Kelvra::Presets::Base& preset)
    {
        nlohmann::json document;
        preset.saveToJson (document, {});
        return document;
    }

    /** What a user gets who loads the saved preset into a new state: the same document, and
        notes from every pattern. */
    bool loadsBack (BuiltState& built, const juce::File& file, const juce::String& name)
    {
        State loaded;

        if (loaded.load (file).is_null())
        {
            report ("\"" + name + "\" does not load");
            return false;
        }

        // Loading a whole-state preset keeps the master volume the state had; that the kit's own
        // file gave it another one is not what is compared.
        juce::AudioProcessorParameter& master = *loaded.kit.content.params.master;
        master.setValue (static_cast<juce::AudioProcessorParameter&> (*built.kit.content.params.master).getValue());

        if (documentOf (loaded) != documentOf (built))
        {
            report ("\"" + name + "\" does not load back as it was built:\n" + juce::String (nlohmann::json::diff (documentOf (built), documentOf (loaded)).dump (1)));
            return false;
        }

        const auto& slots = loaded.sequencer.slots.slots;

        // A pattern written entirely with "." gets through the parsing; this is where a silent one
        // is refused. It relies on load having rendered the slots, as nothing here starts the
        // rendering.
        for (size_t i = 0; i < slots.size(); ++i)
        {
            if (slots[i].rendered.events.empty())
            {
                report ("\"" + name + "\": pattern " + juce::String ((int) i + 1) + " plays nothing");
                return false;
            }
        }

        return true;
    }
} // namespace

bool buildFactoryStates (const juce::File& definitionsFile, const juce::File& archive, const juce::File& scratch, const juce::File& kitsFolder)
{
    // Declared outside the callback, so it remembers the names from one definition to the next.
    std::set<juce::String> names;

    return buildArchive (definitionsFile, archive, [&] (const nlohmann::json& definition, const juce::String& name, juce::Time saveTime, Entries& entries)
    {
        // Names that differ only in case count as the same, because they would share one file on a
        // file system that ignores case. insert returns false in second when the name is already
        // there.
        if (! names.insert (name.toLowerCase()).second)
        {
            report (name + ": defined twice");
            return false;
        }

        // Every preset starts as a new state and is saved through the state's own save.
        BuiltState state;
        state.saveTime = saveTime;

        // The order is fixed: only a fully built state is saved, and entries.back() names this
        // preset's file only after saveInto has added it.
        return buildState (state, definition, name, kitsFolder)
               && saveInto (state, name, scratch, entries)
               && loadsBack (state, scratch.getChildFile (entries.back().first), name);
    });
}
} // namespace Kelvra::Tools::Presets
