#include "sampler/convolution/StereoConvolver.h"

#include "foundation/Binaries.h"
#include "foundation/Threads.h"
#include "sampler/AudioHelpers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <mutex>

namespace Kelvra::Audio::Filters
{
namespace
{
// Heads in blocks of the device block, and a tail block small enough that the head and first tail
// stages stay cheap, while the remaining tail goes to the convolver's thread in large blocks.
constexpr size_t tailBlocksPerHeadBlock = 16;
constexpr size_t minimumThreadedTailBlock = 1024;
// A short response of at most this many head blocks is convolved by the head alone: a few more
// partitions to sum cost less than a second stage's larger transforms, whose code and tables
// come back into the caches each time.
constexpr size_t headOnlyBlocks = 8;

// Reverbs made one after another compute their small tail jobs in different calls.
int nextSmallJobsCall() noexcept
{
    static std::atomic<unsigned> made { 0 };
    return 2 * (int) (made.fetch_add (1, std::memory_order_relaxed) % 4);
}
} // namespace

//==============================================================================
TailThread::TailThread (bool wakesEachTime, TailThreadHooks threadHooks)
    : juce::Thread ("IR Thread"), wakesAtOnce (wakesEachTime), hooks (std::move (threadHooks))
{
    startThread (juce::Thread::Priority::high);
}

TailThread::~TailThread()
{
    signalThreadShouldExit();
    wake.signal();
    waitForThreadToExit (-1);
}

void TailThread::serve (Convolver& convolver) noexcept
{
    jassert (numServed < served.size());

    if (numServed < served.size())
        served[numServed++] = &convolver;
}

void TailThread::handOver() noexcept
{
    if (wakesAtOnce)
        wake.signal();
    else
        handedOver = true;
}

void TailThread::wakeIfHandedOver() noexcept
{
    if (! std::exchange (handedOver, false))
        return;

    wake.signal();
}

void TailThread::run()
{
    for (;;)
    {
        wake.wait();

        if (threadShouldExit())
            return;

        if (hooks.beforeClaim != nullptr)
            hooks.beforeClaim();

        for (size_t i = 0; i < numServed; ++i)
            served[i]->runJobsOnThread (hooks.afterClaim);
    }
}

//==============================================================================
Convolver::Convolver (ThreadHooks hooks)
    : ownThread (std::make_unique<TailThread> (true, std::move (hooks))), thread (ownThread.get())
{
    thread->serve (*this);
}

Convolver::Convolver (TailThread& shared, size_t smallestThreadedBlockSize)
    : thread (&shared), smallestThreadedBlock (smallestThreadedBlockSize)
{
    thread->serve (*this);
}

Convolver::~Convolver()
{
    ownThread.reset();
    finishTailJobs();
}

void Convolver::beginTailJob()
{
    if (nonRealtime)
    {
        runTailJobs (fftconvolver::TailStage::Runner::caller);
        return;
    }

    // Jobs of small blocks wait for the owner (`runSmallTailJobs`); the thread is woken for
    // large ones only.
    if (getLargestBlockHandedOver() >= smallestThreadedBlock)
        thread->handOver();
}

//==============================================================================
/** Both channels' convolvers for one rate and block size, and the response they were built from. */
struct StereoConvolver::Engine
{
    std::shared_ptr<const juce::AudioBuffer<float>> ir;
    std::unique_ptr<fftconvolver::TwoStageFFTConvolver> left, right;
    // The same two when their tails are threaded.
    Convolver* threadedLeft = nullptr;
    Convolver* threadedRight = nullptr;
    // Audio thread: the left channel's hand-overs seen so far, and the calls since the last one.
    uint32_t handOversSeen = 0;
    int callsSinceHandOver = std::numeric_limits<int>::max();
    // Both channels' long tails, woken once per call; declared last, so it ends before the
    // convolvers it computes for are destroyed.
    std::unique_ptr<TailThread> tailThread;
};

/** What background builds share with the owner: the response as read, its conversions, and two
    slots of convolvers. The audio thread plays the slot `active`; a new set goes into the other
    slot and is handed over through `mailbox`, which the audio thread empties when it takes it. */
struct StereoConvolver::Shared
{
    explicit Shared (BackgroundRunner r) : runner (std::move (r)) {}

    const BackgroundRunner runner;

    std::mutex lock; // held by loading, preparing and background builds, never by the audio thread
    std::shared_ptr<const juce::AudioBuffer<float>> loadedIR = std::make_shared<const juce::AudioBuffer<float>>();
    double loadedSampleRate = 0.0;
    std::map<double, std::shared_ptr<const juce::AudioBuffer<float>>> converted;
    uint64_t generation = 0; // each load and prepare makes the builds before it stale
    std::array<std::unique_ptr<Engine>, 2> engines;
    int newest = -1; // the slot built last

