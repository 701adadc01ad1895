/*
 * Supplies default answers to the host's questions about a processor and turns a state's parameter
 * list into host parameters. Publishing starts at publishStateParameters, which reads the list
 * through getParams, so the state has to be set first or nothing is published. Named sub-lists
 * recurse through addHostedGroup, which lengthens the identifier prefix at each level, and hosted
 * entries end in addHostedParameter, which wraps them in a forwarder. Parameters of owned holders
 * get no forwarder and go to the processor directly.
 */
#include "plugin/ProcessorBase.h"

#include "plugin/GenericEditor.h"
#include "plugin/ParamHolder.h"
#include "plugin/PluginState.h"

namespace Kelvra::Audio
{
juce::AudioProcessor::BusesProperties ProcessorBase::getDefaultBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ProcessorBase::ProcessorBase() : ProcessorBase (getDefaultBuses()) {}

ProcessorBase::ProcessorBase (const BusesProperties& buses) : juce::AudioProcessor (buses) {}

ProcessorBase::~ProcessorBase() = default;

const juce::String ProcessorBase::getName() const { return "Taktiva"; }
void ProcessorBase::prepareToPlay (double, int) {}
void ProcessorBase::releaseResources() {}
void ProcessorBase::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
double ProcessorBase::getTailLengthSeconds() const { return 0.0; }
bool ProcessorBase::acceptsMidi() const { return true; }
bool ProcessorBase::producesMidi() const { return false; }
juce::AudioProcessorEditor* ProcessorBase::createEditor() { return new GUI::GenericEditor::Editor (*this); }
bool ProcessorBase::hasEditor() const { return true; }
int ProcessorBase::getNumPrograms() { return 1; }
int ProcessorBase::getCurrentProgram() { return 0; }
void ProcessorBase::setCurrentProgram (int) {}
const juce::String ProcessorBase::getProgramName (int) { return {}; }
void ProcessorBase::changeProgramName (int, const juce::String&) {}
void ProcessorBase::getStateInformation (juce::MemoryBlock&) {}
void ProcessorBase::setStateInformation (const void*, int) {}

bool ProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // A main bus that is absent or disabled reports an empty channel set, which is neither mono
    // nor stereo, so such a layout is refused here.
    if (in != mono && in != stereo)
        return false;

    if (out != mono && out != stereo)
        return false;

    return ! (in == stereo && out == mono);
}

ParamList* ProcessorBase::getParams()
{
    return state != nullptr ? state->getParams() : nullptr;
}

void ProcessorBase::addHostedParameter (const juce::String& prefix, juce::AudioProcessorParameterGroup* group, ParamHolderBase& holder)
{
    auto* inner = holder.get();
    juce::String id;

    // A parameter of another type has no identifier to read, so id stays empty and the forwarder
    // is identified by the bare prefix.
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (inner))
        id = hosted->getParameterID();

    auto forwarder = std::make_unique<ForwardingParameter> (juce::ParameterID { prefix + id, 1 }, holder);
    forwarder->setName (prefix.replaceCharacter ('-', ' ') + inner->getName (50));

    if (group != nullptr)
        group->addChild (std::move (forwarder));
    else
        addParameter (forwarder.release());
}

void ProcessorBase::addHostedGroup (const juce::String& prefix, juce::AudioProcessorParameterGroup* parent, const juce::String& groupName, ParamList& list)
{
    // A sub-list named "Low Cut" under the prefix "Pad-1-" gets the group identifier
    // "Pad-1-Low-Cut", and its children the prefix "Pad-1-Low-Cut-". A parameter "gain" in it
    // becomes "Pad-1-Low-Cut-gain".
    const auto groupId = prefix + groupName.replaceCharacter (' ', '-');
    auto group = std::make_unique<juce::AudioProcessorParameterGroup> (groupId, groupName, "-");
    const auto childPrefix = groupId + "-";

    for (const auto& entry : list.getHosted())
        if (entry.holder != nullptr)
            addHostedParameter (childPrefix, group.get(), *entry.holder);

    for (const auto& entry : list.getNamed())
        if (entry.child != nullptr)
            addHostedGroup (childPrefix, group.get(), entry.name, *entry.child);

    // The group is handed over only once it is filled, because addParameterGroup registers the
    // parameters the group holds at the time of the call.
    if (parent != nullptr)
        parent->addChild (std::move (group));
    else
        addParameterGroup (std::move (group));
}

void ProcessorBase::publishStateParameters()
{
    auto* params = getParams();

    if (params == nullptr)
        return;

    // addParameter makes the processor the owner of the parameter, so the holder lets go of it
    // straight afterwards. The get has to come before the release.
    for (const auto& holder : params->getOwnedHolders())
    {
        addParameter (holder->get());
        holder->release();
    }

    for (const auto& entry : params->getHosted())
        if (entry.holder != nullptr)
            addHostedParameter ({}, nullptr, *entry.holder);

    for (const auto& entry : params->getNamed())
        if (entry.child != nullptr)
            addHostedGroup ({}, nullptr, entry.name, *entry.child);
}
} // namespace Kelvra::Audio
