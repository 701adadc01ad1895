// Measures drum sounds: the factory samples (a folder of the rendered FLAC files) or any folder of
// recordings, and prints per group the figures by which a drum is judged (DrumFigures.h).
//
//   taktiva_measure [--files] [--closer DB] [--kits FactoryKits.json] <folder or file>...
//
// Files are grouped by their names: factory samples by their tags, other files by the words of
// their names and, where a folder holds a Hydrogen "drumkit.xml", by the instrument naming them.
// --files lists every file's figures as well; --closer lists the pairs of a group whose spectra
// lie closer than DB; --kits (with the factory samples) lists how loud every pad of the kit
// definitions sits against its role, and the volume that would put it on the kits' median.

#include "DrumFigures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <iostream>

using namespace Kelvra::Measure;

namespace
{
/** The instrument names a Hydrogen kit gives its files (file name to instrument name). */
std::map<juce::String, juce::String> kitLabels (const juce::File& folder)
{
    std::map<juce::String, juce::String> labels;
    const auto kit = juce::parseXML (folder.getChildFile ("drumkit.xml"));
    if (kit == nullptr)
        return labels;

    const std::function<void (const juce::XmlElement&, const juce::String&)> walk = [&] (const juce::XmlElement& element, const juce::String& instrument) {
        auto name = instrument;
        if (element.hasTagName ("instrument"))
            if (const auto* child = element.getChildByName ("name"))
                name = child->getAllSubText();
        if (element.hasTagName ("filename"))
            labels[element.getAllSubText().trim()] = name;
        for (const auto* child : element.getChildIterator())
            walk (*child, name);
    };
    walk (*kit, {});
    return labels;
}

std::vector<float> readMono (juce::AudioFormatManager& formats, const juce::File& file, double& rate)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > 48000 * 60)
        return {};

    rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    std::vector<float> mono ((size_t) buffer.getNumSamples(), 0.0f);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            mono[(size_t) i] += buffer.getSample (c, i) / (float) buffer.getNumChannels();
    return mono;
}
/** Lists every pad of the kit definitions: how far its loudness lies from the kits' median for
    its role, and the volume that would put it there. */
