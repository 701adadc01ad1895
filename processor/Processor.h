#pragma once

#include "plugin/PluginProcessor.h"
#include "processor/State.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
/** The product's audio processor. For now it publishes its buses, keeps its state and answers
    with silence. */
class Processor : public Plugin::Processor<State>
{
public:
    /** Message thread. */
    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using Plugin::Processor<State>::processBlock;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    bool producesMidi() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace Kelvra::Audio::Plugins::Taktiva
