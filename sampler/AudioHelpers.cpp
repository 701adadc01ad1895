#include "sampler/AudioHelpers.h"
#include "sampler/Interpolation.h"
#include "sampler/WavChunks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace Kelvra::Audio
{
//==============================================================================
void SmoothedGain::prepare (double rate) noexcept
{
    sampleRate = rate;

    if (rate > 0.01)
        value.reset (rate, rampSeconds);
}

void SmoothedGain::applyTo (juce::AudioBuffer<float>& buffer, float newTarget) noexcept
{
    value.setTargetValue (newTarget); // jumps at once when the ramp has no length

    if (! value.isSmoothing())
    {
        applyConstantGain (buffer, value.getTargetValue());
        return;
    }

    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int k = 0; k < buffer.getNumSamples(); ++k)
    {
        const auto g = value.getNextValue();

        for (int c = 0; c < numChannels; ++c)
            channels[c][k] *= g;
    }
}

std::vector<SmoothedGain> createRampedValues()
{
    return std::vector<SmoothedGain> (4);
}

void applyConstantGain (juce::AudioBuffer<float>& buffer, float gain) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.applyGain (c, 0, buffer.getNumSamples(), gain);
}

//==============================================================================
void panBuffer (juce::AudioBuffer<float>& view, float position) noexcept
{
    if (view.getNumChannels() < 2)
        return;

    const auto angle = position * 1.5707964f;
    juce::FloatVectorOperations::multiply (view.getWritePointer (0), std::cos (angle), view.getNumSamples());
    juce::FloatVectorOperations::multiply (view.getWritePointer (1), std::sin (angle), view.getNumSamples());
}

void clipBuffer (juce::AudioBuffer<float>& buffer, float limit) noexcept
{
    // A limit of 0 or less would divide by zero; the hardest drive a caller can ask for is far
    // above this.
    limit = std::max (limit, 1.0e-6f);
    const auto n = buffer.getNumSamples();

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        juce::FloatVectorOperations::clip (samples, samples, -limit, limit, n);

        for (int k = 0; k < n; ++k)
        {
            const auto d = samples[k] / limit;
            samples[k] = d * (1.5f - 0.5f * d * d);
        }
    }
}

