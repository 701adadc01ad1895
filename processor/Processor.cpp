#include "processor/Processor.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
Processor::Processor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

Processor::~Processor() = default;

const juce::String Processor::getName() const { return "Taktiva"; }

void Processor::prepareToPlay (double, int) {}
void Processor::releaseResources() {}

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

juce::AudioProcessorEditor* Processor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }
bool Processor::hasEditor() const { return true; }

bool Processor::acceptsMidi() const { return true; }
bool Processor::producesMidi() const { return true; }
bool Processor::isMidiEffect() const { return false; }
double Processor::getTailLengthSeconds() const { return 0.0; }

int Processor::getNumPrograms() { return 1; }
int Processor::getCurrentProgram() { return 0; }
void Processor::setCurrentProgram (int) {}
const juce::String Processor::getProgramName (int) { return {}; }
void Processor::changeProgramName (int, const juce::String&) {}

void Processor::getStateInformation (juce::MemoryBlock&) {}
void Processor::setStateInformation (const void*, int) {}
} // namespace Kelvra::Audio::Plugins::Taktiva

// Entry point of every deliverable: the plug-in wrappers and the standalone application.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Kelvra::Audio::Plugins::Taktiva::Processor();
}
