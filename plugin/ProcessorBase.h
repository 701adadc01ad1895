#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kelvra::Audio
{
class ParamHolderBase;
class ParamList;

namespace Plugin
{
    class StateBase;
}

/** The base of every processor of the program: neutral answers to JUCE's processor questions, the
    default buses and bus-layout rule, the generic parameter editor, the state the processor saves
    and restores, and the publishing of that state's parameters to the host. A default-constructed
    one also serves as the owner of a host parameter that belongs to no processor. */
class ProcessorBase : public juce::AudioProcessor
{
public:
    /** One stereo input "Input" and one stereo output "Output", both active. */
    static BusesProperties getDefaultBuses();

    /** The thread that creates the processor (the message thread for the program's own). */
    ProcessorBase();
    explicit ProcessorBase (const BusesProperties& buses);
    ~ProcessorBase() override;

    /** "Taktiva". */
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    /** Audio thread: does nothing. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    /** Message thread: the generic parameter editor over this processor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Any thread (reads only its argument): main input and main output each mono or stereo, and
        not a stereo input with a mono output. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The state's parameter list; none without a state. */
    virtual ParamList* getParams();

    /** The state this processor saves and restores; null until the state-owning layer sets it. */
    Plugin::StateBase* getState() const noexcept { return state; }

    /** Message thread, while constructing: publishes one parameter of a list to the host as a
        forwarder with the identifier prefix + the parameter's identifier and the name prefix (with
        "-" shown as spaces) + its name cut to 50 characters; into `group` when given, otherwise
        straight to the processor. */
    void addHostedParameter (const juce::String& prefix, juce::AudioProcessorParameterGroup* group, ParamHolderBase& holder);

    /** Message thread, while constructing: publishes a named sub-list as a parameter group whose
        identifier is prefix + the name with spaces as "-", recursively; into `parent` when given,
        otherwise straight to the processor. */
    void addHostedGroup (const juce::String& prefix, juce::AudioProcessorParameterGroup* parent, const juce::String& groupName, ParamList& list);

protected:
    /** Message thread, while constructing: hands the state's owned holders' parameters to the
        processor, then publishes its hosted parameters and named sub-lists, in that order. */
    void publishStateParameters();

    Plugin::StateBase* state = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorBase)
};
} // namespace Kelvra::Audio
