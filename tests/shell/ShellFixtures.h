#pragma once

#include <utility>
#include <vector>

#include "support/TestSupport.h"

#include "foundation/Threads.h"
#include "plugin/PluginProcessor.h"
#include "plugin/PluginState.h"

#include <atomic>

namespace Kelvra::Testing
{
/** A screen record like the product's: 960 by 540, the resize corner not drawn. */
struct WideScreen : Presets::Screen
{
    bool drawsResizeCorner() const override { return false; }
    Dimensions<int> getDefaultSize() const override { return { 960, 540 }; }
};

/** Two hosted parameters and a named sub-list with a continuous one. */
struct ShellParams : Audio::ParamList
{
    struct Env : Audio::ParamList
    {
        Env() { addHosted (attack); }

        Audio::ParamHolder<juce::AudioParameterFloat> attack { "attack", "Attack", juce::NormalisableRange<float> (0.0f, 1.0f), 0.1f };
    };

    ShellParams()
    {
        addHosted (gain);
        addHosted (mute);
        add (env, "Env");
    }

    Audio::ParamHolder<juce::AudioParameterFloat> gain { "gain", "Gain", 0.0f, 1.0f, 0.5f };
    Audio::ParamHolder<juce::AudioParameterBool> mute { "mute", "Mute", false };
    Env env;
};

/** A state with those parameters, a screen record and one member of its own, "Count"; it counts
    the loads that reach its content and notes on which thread its reflect ran last. */
struct ShellState : Audio::Plugin::State<ShellParams>
{
    ShellState() { screen.reset (new WideScreen()); }

    Version getVersion() const override { return Version::fromString ("0.2.3"); }

    void reflectContent (Reflector& r) override
    {
        r.value ("Count", count);
        reflectedOnMessageThread = Threads::isMessageThread();

        if (r.isLoading())
            ++contentLoads;
    }

    int count = 0;
    std::atomic<bool> reflectedOnMessageThread { false };

    /** Loads of any state that reached its content (survives the state). */
    static inline std::atomic<int> contentLoads { 0 };
};

using ShellProcessor = Audio::Plugin::Processor<ShellState>;

/** The blob a processor gives a host that asks for its state. */
inline juce::MemoryBlock getStateBlob (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

/** Counts the change notifications a processor gives its listeners. */
struct ChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        ++changes;
        onlyState = onlyState && details.nonParameterStateChanged && ! details.latencyChanged
                    && ! details.parameterInfoChanged && ! details.programChanged;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { parameterChanges.emplace_back (index, value); }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gesturesBegun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gesturesEnded; }

    int changes = 0;
    /** Every change said only that the state beyond the parameters changed. */
    bool onlyState = true;
    std::vector<std::pair<int, float>> parameterChanges;
    int gesturesBegun = 0;
    int gesturesEnded = 0;
};
} // namespace Kelvra::Testing
