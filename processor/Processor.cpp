#include "processor/Processor.h"

#include "plugin/PluginEditor.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
Processor::Processor()
    : Plugin::Processor<State> (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

Processor::~Processor() = default;

void Processor::prepareToPlay (double, int) {}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainInputChannelSet() != juce::AudioChannelSet::disabled())
        return false;
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

bool Processor::producesMidi() const { return true; }
} // namespace Kelvra::Audio::Plugins::Taktiva

// Entry point of every deliverable: the plug-in wrappers and the standalone application. The
// product editor takes the editor shell's place once it exists.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Kelvra::Audio::Plugin::WithEditor<Kelvra::Audio::Plugins::Taktiva::Processor, Kelvra::Audio::Plugin::Editor>();
}