    std::atomic<int> mailbox { -1 }; // a slot handed to the audio thread, not taken yet
    std::atomic<int> active { -1 }; // the audio thread's slot
    std::atomic<bool> building { false };
};

namespace
{
    using Buffer = juce::AudioBuffer<float>;

    /** Any thread but the audio thread: the response at `rate`, scaled by one minus its peak. */
    std::shared_ptr<const Buffer> convert (const Buffer& loadedIR, double loadedRate, double rate)
    {
        auto ir = std::make_shared<Buffer>();
        resampleBuffer (loadedIR, *ir, loadedRate, rate, true);

        const auto peak = ir->hasBeenCleared() ? 0.0f : ir->getMagnitude (0, ir->getNumSamples());
        ir->applyGain (1.0f - peak);
        return ir;
    }

    /** Destroys a set of convolvers (their threads end) off the calling thread. */
    template <typename Engine>
    void destroyInBackground (std::unique_ptr<Engine> engine)
    {
        if (engine != nullptr)
            Threads::callOnThreadPool ([doomed = std::shared_ptr<Engine> (std::move (engine))] {});
    }
} // namespace

StereoConvolver::StereoConvolver (BackgroundRunner runner)
    : shared (std::make_shared<Shared> (runner != nullptr ? std::move (runner) : BackgroundRunner ([] (std::function<void()> job) {
                                            Threads::callOnThreadPool (std::move (job));
                                        }))),
      smallJobsCall (nextSmallJobsCall())
{
}

StereoConvolver::~StereoConvolver()
{
    // A build still running finds itself stale and drops what it made.
    const std::lock_guard<std::mutex> guard (shared->lock);
    ++shared->generation;
}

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
    {
        const std::lock_guard<std::mutex> guard (shared->lock);
        shared->loadedIR = std::make_shared<const juce::AudioBuffer<float>> (std::move (response));
        shared->loadedSampleRate = sampleRate;
        shared->converted.clear();
    }

    prepare (spec);
    loaded.store (wasRead);
}

double StereoConvolver::getLoadedSampleRate() const noexcept
{
    return shared->loadedSampleRate;
}

const juce::AudioBuffer<float>& StereoConvolver::getLoadedIR() const noexcept
{
    return *shared->loadedIR;
}

size_t StereoConvolver::chooseTailBlockSize (size_t irLength, size_t blockSize, double sampleRate) noexcept
{
    const auto rate = (size_t) sampleRate;
    const auto headBlock = fftconvolver::nextPowerOf2 (blockSize);

    // A tail block of at most four head blocks has no first tail stage, and the head covers two
    // tail blocks: with half the response rounded up, all of it.
    if (irLength > blockSize && irLength <= (size_t) threadedLength && irLength <= headOnlyBlocks * headBlock)
        return std::max (headBlock, fftconvolver::nextPowerOf2 ((irLength + 1) / 2));

    // A response no longer than one block takes the one-second tail block, like a shorter one.
    const auto tail = irLength > blockSize ? std::min (irLength - blockSize, rate) : rate;

    if (irLength <= (size_t) threadedLength)
        return tail;

    return std::min (tail, std::max (tailBlocksPerHeadBlock * blockSize, minimumThreadedTailBlock));
}

namespace
{
    /** Any thread but the audio thread: both channels' convolvers for `ir` at `spec`. */
    template <typename Engine>
    std::unique_ptr<Engine> buildEngine (std::shared_ptr<const Buffer> ir, const juce::dsp::ProcessSpec& spec, bool nonRealtime)
    {
        auto engine = std::make_unique<Engine>();
        engine->ir = std::move (ir);
        const auto& response = *engine->ir;

        if (response.getNumChannels() < 1)
            return engine;

        const auto length = (size_t) response.getNumSamples();
        const auto blockSize = (size_t) spec.maximumBlockSize;
        const auto tailBlockSize = StereoConvolver::chooseTailBlockSize (length, blockSize, spec.sampleRate);
        const auto threaded = response.getNumSamples() > StereoConvolver::threadedLength;

        if (threaded)
            engine->tailThread = std::make_unique<TailThread> (false);

        const auto make = [&] (int channel) {
            std::unique_ptr<fftconvolver::TwoStageFFTConvolver> convolver;

            if (threaded)
            {
                auto threadedConvolver = std::make_unique<Convolver> (*engine->tailThread, StereoConvolver::smallestThreadedBlock);
                threadedConvolver->setNonRealtime (nonRealtime);
                convolver = std::move (threadedConvolver);
            }
            else
            {
                convolver = std::make_unique<fftconvolver::TwoStageFFTConvolver>();
            }

            convolver->init (blockSize, tailBlockSize, response.getReadPointer (channel), length);
            return convolver;
        };

        engine->left = make (0);
        engine->right = make (response.getNumChannels() == 2 ? 1 : 0);

        if (threaded)
        {
            engine->threadedLeft = static_cast<Convolver*> (engine->left.get());
            engine->threadedRight = static_cast<Convolver*> (engine->right.get());
        }

        return engine;
    }
} // namespace

