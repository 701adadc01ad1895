#include "sampler/Samples.h"
#include "sampler/WavChunks.h"

#include "foundation/GarbageCollector.h"
#include "foundation/SharedObjects.h"
#include "foundation/Singleton.h"

#include <cstring>
#include <limits>
#include <typeinfo>

namespace Kelvra::Audio::DrumSampler::Sample
{
std::map<juce::String, juce::String> parseTags (const juce::String& text)
{
    std::map<juce::String, juce::String> tags;
    juce::StringArray tokens;
    tokens.addTokens (text.upToFirstOccurrenceOf (".", false, false), "_", "\"");

    for (const auto& token : tokens)
    {
        juce::StringArray parts;
        parts.addTokens (token, "-", "\"");

        if (parts.size() == 2)
            tags[parts[0].removeCharacters (" ")] = parts[1];
    }

    return tags;
}

//==============================================================================
std::shared_ptr<Sampler::ResampledBuffer> None::createBuffer() const
{
    return std::make_shared<Sampler::ResampledBuffer>();
}

std::shared_ptr<Sampler::ResampledBuffer> FileSystem::createBuffer() const
{
    return std::make_shared<Sampler::ResampledBuffer> (
        std::make_shared<Sampler::Source::Reader> (Sampler::openFileReader (file)));
}

void FileSystem::reflect (Reflector& r)
{
    auto path = file.getFullPathName();

    if (r.value ("file", path) && r.isLoading())
        file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

//==============================================================================
juce::String Binary::getDisplayName() const
{
    const auto tags = parseTags (name);

    for (const auto* key : { "NAME", "SRC" })
    {
        const auto found = tags.find (key);

        if (found != tags.end() && found->second.isNotEmpty())
            return found->second;
    }

    return {};
}

std::shared_ptr<Sampler::ResampledBuffer> Binary::createBuffer() const
{
    if (name.isEmpty() || category.isEmpty())
        return nullptr;

    const auto resource = Binaries::getResource (name, category);

    if (resource.data == nullptr || resource.size <= 0)
        return nullptr;

    return std::make_shared<Sampler::ThreadedBuffer> (
        std::make_shared<Sampler::Source::Reader> (Sampler::openMemoryReader (resource.data, (size_t) resource.size)));
}

void Binary::reflect (Reflector& r)
{
    r.value ("name", name);
    r.value ("category", category);
}

//==============================================================================
juce::String RelativeFile::getPath() const
{
    return file.getFile().file.getFullPathName();
}

std::shared_ptr<Sampler::ResampledBuffer> RelativeFile::createBuffer() const
{
    const auto resolved = file.getFile();

    if (resolved.error.isNotEmpty())
        return std::make_shared<Sampler::ResampledBuffer>();

    return std::make_shared<Sampler::ResampledBuffer> (
        std::make_shared<Sampler::Source::Reader> (Sampler::openFileReader (resolved.file)));
}

void RelativeFile::reflect (Reflector& r)
{
    r.addChild ("File", file);
}

//==============================================================================
std::shared_ptr<Sampler::ResampledBuffer> FileBuffer::createBuffer() const
{
    return std::make_shared<Sampler::ThreadedBuffer> (std::make_shared<Sampler::Source::StoredBuffer> (buffer, sampleRate));
}

juce::Result FileBuffer::loadFile (const juce::File& file, std::shared_ptr<FileBuffer>& result)
{
    // The decoder is only there when the sound keeps to Sampler::SoundLimits (checked before
    // anything is allocated for it); otherwise the handle says why.
    const auto handle = Sampler::openFileReader (file);
    const auto* reader = handle.reader.get();

    if (handle.error.isNotEmpty())
        return juce::Result::fail (handle.error);

    if (reader == nullptr)
        return juce::Result::fail (file.getFileName().quoted() + " could not be read as a WAV, AIFF, FLAC or Ogg Vorbis sound.");

    auto loaded = Events::makeCollected<FileBuffer>();
    loaded->buffer = Sampler::readAll (handle);
    loaded->sampleRate = reader->sampleRate;
    loaded->name = file.getFileNameWithoutExtension();
    result = std::move (loaded);
    return juce::Result::ok();
}

void FileBuffer::reflect (Reflector& r)
{
    auto data = r.isLoading() ? juce::String() : toBase64Wav();

    if (r.value ("data", data) && r.isLoading())
        fromBase64Wav (data);

    r.value ("sampleRate", sampleRate);
    r.value ("name", name);

    // A stored sample is held to the limits of a sample read from a file (its rate decides how
    // large its conversion is): one that breaks them is dropped, and the layer stays silent.
    if (r.isLoading() && buffer.getNumChannels() > 0
        && Sampler::SoundLimits::check (buffer.getNumChannels(), sampleRate, buffer.getNumSamples(), buffer.getNumSamples(), 1.0).isNotEmpty())
        buffer.setSize (0, 0);
}

juce::String FileBuffer::toBase64Wav() const
{
    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
        return {};

    juce::MemoryBlock bytes;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), 48000.0, (unsigned int) buffer.getNumChannels(), 24, {}, 0));

        if (writer == nullptr)
            return {};

        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    } // the writer completes the header when it goes

    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

