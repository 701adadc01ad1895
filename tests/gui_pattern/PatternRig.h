#pragma once

#include "gui_actions/ActionRig.h"
#include "gui_kit/KitMouse.h"

#include "sequencer/Lanes.h"

#include <memory>
#include <vector>

// Pulses and step views in a stand-in for the editor (undo over the product state, the update
// container and the shipped schemes).

namespace Kelvra::Testing
{
using Sequencer::NoteEvent;
using Sequencer::TimedEvent;
using Sequencer::Modifiers::StepPulseSequencer;

/** A step as the tests write and read it. */
struct StepSpec
{
    int note = 36;
    bool on = false;
    float velocity = 0.8f;

    bool operator== (const StepSpec& other) const
    {
        return note == other.note && on == other.on && std::abs (velocity - other.velocity) < 1.0e-6f;
    }
};

inline std::ostream& operator<< (std::ostream& out, const StepSpec& s)
{
    return out << "{" << s.note << (s.on ? " on " : " off ") << s.velocity << "}";
}

/** Gives the pulse these steps, laid out evenly. */
inline void setSteps (StepPulseSequencer& pulse, const std::vector<StepSpec>& steps)
{
    pulse.steps.clear();

    for (const auto& spec : steps)
    {
        TimedEvent<NoteEvent> step;
        step.event.noteNum = spec.note;
        step.event.velocity = spec.velocity;
        step.enabled = spec.on;
        pulse.steps.push_back (step);
    }

    pulse.layoutSteps();
}

inline std::vector<StepSpec> stepsOf (const StepPulseSequencer& pulse)
{
    std::vector<StepSpec> result;

    for (const auto& step : pulse.steps)
        result.push_back ({ step.event.noteNum, step.enabled, step.event.velocity });

    return result;
}

inline std::vector<double> startsOf (const StepPulseSequencer& pulse)
{
    std::vector<double> result;

    for (const auto& step : pulse.steps)
        result.push_back (step.time.start);

    return result;
}

/** A drag event at `to` (the component's coordinates) of a press at `from`. */
inline juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                                   juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), to, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, from, now, 1, true);
}

/** A fresh product state and the editor's stand-in over it. */
class PatternTest : public Test
{
protected:
    Sequencer::Modifiers::EventsContainer& pattern() { return state.sequencer.patterns.patterns[0]->container; }
    StepPulseSequencer& pulse (int lane, int index) { return *pattern().lanes[(size_t) lane]->pulses[(size_t) index]; }
    Sequencer::UIState::State& ui() { return state.uiState; }

    Audio::Plugins::Taktiva::State state;
    ActionHost host { state };
};
} // namespace Kelvra::Testing