namespace
{
    /** The arctangent of one value or of four lanes by the same steps, so both give the same
        numbers: the argument's magnitude t is folded into [0, tan (pi / 8)] (above tan (3 pi / 8)
        by atan t = pi / 2 - atan (1 / t), above tan (pi / 8) by atan t = pi / 4 + atan ((t - 1) /
        (t + 1))), where an odd polynomial of degree nine is within about a unit in the last
        place. */
    template <typename Value>
    inline Value arctanOf (Value x) noexcept
    {
        const Value zero {};
        const Value t = x < zero ? -x : x;
        const auto large = t > 2.414213562373095f;
        const auto middle = t > 0.41421356237309503f;
        const Value base = large ? zero + 1.5707963267948966f : (middle ? zero + 0.7853981633974483f : zero);
        const Value u = large ? -1.0f / t : (middle ? (t - 1.0f) / (t + 1.0f) : t);
        const Value z = u * u;
        const Value polynomial = ((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f;
        const Value y = base + (polynomial * z * u + u);
        return x < zero ? -y : y;
    }
} // namespace

float arctan (float x) noexcept
{
    return arctanOf (x);
}

void applyArctanCurve (float* samples, int n, float inputGain, float outputGain, float offset) noexcept
{
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        Lanes x;
        std::memcpy (&x, samples + i, sizeof (x));
        const Lanes y = arctanOf<Lanes> (x * inputGain) * outputGain - offset;
        std::memcpy (samples + i, &y, sizeof (y));
    }

    for (; i < n; ++i)
        samples[i] = arctanOf (samples[i] * inputGain) * outputGain - offset;
}

bool isSilent (const float* samples, int numSamples) noexcept
{
    // The bits of eight samples at a time, or-ed together without their signs: a loop without
    // branches inside that the compiler turns into vector code.
    int i = 0;

    for (; i + 8 <= numSamples; i += 8)
    {
        uint32_t bits = 0;

        for (int k = 0; k < 8; ++k)
        {
            uint32_t word;
            std::memcpy (&word, samples + i + k, sizeof (word));
            bits |= word;
        }

        if ((bits << 1) != 0)
            return false;
    }

    for (; i < numSamples; ++i)
        if (samples[i] != 0.0f)
            return false;

    return true;
}

bool isSilent (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    if (buffer.hasBeenCleared())
        return true;

    const auto channels = numChannels < 0 ? buffer.getNumChannels() : std::min (numChannels, buffer.getNumChannels());

    for (int c = 0; c < channels; ++c)
        if (! isSilent (buffer.getReadPointer (c), buffer.getNumSamples()))
            return false;

    return true;
}

//==============================================================================
namespace
{
    float rmsOf (const juce::AudioBuffer<float>& buffer, int channel) noexcept
    {
        const auto n = buffer.getNumSamples();

        if (n <= 0 || channel >= buffer.getNumChannels() || buffer.hasBeenCleared())
            return 0.0f;

        const auto* samples = buffer.getReadPointer (channel);
        // Four running sums, so the additions do not wait on each other.
        double sums[4] {};
        int k = 0;

        for (; k + 4 <= n; k += 4)
            for (int j = 0; j < 4; ++j)
                sums[j] += (double) (samples[k + j] * samples[k + j]);

        for (; k < n; ++k)
            sums[0] += (double) (samples[k] * samples[k]);

        return (float) std::sqrt (((sums[0] + sums[1]) + (sums[2] + sums[3])) / (double) n);
    }
} // namespace

void measureRMS (LevelMeter& meter, const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto left = rmsOf (buffer, 0);
    const auto right = buffer.getNumChannels() == 1 ? left : rmsOf (buffer, 1);
    meter.left.exchange (left);
    meter.right.exchange (right);
}

//==============================================================================
int getResampledLength (int length, double sourceRate, double destinationRate) noexcept
{
    if (! (sourceRate > 0.0) || ! (destinationRate > 0.0))
        return std::max (1, length);

    const auto exact = std::max (1.0, (double) length * destinationRate / sourceRate);
    return (int) std::min ((double) std::numeric_limits<int>::max(), std::nearbyint (exact));
}

void resampleBuffer (const juce::AudioBuffer<float>& source,
                     juce::AudioBuffer<float>& destination,
                     double sourceRate,
                     double destinationRate,
                     bool resize)
{
    if (sourceRate == destinationRate) // NOLINT: only identical rates copy
    {
        if (&source != &destination)
            destination.makeCopyOf (source);

        return;
    }

    if (resize)
        destination.setSize (source.getNumChannels(),
                             getResampledLength (source.getNumSamples(), sourceRate, destinationRate));

    if (destination.getNumChannels() == 0 || destination.getNumSamples() == 0)
        return;

    // The memory source only reads; it refers to the source's samples through a view.
    juce::AudioBuffer<float> input (const_cast<float* const*> (source.getArrayOfReadPointers()),
                                    source.getNumChannels(),
                                    source.getNumSamples());
    juce::MemoryAudioSource memory (input, false, false);
    juce::ResamplingAudioSource resampler (&memory, false, std::max (1, source.getNumChannels()));
    resampler.setResamplingRatio (std::max (0.0, sourceRate / destinationRate));
    resampler.prepareToPlay (std::max (1, source.getNumSamples()), sourceRate);

    juce::AudioSourceChannelInfo info (&destination, 0, destination.getNumSamples());
    resampler.getNextAudioBlock (info);

    resampler.releaseResources();
    memory.releaseResources();
}
} // namespace Kelvra::Audio

