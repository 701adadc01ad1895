// A pattern document, as the pattern clipboard and every saved pattern hold one: loaded into a
// pattern, it keeps the pattern limits, renders to notes at finite times inside the pattern,
// and saves and loads back to the same document.

#include "FuzzSupport.h"

#include "foundation/JsonReflector.h"
#include "sequencer/Lanes.h"

#include <cmath>

using namespace Kelvra;
using namespace Kelvra::Sequencer;
using namespace Kelvra::Sequencer::Modifiers;

namespace
{
// Goes through reflectNamed, the same call load makes, so both directions cover one list of
// fields. The pattern is not const because that call also serves loading.
nlohmann::json save (LoopFitter& pattern)
{
    Json::Saver saver ({}, "");
    pattern.reflectNamed (saver);
    nlohmann::json document;
    saver.write (document);
    return document;
}

void load (LoopFitter& pattern, const nlohmann::json& document)
{
    Json::Loader loader ({}, document);
    pattern.reflectNamed (loader);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzzing::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Fuzzing::keepEverythingAtExit();
    // The input has no closing zero byte, so it is copied into a string first. Passing c_str() on
    // means that a zero byte inside the input ends the document there.
    const std::string text (reinterpret_cast<const char*> (data), size);
    const auto document = Json::parse (text.c_str());

    OwningPointer<LoopFitter> entry;
    auto& pattern = LoopFitter::createInto (entry);
    load (pattern, document);

    const auto& container = pattern.container;
    Fuzzing::require (container.lanes.size() <= (size_t) container.maxLanes, "at most 16 lanes");
    Fuzzing::require (container.time.bars.size() <= (size_t) MusicalTime::maxBars, "at most the bar limit");

    for (const auto& bar : container.time.bars)
        Fuzzing::require (bar.num >= 1 && bar.num <= Bar::maxNum && bar.denum >= 1 && bar.denum <= Bar::maxDenum, "bars within their range");

    for (const auto& lane : container.lanes)
    {
        Fuzzing::require (lane->pulses.size() <= (size_t) TimedSteps::maxPulses, "at most the pulse limit");

        for (const auto& pulse : lane->pulses)
        {
            Fuzzing::require (pulse->steps.size() <= (size_t) StepPulseSequencer::maxSteps, "at most the step limit");

            // Stated as the range that must hold, so a NaN velocity, for which both comparisons
            // are false, fails as well.
            for (const auto& step : pulse->steps)
                Fuzzing::require (step.event.velocity >= 0.0f && step.event.velocity <= 1.0f, "velocities within their range");
        }
    }

    RenderedEvents rendered;
    pattern.render (rendered);
    const auto length = container.time.getLength();

    // The end point counts as inside: with a pattern length of 4, a start of exactly 4 passes. A
    // note's own length only has to be finite, so it may reach past the end.
    for (const auto& note : rendered.events)
        Fuzzing::require (std::isfinite (note.time.start) && std::isfinite (note.time.length) && note.time.start >= 0.0
                              && note.time.start <= length,
                          "notes at finite times inside the pattern");

    const auto saved = save (pattern);
    OwningPointer<LoopFitter> otherEntry;
    auto& other = LoopFitter::createInto (otherEntry);
    // Loads into a fresh pattern, so a field that load does not take up shows as a difference
    // instead of being hidden by an old value. The comparison is with the first save and not with
    // the input, which loading may have cut to the limits.
    load (other, saved);
    Fuzzing::require (save (other) == saved, "a loaded pattern saves and loads back to the same document");

    Fuzzing::dispatchPending();
    return 0;
}