void StereoConvolver::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;

    std::unique_lock<std::mutex> guard (shared->lock);
    const auto generation = ++shared->generation;
    const auto loadedIR = shared->loadedIR;
    const auto loadedSampleRate = shared->loadedSampleRate;

    // The audio thread does not process now: convolvers handed over and not taken yet become its
    // own, and whatever it plays until the new ones come starts from silence.
    if (const auto handed = shared->mailbox.exchange (-1); handed >= 0)
        shared->active = handed;

    if (const auto slot = shared->active.load(); slot >= 0)
        for (auto* convolver : { shared->engines[(size_t) slot]->left.get(), shared->engines[(size_t) slot]->right.get() })
            if (convolver != nullptr)
                convolver->clearHistory();

    if (loadedIR->getNumChannels() < 1 || loadedIR->getNumSamples() < 1 || spec.sampleRate < minimumSampleRate)
    {
        shared->building = false;
        return;
    }

    const auto rate = spec.sampleRate;

    if (nonRealtime)
    {
        // Offline: converted and built at once, so the first block already has its reverb.
        const auto found = shared->converted.find (rate);
        auto ir = found != shared->converted.end() ? found->second : convert (*loadedIR, loadedSampleRate, rate);
        shared->converted[rate] = ir;
        auto engine = buildEngine<Engine> (std::move (ir), spec, true);
        const auto target = shared->active.load() == 0 ? 1 : 0;
        destroyInBackground (std::exchange (shared->engines[(size_t) target], std::move (engine)));
        shared->newest = target;
        shared->active = target;
        shared->building = false;
        return;
    }

    // Converted (unless kept from before) and built in the background; until then the audio
    // thread keeps what it has.
    shared->building = true;
    guard.unlock();

    shared->runner ([weakShared = std::weak_ptr<Shared> (shared), generation, loadedIR, loadedSampleRate, buildSpec = spec] {
        std::shared_ptr<const Buffer> ir;

        {
            const auto s = weakShared.lock();
            if (s == nullptr)
                return;

            const std::lock_guard<std::mutex> lock (s->lock);
            if (s->generation != generation)
                return;

            if (const auto found = s->converted.find (buildSpec.sampleRate); found != s->converted.end())
                ir = found->second;
        }

        if (ir == nullptr)
        {
            ir = convert (*loadedIR, loadedSampleRate, buildSpec.sampleRate);

            const auto s = weakShared.lock();
            if (s == nullptr)
                return;

            const std::lock_guard<std::mutex> lock (s->lock);
            if (s->generation != generation)
                return;

            s->converted[buildSpec.sampleRate] = ir;
        }

        auto engine = buildEngine<Engine> (ir, buildSpec, false);
        std::unique_ptr<Engine> replaced;
        const auto s = weakShared.lock();

        if (s == nullptr)
            return;

        const std::lock_guard<std::mutex> lock (s->lock);
        if (s->generation != generation)
            return;

        // The slot the audio thread does not play: the one handed over and not taken yet, or else
        // the one besides the newest, which the audio thread has taken.
        auto target = s->mailbox.load (std::memory_order_acquire);
        if (target < 0 || ! s->mailbox.compare_exchange_strong (target, -1, std::memory_order_acq_rel))
            target = s->newest == 0 ? 1 : 0;

        replaced = std::exchange (s->engines[(size_t) target], std::move (engine));
        s->newest = target;
        s->mailbox.store (target, std::memory_order_release);
        s->building = false;
    });
}

void StereoConvolver::setNonRealtime (bool isNonRealtime) noexcept
{
    if (isNonRealtime == nonRealtime)
        return;

    nonRealtime = isNonRealtime;
    const auto slot = shared->active.load (std::memory_order_relaxed);

    if (slot < 0)
        return;

    auto& engine = *shared->engines[(size_t) slot];

    for (auto* convolver : { engine.left.get(), engine.right.get() })
        if (auto* threaded = dynamic_cast<Convolver*> (convolver))
            threaded->setNonRealtime (isNonRealtime);
}