namespace Kelvra::Audio::Sampler
{
namespace
{
    // The formats offered a sound, in order; Linux has no platform media format.
    std::vector<std::unique_ptr<juce::AudioFormat>> makeFormats()
    {
        std::vector<std::unique_ptr<juce::AudioFormat>> formats;
        formats.push_back (std::make_unique<juce::WavAudioFormat>());
        formats.push_back (std::make_unique<juce::AiffAudioFormat>());
        formats.push_back (std::make_unique<juce::FlacAudioFormat>());
        formats.push_back (std::make_unique<juce::OggVorbisAudioFormat>());
        return formats;
    }
} // namespace

juce::String SoundLimits::check (juce::int64 numChannels, double sampleRate, juce::int64 length, juce::int64 numBytes, double bytesPerFrame)
{
    if (numChannels < minChannels)
        return "it has no channel";

    if (numChannels > maxChannels)
        return "it has more than " + juce::String (maxChannels) + " channels";

    if (! (sampleRate >= minRate && sampleRate <= maxRate))
        return "its sample rate of " + juce::String (sampleRate) + " Hz is outside 8 kHz to 384 kHz";

    if (length <= 0)
        return "it holds no audio";

    if ((double) length > maxSeconds * sampleRate)
        return "it is longer than " + juce::String ((int) maxSeconds) + " seconds";

    // A header can claim any length: never more than the data can hold.
    const auto capacity = bytesPerFrame > 0.0 ? (double) numBytes / bytesPerFrame : (double) numBytes * maxFramesPerCompressedByte;

    if ((double) length > capacity)
        return "its header claims more audio than the file holds";

    return {};
}

void SoundLimits::makeSafe (juce::AudioBuffer<float>& audio) noexcept
{
    if (audio.hasBeenCleared())
        return;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto* samples = audio.getWritePointer (c);

        for (int i = 0; i < audio.getNumSamples(); ++i)
            samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-maxMagnitude, maxMagnitude, samples[i]) : 0.0f;
    }
}

juce::String checkWavChunks (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto total = stream.getTotalLength();
    juce::String reason;
    char id[4] = {};

    const auto isId = [&id] (const char* name) { return std::memcmp (id, name, 4) == 0; };

    char riffSize[4] = {};

    if (stream.read (id, 4) == 4 && (isId ("RIFF") || isId ("RF64")) && stream.read (riffSize, 4) == 4
        && stream.read (id, 4) == 4 && isId ("WAVE"))
    {
        while (stream.getPosition() + 8 <= total && stream.read (id, 4) == 4)
        {
            const auto claimed = (juce::int64) (juce::uint32) stream.readInt();
            const auto left = total - stream.getPosition();

            // The audio's own length is held to the limits once the reader is open; nothing
            // after an audio chunk that runs past the end can be reached.
            if (isId ("data") && claimed > left)
                break;

            if (claimed > left)
            {
                reason = "a chunk of its header claims more bytes than the file holds";
                break;
            }

            stream.skipNextBytes (claimed + (claimed & 1));
        }
    }

    stream.setPosition (start);
    return reason;
}

