#pragma once

#include "foundation/Binaries.h"
#include "foundation/Containers.h"
#include "foundation/Reflector.h"
#include "foundation/RelativeFiles.h"
#include "sampler/ResampledBuffer.h"

#include <map>
#include <memory>

namespace Kelvra::Audio::DrumSampler::Sample
{
/** The tags of a factory sample's file name ("SRC-A_INST-Snare_TYPE-Body_NAME-Big Room.flac"):
    the text before the first "." split at every "_" and each token at "-" (never between double
    quotes); a token of exactly two parts is a tag, its key without spaces, its value as it is. A
    later tag replaces an earlier one with the same key. */
std::map<juce::String, juce::String> parseTags (const juce::String& text);

/** Where a pad layer's sample comes from. Sources are immutable once made or loaded and are
    shared (the factory sample list and any number of layers may hold one). */
struct Base
{
    virtual ~Base() = default;

    /** The text shown for the sample in menus and labels. */
    virtual juce::String getDisplayName() const { return getPath(); }

    /** Identifies the sample. */
    virtual juce::String getPath() const = 0;

    /** Off the audio thread: a new, unprepared buffer over this sample, or null. */
    virtual std::shared_ptr<Sampler::ResampledBuffer> createBuffer() const = 0;

    /** The source's own keys. */
    virtual void reflect (Reflector&) {}
};

/** Silence. */
struct None : Base
{
    juce::String getDisplayName() const override { return "None"; }
    juce::String getPath() const override { return "None"; }
    std::shared_ptr<Sampler::ResampledBuffer> createBuffer() const override;
};

/** A sound file named by its absolute path, decoded and converted on the preparing thread. */
struct FileSystem : Base
{
    FileSystem() = default;
    explicit FileSystem (const juce::File& f) : file (f) {}

    juce::String getPath() const override { return file.getFullPathName(); }
    std::shared_ptr<Sampler::ResampledBuffer> createBuffer() const override;
    /** "file": the absolute path. */
    void reflect (Reflector& r) override;

    juce::File file;
};

/** An embedded sound, named by its resource file name and category (the factory samples);
    decoded in place from the embedded bytes and converted on the worker pool. */
struct Binary : Base
{
    Binary() = default;
    Binary (const juce::String& fileName, const juce::String& resourceCategory) : name (fileName), category (resourceCategory) {}

    /** The file name's NAME tag, else its SRC tag. */
    juce::String getDisplayName() const override;
    juce::String getPath() const override { return name; }
    /** Null when the name or category is empty or the registry holds no such sound. */
    std::shared_ptr<Sampler::ResampledBuffer> createBuffer() const override;
    /** "name", "category". */
    void reflect (Reflector& r) override;

    juce::String name;
    juce::String category = Binaries::binaryDataCategory;
};

/** A sound file named by a path below a registered folder; decoded and converted on the
    preparing thread. */
struct RelativeFile : Base
{
    /** The full path of the resolved file (empty when its folder is not registered). */
    juce::String getPath() const override;
    /** A silent buffer when the file does not resolve to an existing file. */
    std::shared_ptr<Sampler::ResampledBuffer> createBuffer() const override;
    /** A child "File" with "category" and "path". */
    void reflect (Reflector& r) override;

    RelativeFiles::Object file;
};

/** A user's sample held in memory with its true rate and a name; converted on the worker pool.
    Stored inside states and presets as Base64 of a 24-bit WAV file. */
struct FileBuffer : Base
{
    /** The longest user sample accepted from a file. */
    static constexpr double maxSeconds = Sampler::SoundLimits::maxSeconds;

    juce::String getDisplayName() const override { return {}; }
    juce::String getPath() const override { return {}; }
    std::shared_ptr<Sampler::ResampledBuffer> createBuffer() const override;
    /** "data" (Base64 of a WAV file, see toBase64Wav), "sampleRate" (the true rate), "name". */
    void reflect (Reflector& r) override;

    /** Message thread: reads a user's sound file (WAV, AIFF, FLAC or Ogg Vorbis) into a new source
        named after the file without its extension. A file that cannot be read as audio, or whose
        sound breaks Sampler::SoundLimits (more than 30 seconds, 1 to 8 channels, 8 to 384 kHz, no
        more audio than its bytes hold), is refused with an error naming the file and the reason,
        before anything is allocated for it, and `result` is left unchanged. */
    static juce::Result loadFile (const juce::File& file, std::shared_ptr<FileBuffer>& result);

    /** The samples as Base64 of a WAV file (header rate 48000 Hz whatever the true rate, 24-bit,
        the standard layout for the channel count, samples beyond full scale clamped); empty text
        when there is no channel or no sample. */
    juce::String toBase64Wav() const;

    /** Reads `buffer` back from Base64 of a WAV file (the header's rate is not used). False, with
        `buffer` unchanged, when the text is not Base64 of a WAV file. */
    bool fromBase64Wav (const juce::String& text);

    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    juce::String name;
};

/** A layer's sample: its source and the buffer of it converted to the playback rate. */
struct Holder
{
    /** Message thread: a `None` source, no buffer until `createBuffer`. */
    Holder();

    struct Empty
    {
    };

    /** No source and no buffer (what a voice holds before its first note). */
    explicit Holder (Empty) noexcept {}

    /** Off the audio thread: replaces `buffer` by a new one from `source`, prepared for
        `sampleRate` when that is known (above 0). The new buffer is complete before it replaces
        the old one; voices playing the old one keep their own references. Until its conversion
        is ready the new buffer plays the old one's audio (when converted to the same rate). */
    void createBuffer();

    /** Message thread: shares `newSource`, then rebuilds the buffer. */
    void setSource (RefCounted<Base> newSource);

    /** Message thread: the source becomes a new `None`; the buffer stays until the next
        createBuffer. */
    void clear();

    RefCounted<Base> source;
    RefCounted<Sampler::ResampledBuffer> buffer;
    double sampleRate = 0.0;
};

/** A layer's sample part in stored data: "Category" (a child holding "text", the layer's
    category) and "Sample" (a child holding one child named by the source's type: "File",
    "Binary", "Relative", "FileBuffer" or "None", with that source's keys). Loading replaces the
    source by the type found (the last of that order when there are several, the current one when
    there is none) and then rebuilds the buffer, unless the loaded source is the very sound the
    holder already plays (the same embedded sound or user sample, or silence): then the holder
    keeps its source and its converted buffer. Without "Sample" nothing more happens.
    While a SharedObjects scope is open (an undo snapshot, the state kept for a host's thread) a
    user sample is stored as a reference to its source in the scope's list instead of its audio,
    and loaded back as that very source; the list can write the audio in its place later. */
void reflectSamplePart (Reflector& r, juce::String& category, Holder& holder);
} // namespace Kelvra::Audio::DrumSampler::Sample