bool FileBuffer::fromBase64Wav (const juce::String& text)
{
    if (text.isEmpty())
        return false;

    juce::MemoryOutputStream decoded;

    if (! juce::Base64::convertFromBase64 (decoded, text) || decoded.getDataSize() == 0)
        return false;

    auto stream = std::make_unique<juce::MemoryInputStream> (decoded.getData(), decoded.getDataSize(), false);

    if (Sampler::checkWavChunks (*stream).isNotEmpty())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr || reader->numChannels < (unsigned int) Sampler::SoundLimits::minChannels
        || reader->numChannels > (unsigned int) Sampler::SoundLimits::maxChannels)
        return false;

    // A header may claim more samples than the data holds; never size the buffer beyond the data.
    // (Its rate is not the sample's, so the length limit is checked against the true rate later.)
    const auto bytesPerFrame = juce::jmax (1, (int) reader->numChannels * juce::jmax (1, ((int) reader->bitsPerSample + 7) / 8));
    const auto available = (juce::int64) (decoded.getDataSize() / (size_t) bytesPerFrame);
    const auto length = (int) juce::jlimit<juce::int64> (0, juce::jmin<juce::int64> (available, std::numeric_limits<int>::max()),
                                                         reader->lengthInSamples);

    juce::AudioBuffer<float> samples ((int) reader->numChannels, length);
    samples.clear();

    if (! reader->read (&samples, 0, length, 0, true, true))
        return false;

    Sampler::SoundLimits::makeSafe (samples);

    buffer = std::move (samples);
    return true;
}

//==============================================================================
Holder::Holder()
    : source (Events::makeCollected<None>())
{
}

void Holder::createBuffer()
{
    auto created = source != nullptr ? source->createBuffer() : nullptr;

    if (created == nullptr)
        created = std::make_shared<Sampler::ResampledBuffer>();

    // The layer plays its previous sound until the new one is converted.
    if (buffer != nullptr)
        created->playUntilReady (buffer->getPublished(), buffer->targetRate);

    created->prepare (sampleRate);
    Singleton::get<Events::GarbageCollector>().add (created);
    buffer = std::move (created);
}

void Holder::setSource (RefCounted<Base> newSource)
{
    source = std::move (newSource);
    createBuffer();
}

void Holder::clear()
{
    source = Events::makeCollected<None>();
}

//==============================================================================
namespace
{
    /** Whether two sources stand for the very same immutable sound, so a buffer converted from one
        serves the other: the same object, two silences, the same embedded sound, or user samples
        with the same rate, name and samples. Sounds read from files are never taken as the same
        (the file may have changed). */
    bool isSameSound (const Base* a, const Base* b)
    {
        if (a == b)
            return true;

        if (a == nullptr || b == nullptr || typeid (*a) != typeid (*b))
            return false;

        if (dynamic_cast<const None*> (a) != nullptr)
            return true;

        if (const auto* x = dynamic_cast<const Binary*> (a))
        {
            const auto* y = static_cast<const Binary*> (b);
            return x->name == y->name && x->category == y->category;
        }

        if (const auto* x = dynamic_cast<const FileBuffer*> (a))
        {
            const auto* y = static_cast<const FileBuffer*> (b);

            if (x->sampleRate != y->sampleRate || x->name != y->name // NOLINT: exactly the same rate
                || x->buffer.getNumChannels() != y->buffer.getNumChannels() || x->buffer.getNumSamples() != y->buffer.getNumSamples())
                return false;

            for (int c = 0; c < x->buffer.getNumChannels(); ++c)
                if (std::memcmp (x->buffer.getReadPointer (c), y->buffer.getReadPointer (c), sizeof (float) * (size_t) x->buffer.getNumSamples()) != 0)
                    return false;

            return true;
        }

        return false;
    }
} // namespace

void reflectSamplePart (Reflector& r, juce::String& category, Holder& holder)
{
    if (auto* child = r.getChild ("Category"))
        child->value ("text", category);

    auto* sample = r.getChild ("Sample");

    if (sample == nullptr)
        return;

    // An undo snapshot (or the state kept for a host's thread) refers to a user sample by number in
    // the list of objects it keeps, rather than holding a copy of its audio (sources never change
    // once made).
    auto* shared = SharedObjects::Scope::current();

    if (shared != nullptr && ! r.isLoading())
    {
        if (auto user = std::dynamic_pointer_cast<FileBuffer> (holder.source))
        {
            if (auto* child = sample->getChild ("FileBuffer"))
            {
                const auto number = shared->add (user, typeid (FileBuffer), [user] (Reflector& full) { user->reflect (full); });
                child->setValue (SharedObjects::referenceKey, Reflector::Value::fromInt (number));
            }

            return;
        }
    }

    const auto previous = holder.source;
    std::shared_ptr<FileBuffer> sharedSample;

    if (shared != nullptr && r.isLoading())
        if (auto* child = sample->getChild ("FileBuffer"))
            if (int number = -1; child->value (SharedObjects::referenceKey, number))
                sharedSample = shared->find<FileBuffer> (number);

    if (sharedSample != nullptr)
    {
        holder.source = sharedSample;
    }
    else
    {
        Serializing::addPoly<FileSystem> (*sample, "File", holder.source);
        Serializing::addPoly<Binary> (*sample, "Binary", holder.source);
        Serializing::addPoly<RelativeFile> (*sample, "Relative", holder.source);
        Serializing::addPoly<FileBuffer> (*sample, "FileBuffer", holder.source);
        Serializing::addPoly<None> (*sample, "None", holder.source);
    }

    if (! r.isLoading())
        return;

    // A load that brings the sound the layer already plays keeps its converted buffer, so the pad
    // sounds on without a gap (an undo step, a preset or state that leaves the sample as it was).
    if (holder.buffer != nullptr && isSameSound (previous.get(), holder.source.get()))
    {
        holder.source = previous;
        holder.buffer->prepare (holder.sampleRate);
        return;
    }

    if (holder.source != previous)
        Singleton::get<Events::GarbageCollector>().add (holder.source);

    holder.createBuffer();
}
} // namespace Kelvra::Audio::DrumSampler::Sample
