// Renders the program's factory content from the lists beside this file:
//
//   taktiva_content samples  <list> <output folder> <stamp file>   drum samples (FLAC, 48 kHz)
//   taktiva_content impulses <list> <output folder> <stamp file>   impulse responses (WAV)
//   taktiva_content midi     <list> <output folder> <stamp file>   chord progressions (MIDI)
//
// Each list line holds a file name, a tab, and what to render. The same lists always give the
// same bytes; a file whose bytes did not change is not written again, so the data units that
// embed it are not rebuilt. The stamp file is touched after a complete run.

#include "ChordFiles.h"
#include "DrumModels.h"
#include "ImpulseResponses.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

using namespace Kelvra::Content;

namespace
{
// One usable list entry. `number` counts from 1 and includes skipped lines, so messages match what
// an editor shows. The first field names what to render and the second, if there is one, holds its
// parameters.
struct Line
{
    int number = 0;
    std::string fileName;
    std::vector<std::string> fields; // the tab-separated fields after the file name
};

// Strips the carriage return too, so lists with Windows line ends read the same. Text of nothing
// but blanks must return early, because substr would throw for a start of npos.
std::string trimmed (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr (first, s.find_last_not_of (" \t\r") - first + 1);
}

// Reads the whole list before anything is rendered, so a duplicate name stops the run while the
// output folder is still untouched. Blank lines and lines starting with # are skipped but counted.
std::vector<Line> readList (const juce::File& file)
{
    if (! file.existsAsFile())
        throw std::runtime_error ("missing list " + file.getFullPathName().toStdString());

    std::vector<Line> lines;
    std::set<std::string> names;
    std::istringstream text (file.loadFileAsString().toStdString());
    std::string raw;
    int number = 0;

    while (std::getline (text, raw))
    {
        ++number;
        if (trimmed (raw).empty() || trimmed (raw)[0] == '#')
            continue;

        Line line;
        line.number = number;
        std::istringstream fields (raw);
        std::string field;
        // Empty fields are dropped, which lets a list align its columns with several tabs:
        // "a.flac", two tabs and "kick" give one field after the name. An empty field can
        // therefore not hold a place for a later one.
        while (std::getline (fields, field, '\t'))
            if (! trimmed (field).empty())
                line.fields.push_back (trimmed (field));

        // A field is sure to exist here, because the line was found to hold more than blanks.
        line.fileName = line.fields.front();
        line.fields.erase (line.fields.begin());

        // Two entries with one name would overwrite each other, and in renderSamples they could do
        // so from two threads at once.
        if (! names.insert (line.fileName).second)
            throw std::runtime_error ("line " + std::to_string (number) + ": " + line.fileName + " is listed twice");

        lines.push_back (std::move (line));
    }

    return lines;
}

/** Writes the bytes unless the file already holds exactly them; true when it wrote. */
bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock existing;
    // A file that cannot be read counts as changed, so it is written again instead of being taken
    // as up to date.
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
        return false;

    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    return true;
}

// Encodes the channels into memory, so that the result can be compared with the file on disk
// before anything is written. There must be at least one channel, and all must be as long as the
// first, whose length sizes the buffer.
juce::MemoryBlock encode (juce::AudioFormat& format, const std::vector<Signal>& channels, double sampleRate,
                          int bitsPerSample, int quality)
{
    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.front().size());
    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < channels[c].size(); ++i)
            buffer.setSample ((int) c, (int) i, (float) channels[c][i]);

    juce::MemoryBlock bytes;
    {
        // The writer owns the stream once it has been created, and the stream has to be deleted by
        // hand only when creation fails. The inner block ends the writer's life before `bytes` is
        // returned, since its destructor completes the file header and releases the stream that
        // fills `bytes`.
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream, sampleRate, (unsigned int) channels.size(), bitsPerSample, {}, quality));
        if (writer == nullptr)
        {
            delete stream;
            throw std::runtime_error ("no writer for " + format.getFormatName().toStdString());
        }
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            throw std::runtime_error ("writing audio failed");
    }
    return bytes;
}