void StereoConvolver::takeNewConvolvers() noexcept
{
    if (shared->mailbox.load (std::memory_order_relaxed) < 0)
        return;

    const auto handed = shared->mailbox.exchange (-1, std::memory_order_acq_rel);

    if (handed < 0)
        return;

    shared->active.store (handed, std::memory_order_relaxed);
    auto& engine = *shared->engines[(size_t) handed];

    for (auto* convolver : { engine.left.get(), engine.right.get() })
        if (auto* threaded = dynamic_cast<Convolver*> (convolver))
            threaded->setNonRealtime (nonRealtime);
}

void StereoConvolver::process (juce::AudioBuffer<float>& buffer) noexcept
{
    takeNewConvolvers();

    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = (size_t) buffer.getNumSamples();
    const auto slot = shared->active.load (std::memory_order_relaxed);

    if (slot < 0)
    {
        // The first convolvers are on their way: their response is silent until then.
        if (shared->building.load (std::memory_order_relaxed))
            for (int c = 0; c < numChannels; ++c)
                buffer.clear (c, 0, (int) numSamples);

        return;
    }

    auto& engine = *shared->engines[(size_t) slot];

    for (int c = 0; c < numChannels; ++c)
    {
        auto* convolver = c == 0 ? engine.left.get() : engine.right.get();

        if (convolver == nullptr)
            continue;

        auto* samples = buffer.getWritePointer (c);
        convolver->process (samples, samples, numSamples);
    }

    if (engine.tailThread != nullptr)
    {
        // Small jobs, one channel's a call: the left's `smallJobsCall` calls after they are handed
        // over, the right's in the call after that (long before they are due).
        if (const auto handOvers = engine.threadedLeft->getNumHandOvers(); handOvers != engine.handOversSeen)
        {
            engine.handOversSeen = handOvers;
            engine.callsSinceHandOver = 0;
        }
        else if (engine.callsSinceHandOver <= smallJobsCall + 1)
        {
            ++engine.callsSinceHandOver;
        }

        if (engine.callsSinceHandOver == smallJobsCall)
            engine.threadedLeft->runSmallTailJobs();
        else if (engine.callsSinceHandOver == smallJobsCall + 1 && numChannels > 1)
            engine.threadedRight->runSmallTailJobs();

        // One wake for what both channels handed over.
        engine.tailThread->wakeIfHandedOver();
    }
}

bool StereoConvolver::restsOnSilence (int numChannels) const noexcept
{
    if (shared->mailbox.load (std::memory_order_relaxed) >= 0)
        return false;

    const auto slot = shared->active.load (std::memory_order_relaxed);

    if (slot < 0)
        return true;

    const auto& engine = *shared->engines[(size_t) slot];

    for (int c = 0; c < std::min (numChannels, 2); ++c)
        if (const auto* convolver = c == 0 ? engine.left.get() : engine.right.get(); convolver != nullptr && ! convolver->restsOnSilence())
            return false;

    return true;
}

void StereoConvolver::skipSilence (int numSamples, int numChannels) noexcept
{
    const auto slot = shared->active.load (std::memory_order_relaxed);

    if (slot < 0 || numSamples <= 0)
        return;

    const auto& engine = *shared->engines[(size_t) slot];

    for (int c = 0; c < std::min (numChannels, 2); ++c)
        if (auto* convolver = c == 0 ? engine.left.get() : engine.right.get())
            convolver->skipSilence ((size_t) numSamples);
}

bool StereoConvolver::isReady() const noexcept
{
    return ! shared->building.load();
}

namespace
{
    const juce::AudioBuffer<float> noResponse;
}

const juce::AudioBuffer<float>& StereoConvolver::getIR() const noexcept
{
    const auto slot = shared->newest;
    return slot >= 0 && shared->engines[(size_t) slot]->ir != nullptr ? *shared->engines[(size_t) slot]->ir : noResponse;
}

const fftconvolver::TwoStageFFTConvolver* StereoConvolver::getLeft() const noexcept
{
    const auto slot = shared->newest;
    return slot >= 0 ? shared->engines[(size_t) slot]->left.get() : nullptr;
}

const fftconvolver::TwoStageFFTConvolver* StereoConvolver::getRight() const noexcept
{
    const auto slot = shared->newest;
    return slot >= 0 ? shared->engines[(size_t) slot]->right.get() : nullptr;
}

int StereoConvolver::getNumConversions() const
{
    const std::lock_guard<std::mutex> guard (shared->lock);
    return (int) shared->converted.size();
}
} // namespace Kelvra::Audio::Filters
