#include "sampler/convolution/StereoConvolver.h"

#include "foundation/Binaries.h"
#include "sampler/AudioHelpers.h"

#include <algorithm>

namespace Kelvra::Audio::Filters
{
namespace
{
// Heads in blocks of the device block, and a tail block small enough that the head and first tail
// stages stay cheap, while the remaining tail goes to the convolver's thread in large blocks.
constexpr size_t tailBlocksPerHeadBlock = 16;
constexpr size_t minimumThreadedTailBlock = 1024;
} // namespace

//==============================================================================
Convolver::Convolver (ThreadHooks threadHooks) : juce::Thread ("IR Thread"), hooks (std::move (threadHooks))
{
    startThread (juce::Thread::Priority::high);
}

Convolver::~Convolver()
{
    signalThreadShouldExit();
    wake.signal();
    waitForThreadToExit (-1);
    finishTailJobs();
}

void Convolver::run()
{
    for (;;)
    {
        wake.wait();

        if (threadShouldExit())
            return;

        if (hooks.beforeClaim != nullptr)
            hooks.beforeClaim();

        runTailJob (fftconvolver::TailStage::Runner::worker, hooks.afterClaim);
    }
}

void Convolver::beginTailJob()
{
    if (nonRealtime)
        runTailJob (fftconvolver::TailStage::Runner::caller);
    else
        wake.signal();
}

//==============================================================================
StereoConvolver::StereoConvolver() = default;

StereoConvolver::~StereoConvolver() = default;

StereoConvolver::ResourceData StereoConvolver::findBinaryData (const juce::String& name)
{
    const auto resource = Binaries::getResource (name, Binaries::binaryDataCategory);
    return { resource.data, (size_t) std::max (0, resource.size) };
}

void StereoConvolver::loadFromResource (const juce::String& name, const ResourceFinder& find)
{
    const auto resource = find != nullptr ? find (name) : ResourceData {};
    loadFromMemory (resource.data, resource.size);
}

void StereoConvolver::loadFromMemory (const void* data, size_t size)
{
    const auto handle = data != nullptr && size > 0 ? Sampler::openMemoryReader (data, size) : Sampler::ReaderHandle {};
    const auto rate = handle.reader != nullptr ? handle.reader->sampleRate : 0.0;
    setLoaded (Sampler::readAll (handle), std::max (0.0, rate), rate > 0.0);
}

void StereoConvolver::loadFromBuffer (const juce::AudioBuffer<float>& response, double sampleRate)
{
    auto copy = sampleRate > 0.0 ? response : juce::AudioBuffer<float>();
    setLoaded (std::move (copy), std::max (0.0, sampleRate), sampleRate > 0.0);
}

void StereoConvolver::setLoaded (juce::AudioBuffer<float>&& response, double sampleRate, bool wasRead)
{
    loadedIR = std::move (response);
    loadedSampleRate = sampleRate;
    prepare (spec);
    loaded.store (wasRead);
}

size_t StereoConvolver::chooseTailBlockSize (size_t irLength, size_t blockSize, double sampleRate) noexcept
{
    const auto rate = (size_t) sampleRate;
    // A response no longer than one block takes the one-second tail block, like a shorter one.
    const auto tail = irLength > blockSize ? std::min (irLength - blockSize, rate) : rate;

    if (irLength <= (size_t) threadedLength)
        return tail;

    return std::min (tail, std::max (tailBlocksPerHeadBlock * blockSize, minimumThreadedTailBlock));
}

void StereoConvolver::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;

    if (loadedIR.getNumChannels() < 1 || loadedIR.getNumSamples() < 1 || spec.sampleRate < minimumSampleRate)
        return;

    resampleBuffer (loadedIR, ir, loadedSampleRate, spec.sampleRate, true);

    const auto peak = ir.hasBeenCleared() ? 0.0f : ir.getMagnitude (0, ir.getNumSamples());
    ir.applyGain (1.0f - peak);

    if (ir.getNumChannels() < 1)
        return;

    const auto length = (size_t) ir.getNumSamples();
    const auto blockSize = (size_t) spec.maximumBlockSize;
    const auto tailBlockSize = chooseTailBlockSize (length, blockSize, spec.sampleRate);
    const auto threaded = ir.getNumSamples() > threadedLength;

    const auto rebuild = [&] (std::unique_ptr<fftconvolver::TwoStageFFTConvolver>& convolver, int channel) {
        std::unique_ptr<fftconvolver::TwoStageFFTConvolver> fresh;

        if (threaded)
        {
            auto threadedConvolver = std::make_unique<Convolver>();
            threadedConvolver->setNonRealtime (nonRealtime);
            fresh = std::move (threadedConvolver);
        }
        else
            fresh = std::make_unique<fftconvolver::TwoStageFFTConvolver>();

        convolver = std::move (fresh);
        convolver->init (blockSize, tailBlockSize, ir.getReadPointer (channel), length);
    };

    rebuild (left, 0);
    rebuild (right, ir.getNumChannels() == 2 ? 1 : 0);
}

void StereoConvolver::setNonRealtime (bool isNonRealtime) noexcept
{
    if (isNonRealtime == nonRealtime)
        return;

    nonRealtime = isNonRealtime;

    for (auto* convolver : { left.get(), right.get() })
        if (auto* threaded = dynamic_cast<Convolver*> (convolver))
            threaded->setNonRealtime (isNonRealtime);
}

void StereoConvolver::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = (size_t) buffer.getNumSamples();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* convolver = c == 0 ? left.get() : right.get();

        if (convolver == nullptr)
            continue;

        auto* samples = buffer.getWritePointer (c);
        convolver->process (samples, samples, numSamples);
    }
}
} // namespace Kelvra::Audio::Filters