bool printKitBalance (const juce::File& file, const std::vector<Measured>& sounds)
{
    std::map<std::string, double> loudness;
    for (const auto& sound : sounds)
        loudness[sampleKey (sound.name)] = sound.figures.loudnessDb;

    const auto kits = juce::JSON::parse (file.loadFileAsString());
    if (! kits.isArray())
    {
        std::cerr << "no kit definitions in " << file.getFullPathName() << std::endl;
        return false;
    }

    struct Pad
    {
        std::string kit, pad;
        double volume, offset; // offset: loudness at its volume against its role
    };
    std::vector<Pad> pads;
    for (const auto& kit : *kits.getArray())
    {
        auto* padList = kit["pads"].getDynamicObject();
        if (padList == nullptr)
            continue;
        for (const auto& entry : padList->getProperties())
        {
            double role = 0;
            if (! roleLoudness (entry.name.toString().toStdString(), role))
                continue;
            std::vector<double> layers;
            if (const auto* refs = entry.value["layers"].getArray())
                for (const auto& ref : *refs)
                {
                    const auto found = loudness.find (ref.toString().toStdString());
                    if (found == loudness.end())
                    {
                        std::cerr << "no measured sample " << ref.toString() << std::endl;
                        return false;
                    }
                    layers.push_back (found->second);
                }
            const auto& params = entry.value["params"];
            const auto volume = params.hasProperty ("Volume") ? params["Volume"].toString().getDoubleValue() : 0.0;
            const auto mix = params.hasProperty ("LayerMix") ? params["LayerMix"].toString().getDoubleValue() : 0.5;
            pads.push_back ({ kit["name"].toString().toStdString(), entry.name.toString().toStdString(), volume,
                              padLoudness (layers, mix) + volume - role });
        }
    }

    std::vector<double> offsets;
    for (const auto& pad : pads)
        offsets.push_back (pad.offset);
    const auto reference = median (offsets);

    std::printf ("\n%-20s %-14s %8s %8s %10s\n", "kit", "pad", "volume", "off by", "balanced");
    for (const auto& pad : pads)
        std::printf ("%-20s %-14s %5.1f dB %5.1f dB %7.1f dB\n", pad.kit.c_str(), pad.pad.c_str(), pad.volume,
                     pad.offset - reference, std::round (2.0 * (pad.volume - (pad.offset - reference))) / 2.0);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    bool listFiles = false;
    double closer = 0;
    juce::File kitsFile;
    juce::Array<juce::File> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--files")
            listFiles = true;
        else if (argument == "--kits" && i + 1 < argc)
            kitsFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (argument == "--closer" && i + 1 < argc)
            closer = juce::String (argv[++i]).getDoubleValue();
        else
            inputs.add (juce::File::getCurrentWorkingDirectory().getChildFile (argument));
    }

    if (inputs.isEmpty())
    {
        std::cerr << "usage: taktiva_measure [--files] [--closer DB] [--kits FactoryKits.json] <folder or file>..." << std::endl;
        return 2;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::vector<Measured> sounds;
    int unknown = 0;
    for (const auto& input : inputs)
    {
        juce::Array<juce::File> files;
        if (input.isDirectory())
            files = input.findChildFiles (juce::File::findFiles, true, "*.wav;*.WAV;*.aif;*.aiff;*.AIF;*.flac;*.FLAC;*.ogg");
        else if (input.existsAsFile())
            files.add (input);
        else
        {
            std::cerr << "no such file or folder: " << input.getFullPathName() << std::endl;
            return 1;
        }
        files.sort();

        std::map<juce::File, std::map<juce::String, juce::String>> labelsOfFolder;
        for (const auto& file : files)
        {
            const auto folder = file.getParentDirectory();
            if (labelsOfFolder.count (folder) == 0)
                labelsOfFolder[folder] = kitLabels (folder);
            const auto& labels = labelsOfFolder[folder];
            const auto label = labels.count (file.getFileName()) > 0 ? labels.at (file.getFileName()) : juce::String();

            const auto name = file.getFileName().toStdString();
            const auto group = groupOf (name, label.toStdString());
            if (group.empty())
            {
                ++unknown;
                continue;
            }

            double rate = 0;
            const auto samples = readMono (formats, file, rate);
            if (samples.empty())
            {
                std::cerr << "cannot read " << file.getFullPathName() << std::endl;
                continue;
            }

            sounds.push_back ({ (label.isNotEmpty() ? label + " - " : juce::String()).toStdString() + name, group,
                                measure (samples, rate) });
        }
    }

    if (listFiles)
    {
        for (const auto& sound : sounds)
        {
            const auto& f = sound.figures;
            std::printf ("%-11s len %5.2fs peak %4.0fms -40 %5.0fms -60 %5.0fms crest %4.1f >6k %4.1f%% centr %5.0f hi/mid %4.2f end %4.0f loud %5.1f  %s\n",
                         sound.group.c_str(), f.seconds, f.peakMs, f.decay40Ms, f.decay60Ms, f.crestDb,
                         f.above6kPercent, f.centroidHz, f.highDecayRatio, f.endLevelDb, f.loudnessDb, sound.name.c_str());
        }
        std::printf ("\n");
    }

    const auto groups = summarise (sounds);
    std::cout << formatTable (groups);
    std::cout << "\n" << sounds.size() << " sounds measured, " << unknown << " files of no group left out\n";
    for (const auto& [group, summary] : groups)
        if (summary.count > 1)
            std::cout << group << ": closest " << summary.minDistance << " dB: " << summary.closestA << " / "
                      << summary.closestB << (summary.pairsUnder2Db > 0 ? ", pairs under 2 dB: " + std::to_string (summary.pairsUnder2Db) : "")
                      << "\n";

    if (kitsFile != juce::File() && ! printKitBalance (kitsFile, sounds))
        return 1;

    if (closer > 0)
        for (size_t i = 0; i < sounds.size(); ++i)
            for (size_t j = i + 1; j < sounds.size(); ++j)
                if (sounds[i].group == sounds[j].group)
                    if (const auto d = spectralDistance (sounds[i].figures, sounds[j].figures); d < closer)
                        std::printf ("%-11s %4.1f dB  %s / %s\n", sounds[i].group.c_str(), d, sounds[i].name.c_str(), sounds[j].name.c_str());
    return 0;
}