juce::String SoundLimits::check (const juce::AudioFormatReader& reader, juce::int64 numBytes)
{
    // WAV and AIFF hold their frames uncompressed, in whole bytes per sample.
    const auto uncompressed = reader.getFormatName().startsWith ("WAV") || reader.getFormatName().startsWith ("AIFF");
    const auto bits = (juce::int64) reader.bitsPerSample;
    const auto bytesPerFrame = uncompressed ? (double) reader.numChannels * (double) ((juce::jmax ((juce::int64) 1, bits) + 7) / 8) : 0.0;
    const auto reason = check ((juce::int64) reader.numChannels, reader.sampleRate, reader.lengthInSamples, numBytes, bytesPerFrame);

    // JUCE's readers of these formats turn only these sizes into samples; a size word with its top
    // bit set would make its AIFF reader loop for ever without reading a frame.
    if (reason.isEmpty() && uncompressed && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "its samples of " + juce::String (bits) + " bits are not 8, 16, 24 or 32 bits";

    return reason;
}

namespace
{
    /** Keeps the decoder in the handle only when the sound keeps to the limits. */
    void takeChecked (ReaderHandle& handle, juce::AudioFormatReader* reader, juce::int64 numBytes, const juce::String& shownName)
    {
        std::unique_ptr<juce::AudioFormatReader> owned (reader);
        const auto reason = SoundLimits::check (*owned, numBytes);

        if (reason.isNotEmpty())
        {
            handle.error = shownName + " cannot be used as a sample: " + reason + ".";
            return;
        }

        handle.reader = std::move (owned);
    }
} // namespace

ReaderHandle openFileReader (const juce::File& file)
{
    ReaderHandle handle;
    handle.file = file;

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return handle;

    for (auto& format : makeFormats())
    {
        if (! format->canHandleFile (file))
            continue;

        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (! stream->openedOk())
            continue;

        const auto numBytes = stream->getTotalLength();

        if (const auto reason = checkWavChunks (*stream); reason.isNotEmpty())
        {
            handle.error = file.getFileName().quoted() + " cannot be used as a sample: " + reason + ".";
            break;
        }

        // The format deletes the stream when it cannot open it.
        if (auto* reader = format->createReaderFor (stream.release(), true))
        {
            takeChecked (handle, reader, numBytes, file.getFileName().quoted());
            break;
        }
    }

    return handle;
}

ReaderHandle openMemoryReader (const void* data, size_t numBytes)
{
    ReaderHandle handle;

    if (data == nullptr || numBytes == 0)
        return handle;

    auto stream = std::make_unique<juce::MemoryInputStream> (data, numBytes, false);

    if (const auto reason = checkWavChunks (*stream); reason.isNotEmpty())
    {
        handle.error = "A sound in memory cannot be used as a sample: " + reason + ".";
        return handle;
    }

    for (auto& format : makeFormats())
    {
        if (auto* reader = format->createReaderFor (stream.get(), false))
        {
            stream.release(); // the reader owns it now
            takeChecked (handle, reader, (juce::int64) numBytes, "A sound in memory");
            break;
        }

        stream->setPosition (0);
    }

    return handle;
}

juce::AudioBuffer<float> readAll (const ReaderHandle& handle)
{
    auto* reader = handle.reader.get();

    if (reader == nullptr || ! (reader->sampleRate > 0.0))
        return {};

    const auto channels = reader->numChannels;
    const auto rate = reader->sampleRate;
    const auto total = reader->lengthInSamples;
    const auto length = (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), total);
    juce::AudioBuffer<float> buffer ((int) channels, length);
    buffer.clear();
    reader->read (&buffer, 0, length, 0, true, true);

    // A stream can say another format part-way through (a FLAC stream with a second STREAMINFO
    // block): what was checked no longer holds, so nothing of it is taken.
    if (reader->numChannels != channels || reader->sampleRate != rate || reader->lengthInSamples != total) // NOLINT: any change
        return {};

    SoundLimits::makeSafe (buffer);
    return buffer;
}

namespace
{
    constexpr int doubleMantissaBits = 52;
    constexpr uint64_t doubleMantissaMask = (uint64_t (1) << doubleMantissaBits) - 1u;