/** Runs `job` for every index on a few threads; the first failure is rethrown. */
void forEachInParallel (size_t count, const std::function<void (size_t)>& job)
{
    // Workers draw the next index from this shared counter, so each index runs once and a slow job
    // does not hold up the others. `job` must be able to run on several threads at the same time.
    std::atomic<size_t> next { 0 };
    std::mutex failureLock;
    std::string failure;
    // hardware_concurrency may return 0 when the count is unknown, which the outer max turns into
    // one thread; 16 cores still give four.
    const auto threads = std::max (1u, std::min (4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;

    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back ([&]
        {
            for (auto i = next++; i < count; i = next++)
            {
                // An exception that left the thread function would end the program, so it is kept
                // as text and thrown again on the calling thread. The remaining indexes still run
                // after a failure.
                try
                {
                    job (i);
                }
                catch (const std::exception& e)
                {
                    const std::lock_guard<std::mutex> guard (failureLock);
                    // Keeps the failure that was recorded first in time, which need not be the one
                    // with the lowest index.
                    if (failure.empty())
                        failure = e.what();
                }
            }
        });

    // The workers hold references to the locals above, so all must finish before this function
    // returns or throws. After the joins `failure` can be read without the lock.
    for (auto& worker : workers)
        worker.join();

    if (! failure.empty())
        throw std::runtime_error (failure);
}

std::string context (const Line& line) { return "line " + std::to_string (line.number) + " (" + line.fileName + "): "; }

//==============================================================================
/** The tags of a factory sample name: KEY-value words joined by "_", SRC and NAME always present,
    in the order SRC, INST, TYPE, KIT, NAME. */
void checkSampleName (const Line& line)
{
    static const std::vector<std::string> order { "SRC", "INST", "TYPE", "KIT", "NAME" };
    const auto name = line.fileName;
    // Six characters is the shortest name with something before the extension. The first dot must
    // be the one of ".flac", so "a.b.flac" is refused.
    if (name.size() < 6 || name.substr (name.size() - 5) != ".flac" || name.find ('.') != name.size() - 5)
        throw std::runtime_error (context (line) + "a sample name ends in .flac and has no other dot");

    std::istringstream tokens (name.substr (0, name.size() - 5));
    std::string token;
    size_t position = 0;
    std::set<std::string> seen;

    while (std::getline (tokens, token, '_'))
    {
        const auto dash = token.find ('-');
        // Refuses a word without a dash, with a second one, or with nothing after it. A value can
        // thus contain neither "-" nor "_".
        if (dash == std::string::npos || token.find ('-', dash + 1) != std::string::npos || dash + 1 == token.size())
            throw std::runtime_error (context (line) + "each tag is KEY-value: " + token);

        const auto key = token.substr (0, dash);
        const auto at = std::find (order.begin(), order.end(), key);
        // Keys may be left out but not go backwards: after TYPE at place 2, INST at place 1 fails.
        // The place alone cannot catch a repeated key, as an equal place passes the comparison, so
        // `seen` does that.
        if (at == order.end() || (size_t) (at - order.begin()) < position || seen.count (key) > 0)
            throw std::runtime_error (context (line) + "tags go in the order SRC, INST, TYPE, KIT, NAME: " + key);
        position = (size_t) (at - order.begin());
        seen.insert (key);
    }

    if (seen.count ("SRC") == 0 || seen.count ("NAME") == 0)
        throw std::runtime_error (context (line) + "SRC and NAME are always present");
}

// Renders each entry as one job of forEachInParallel. Names are unique after readList, so no two
// jobs write the same file, and the counter is atomic because the jobs share it.
void renderSamples (const std::vector<Line>& lines, const juce::File& folder)
{
    std::atomic<int> written { 0 };
    forEachInParallel (lines.size(), [&] (size_t index)
    {
        const auto& line = lines[index];
        // Stays outside the try below, since its messages already carry the line context and would
        // otherwise get it twice.
        checkSampleName (line);
        if (line.fields.empty())
            throw std::runtime_error (context (line) + "no model");

        try
        {
            const auto params = Params::parse (line.fields.size() > 1 ? line.fields[1] : std::string());
            const auto signal = renderDrum (line.fields[0], params, 48000.0);

            // Created per job, so threads share no format object. The samples are mono, 16 bit;
            // FLAC is lossless, so the 8 affects size and encoding time, not the sound.
            juce::FlacAudioFormat flac;
            const auto bytes = encode (flac, { signal }, 48000.0, 16, 8);
            if (writeIfChanged (folder.getChildFile (line.fileName), bytes))
                ++written;
        }
        catch (const std::exception& e)
        {
            throw std::runtime_error (context (line) + e.what());
        }
    });
    std::cout << "factory samples: " << lines.size() << " rendered, " << written << " changed" << std::endl;
}

// Works through the list on the calling thread, so a plain counter is enough and the first failure
// ends the loop at once. Channel count and sample rate come from each response instead of being
// fixed as for the samples.
void renderImpulses (const std::vector<Line>& lines, const juce::File& folder)
{
    int written = 0;
    for (const auto& line : lines)
    {
        try
        {
            if (line.fields.empty())
                throw std::runtime_error ("no model");
            const auto params = Params::parse (line.fields.size() > 1 ? line.fields[1] : std::string());
            const auto response = renderImpulseResponse (line.fields[0], params);

            juce::WavAudioFormat wav;
            if (writeIfChanged (folder.getChildFile (line.fileName), encode (wav, response.channels, response.sampleRate, 24, 0)))
                ++written;
        }
        catch (const std::exception& e)
        {
            throw std::runtime_error (context (line) + e.what());
        }
    }
    std::cout << "impulse responses: " << lines.size() << " rendered, " << written << " changed" << std::endl;
}

/** Chord files are named "<style> - <N>Chord - <title>.mid" with N the number of chords. */
void renderChordFiles (const std::vector<Line>& lines, const juce::File& folder)
{
    int written = 0;
    for (const auto& line : lines)
    {
        try
        {
            // "Jazzy - 4Chord - Night Walk.mid" splits into "Jazzy", "4Chord" and "Night Walk".
            // The first two " - " separate, so a title may contain another one. If a separator is
            // missing, the part after it comes back empty and the test below refuses the name.
            const juce::String name (line.fileName);
            const auto style = name.upToFirstOccurrenceOf (" - ", false, false);
            const auto rest = name.fromFirstOccurrenceOf (" - ", false, false);
            const auto count = rest.upToFirstOccurrenceOf (" - ", false, false);
            const auto title = rest.fromFirstOccurrenceOf (" - ", false, false).upToLastOccurrenceOf (".mid", false, false);
            if (! name.endsWith (".mid") || ! count.endsWith ("Chord") || title.isEmpty())
                throw std::runtime_error ("a chord file is named \"<style> - <N>Chord - <title>.mid\"");

            if (line.fields.empty())
                throw std::runtime_error ("no chords");

            std::vector<Chord> chords;
            std::istringstream symbols (line.fields[0]);
            std::string symbol;
            while (symbols >> symbol)
                chords.push_back (parseChord (symbol));

            // Removing the five letters of "Chord" leaves the number. Text without a leading
            // number reads as 0 and fails the lower limit, which is tested before the cast to an
            // unsigned type.
            const auto expected = count.dropLastCharacters (5).getIntValue();
            if (expected < 2 || expected > 8 || (size_t) expected != chords.size())
                throw std::runtime_error ("the name says " + count.toStdString() + " but the line has "
                                          + std::to_string (chords.size()) + " chords");

            // An entry without a second field plays at 100 bpm.
            const auto bpm = line.fields.size() > 1 ? Params::parse (line.fields[1]).get ("bpm", 100.0) : 100.0;
            const auto file = makeChordFile (parseStyle (style.toStdString()), title.toStdString(), chords, bpm);

            juce::MemoryBlock bytes;
            {
                // The block closes the stream before the comparison, so that `bytes` has its final
                // size. Type 0 is the single-track MIDI format, which fits the one track that
                // makeChordFile adds.
                juce::MemoryOutputStream stream (bytes, false);
                if (! file.writeTo (stream, 0))
                    throw std::runtime_error ("writing the MIDI file failed");
            }
            if (writeIfChanged (folder.getChildFile (line.fileName), bytes))
                ++written;
        }
        catch (const std::exception& e)
        {
            throw std::runtime_error (context (line) + e.what());
        }
    }
    std::cout << "MIDI files: " << lines.size() << " rendered, " << written << " changed" << std::endl;
}

/** Removes files that an earlier list held but this one does not. */
void removeStale (const juce::File& folder, const std::vector<Line>& lines)
{
    // Any file directly in the folder whose name is not listed is deleted, whatever created it, so
    // the output folder must be used for nothing else. Subfolders are not entered, and an empty
    // list clears all the files.
    std::set<juce::String> wanted;
    for (const auto& line : lines)
        wanted.insert (juce::String (line.fileName));

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (wanted.count (entry.getFile().getFileName()) == 0)
            entry.getFile().deleteFile();
}
} // namespace

int main (int argc, char** argv)
{
    // The exit code is 2 for a wrong number of arguments, 1 for a failed run and 0 for a complete
    // one.
    if (argc != 5)
    {
        std::cerr << "usage: taktiva_content samples|impulses|midi <list> <output folder> <stamp file>" << std::endl;
        return 2;
    }

    const std::string command (argv[1]);
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Relative paths start from the working directory; absolute ones are taken as they are.
    const auto list = cwd.getChildFile (argv[2]);
    const auto folder = cwd.getChildFile (argv[3]);
    const auto stamp = cwd.getChildFile (argv[4]);

    try
    {
        const auto lines = readList (list);
        if (! folder.createDirectory())
            throw std::runtime_error ("cannot create " + folder.getFullPathName().toStdString());

        if (command == "samples")
            renderSamples (lines, folder);
        else if (command == "impulses")
            renderImpulses (lines, folder);
        else if (command == "midi")
            renderChordFiles (lines, folder);
        else
            throw std::runtime_error ("unknown command " + command);

        // Runs only after all entries have rendered, because a failure above jumps to the catch. A
        // broken list entry therefore does not cost any existing files.
        removeStale (folder, lines);

        // Written last, so a failed run leaves the old stamp and a build that depends on it will
        // try again.
        if (! stamp.replaceWithText (juce::String (lines.size()) + " files\n"))
            throw std::runtime_error ("cannot write " + stamp.getFullPathName().toStdString());
        // The text can be the same from run to run, so it is the time that marks the run as
        // complete.
        stamp.setLastModificationTime (juce::Time::getCurrentTime());
    }
    catch (const std::exception& e)
    {
        std::cerr << list.getFileName() << ": " << e.what() << std::endl;
        return 1;
    }

    return 0;
}