    uint64_t bitsOf (double x) noexcept
    {
        uint64_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    double doubleOf (uint64_t bits) noexcept
    {
        double x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    /** How many of the next additions `p += step` from `p` (at most `maxCount`) stay in p's
        binade [2^e, 2^(e+1)), and in `units` what each adds to p's bit pattern. Positive normal
        doubles of one binade lie evenly spaced one unit of the last place apart and their bit
        patterns count those units; while p + step stays in p's binade it is rounded to that
        spacing, so each addition adds the same whole number of units (step rounded to the
        spacing, unless step lies exactly halfway between two, where the rounding would depend on
        p). A binade below 1 ends at or below 1, so none of these additions reaches the end of
        the sample either. 0 when this does not apply (p not a positive normal double below 1, a
        step not above 0, a halfway step, a step as large as the binade, or p at its edge). */
    int additionsInBinade (double p, double step, int maxCount, uint64_t& units) noexcept
    {
        if (maxCount <= 0 || ! (p > 0.0 && p < 1.0) || ! (step > 0.0))
            return 0;

        const auto bits = bitsOf (p);
        const auto exponent = (int) (bits >> doubleMantissaBits);

        if (exponent == 0)
            return 0;

        // step in units of the binade's spacing: exact (a power-of-two scaling).
        const auto exact = std::ldexp (step, 1023 + doubleMantissaBits - exponent);

        if (! (exact < (double) (uint64_t (1) << doubleMantissaBits)))
            return 0;

        const auto whole = std::floor (exact);

        if (exact - whole == 0.5)
            return 0;

        units = (uint64_t) std::floor (exact + 0.5);
        const auto room = units == 0 ? (uint64_t) maxCount : (doubleMantissaMask - (bits & doubleMantissaMask)) / units;
        return (int) std::min<uint64_t> (room, (uint64_t) maxCount);
    }
} // namespace

void readInterpolated (const float* source, int sourceLength, const double* positions, float* destination, int numSamples) noexcept
{
    if (source == nullptr || sourceLength <= 0)
    {
        std::fill (destination, destination + numSamples, 0.0f);
        return;
    }

    readInterpolated (&source, 1, sourceLength, positions, &destination, numSamples);
}

void readInterpolated (const float* const* sources, int numSources, int sourceLength, const double* positions, float* const* destinations, int numSamples) noexcept
{
    if (sourceLength <= 0)
    {
        for (int s = 0; s < numSources; ++s)
            std::fill (destinations[s], destinations[s] + numSamples, 0.0f);

        return;
    }

    const auto last = sourceLength - 1;
    int i = 0;

#if defined(__SSE2__)
    // Four samples at a time where interpolateAt's limits change nothing: positions above 0 whose
    // samples and next samples lie before the last one (the first index below last - 1). There
    // every step is the scalar one in the same precision: the index truncated, the fraction
    // worked out in double and rounded to float, the two neighbours mixed in float. Only the two
    // neighbours are read one by one.
    const auto lastTimes = _mm_set1_pd ((double) last);
    const auto below = _mm_set1_pd ((double) last - 1.0);
    const auto zero = _mm_setzero_pd();

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto p01 = _mm_loadu_pd (positions + i);
        const auto p23 = _mm_loadu_pd (positions + i + 2);
        const auto x01 = _mm_mul_pd (p01, lastTimes);
        const auto x23 = _mm_mul_pd (p23, lastTimes);
        const auto inside = _mm_and_pd (_mm_and_pd (_mm_cmpgt_pd (p01, zero), _mm_cmpgt_pd (p23, zero)),
                                        _mm_and_pd (_mm_cmplt_pd (x01, below), _mm_cmplt_pd (x23, below)));

        if (_mm_movemask_pd (inside) != 3)
        {
            for (int s = 0; s < numSources; ++s)
                for (int k = i; k < i + 4; ++k)
                    destinations[s][k] = interpolateAt (sources[s], last, positions[k]);

            continue;
        }

        const auto k01 = _mm_cvttpd_epi32 (x01);
        const auto k23 = _mm_cvttpd_epi32 (x23);
        const auto fraction = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (x01, _mm_cvtepi32_pd (k01))),
                                             _mm_cvtpd_ps (_mm_sub_pd (x23, _mm_cvtepi32_pd (k23))));
        alignas (16) int32_t index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_unpacklo_epi64 (k01, k23));

        for (int s = 0; s < numSources; ++s)
        {
            const auto* source = sources[s];
            const auto* s0 = source + index[0];
            const auto* s1 = source + index[1];
            const auto* s2 = source + index[2];
            const auto* s3 = source + index[3];
            const auto here = _mm_setr_ps (s0[0], s1[0], s2[0], s3[0]);
            const auto next = _mm_setr_ps (s0[1], s1[1], s2[1], s3[1]);
            _mm_storeu_ps (destinations[s] + i, _mm_add_ps (here, _mm_mul_ps (_mm_sub_ps (next, here), fraction)));
        }
    }
#endif

    for (int s = 0; s < numSources; ++s)
        for (int k = i; k < numSamples; ++k)
            destinations[s][k] = interpolateAt (sources[s], last, positions[k]);
}

void readInterpolatedAdvancing (const float* source, int sourceLength, double& position, double step, double* positions, float* destination, int numSamples) noexcept
{
    // The playhead's positions first: a chain of additions, each the sum the previous sample's
    // position and the step round to. Within one binade the additions come in runs of equal
    // steps of the bit pattern, worked out without the chain.
    auto p = position;
    int i = 0;

    while (i < numSamples)
    {
        positions[i++] = p;
        uint64_t units = 0;
        const auto run = additionsInBinade (p, step, numSamples - i, units);

        if (run > 0)
        {
            auto bits = bitsOf (p);

            for (int k = 0; k < run; ++k)
            {
                bits += units;
                positions[i++] = doubleOf (bits);
            }

            p = positions[i - 1];
        }

        if (p < 1.0)
            p = std::min (p + step, 1.0);
    }

    position = p;

    if (source != nullptr && sourceLength > 0)
        readInterpolated (source, sourceLength, positions, destination, numSamples);
}
} // namespace Kelvra::Audio::Sampler
