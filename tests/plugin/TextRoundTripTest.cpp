/*
 * Drives parameters of many kinds through their range and checks that each value survives being
 * turned into text and back. A Case is a recipe: it makes a Subject, sets it to a numbered step
 * and says how far the value read back may stray. The tests set a source through its Connector,
 * take its text or saved JSON, apply that to a second Subject made from the same recipe, and
 * compare what the two measure. Subjects with a host parameter also go through saving and loading,
 * and through the fingerprint. Subjects without one have a null host and skip those parts.
 */
#include "support/TestSupport.h"

#include "foundation/Fingerprint.h"
#include "foundation/JsonReflector.h"
#include "plugin/AudioParameters.h"
#include "plugin/Connector.h"
#include "plugin/ParamHolder.h"

#include <cmath>
#include <map>
#include <memory>

using namespace Kelvra;
using namespace Kelvra::Audio;
using namespace Kelvra::Parameters;

namespace
{
// Saved files hold parameters as their display text, so every value must read back from its own
// text as the same value, within the precision that text shows.

/** One parameter under test with the storage behind it. */
struct Subject
{
    // Keeps alive whatever the connector, the measuring function and the host pointer refer to;
    // the shared pointer remembers the real type for deletion. It is the first member, so it is
    // destroyed last, after the connector that refers into it.
    std::shared_ptr<void> storage;
    Connector connector;
    std::function<float()> measure; // the value in the unit its text shows
    juce::AudioProcessorParameter* host = nullptr; // host parameters are also saved as files save them
};

// Holds functions rather than a finished parameter, so a test can make as many independent
// Subjects of one kind as it needs.
struct Case
{
    std::string name;
    std::function<Subject()> make;
    // Takes the measured value because some texts lose more at larger values, as frequencies and
    // plain floats do.
    std::function<float (float measured)> precision; // the largest error the text may add
    // Spreads the steps evenly over the normalised range, both ends included: step 250 of 1000
    // sets 0.25. A case whose parameter is not driven by normalised values replaces this.
    std::function<void (Connector&, int step, int steps)> set = [] (Connector& c, int step, int steps) {
        c.setValueNotifying (static_cast<float> (step) / static_cast<float> (steps));
    };
};

// Builds the holder from the arguments and returns it as the storage. The raw pointer captured for
// measuring and the one given as host stay valid for as long as the Subject, or a copy of it,
// holds that storage.
template <typename T, typename... Args>
Subject hostSubject (std::function<float (T&)> measure, Args&&... args)
{
    auto holder = std::make_shared<ParamHolder<T>> (std::forward<Args> (args)...);
    auto* param = holder->get();
    return { holder, Connector (*holder), [param, measure] { return measure (*param); }, param };
}

// Maps the normalised value through the parameter's own range, which gives hertz for a frequency
// but a linear gain for a volume.
float plainOf (juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (static_cast<juce::AudioProcessorParameter&> (p).getValue());
}

// Volume texts are in decibels, so the gain is converted before comparing: a gain of 0.5 measures
// as about -6.02.
float decibelsOf (juce::RangedAudioParameter& p) { return gainToDecibels (plainOf (p)); }
float normalisedOf (juce::RangedAudioParameter& p) { return static_cast<juce::AudioProcessorParameter&> (p).getValue(); }

// For kinds whose text names a whole number or a fixed choice, where no rounding is acceptable.
auto exact() { return [] (float) { return 0.0f; }; }
auto within (float error) { return [error] (float) { return error; }; }

// The tolerance is half a step of the second decimal, 0.005 dB, plus a little for float
// arithmetic. A level of -6.0206 dB may come back as -6.02, an error of 0.0006.
Case volumeCase (const std::string& name, float minDb, float maxDb, float centreDb)
{
    return { name,
             [=] { return hostSubject<VolumeParameter> (std::function<float (VolumeParameter&)> (decibelsOf), "Volume", "Volume", minDb, maxDb, centreDb, 0.0f); },
             within (0.005f + 1.0e-4f) };
}

Case frequencyCase (const std::string& name, float minHz, float maxHz, float centreHz)
{
    return { name,
             [=] { return hostSubject<FreqParameter> (std::function<float (FreqParameter&)> (plainOf), "Cutoff", "Cutoff", minHz, maxHz, centreHz, maxHz); },
             [] (float hertz) { return (hertz < 1000.0f ? 1.0f : 5.0f) + hertz * 1.0e-6f; } };
}

// Lists the kinds under test. A new parameter class gets its coverage from an entry here, since
// the three tests below all loop over this list; leaving its host null limits it to the plain text
// check.
std::vector<Case> makeCases()
{
    std::vector<Case> cases;

    cases.push_back (volumeCase ("volume -100..6 dB", -100.0f, 6.0f, -12.0f));
    cases.push_back (volumeCase ("volume 0..24 dB", 0.0f, 24.0f, 12.0f));
    // Measured as the normalised value, so 0.005 means half a percent here, not half a hundredth
    // of a decibel.
    cases.push_back ({ "percent volume",
                       [] { return hostSubject<PercentVolumeParam> (std::function<float (PercentVolumeParam&)> (normalisedOf), "Aux1", "Aux 1", -100.0f, 0.0f, -12.0f, -100.0f); },
                       within (0.005f + 1.0e-6f) });
    cases.push_back (frequencyCase ("frequency 10..20000 Hz", 10.0f, 20000.0f, 2000.0f));
    cases.push_back (frequencyCase ("frequency 1..3000 Hz", 1.0f, 3000.0f, 400.0f));
    cases.push_back ({ "note", [] { return hostSubject<NoteParameter> (std::function<float (NoteParameter&)> ([] (NoteParameter& p) { return static_cast<float> (p.get()); }), "Note", "Note"); }, exact() });
    cases.push_back ({ "float in steps of 0.01",
                       [] { return hostSubject<juce::AudioParameterFloat> (std::function<float (juce::AudioParameterFloat&)> (plainOf), "Reso", "Reso", 0.1f, 2.5f, 0.8f); },
                       within (0.005f + 1.0e-5f) });
    cases.push_back ({ "float -100..100",
                       [] { return hostSubject<juce::AudioParameterFloat> (std::function<float (juce::AudioParameterFloat&)> (plainOf), "Fine", "Fine", -100.0f, 100.0f, 0.0f); },
                       within (0.005f + 1.0e-4f) });
    cases.push_back ({ "integer", [] { return hostSubject<juce::AudioParameterInt> (std::function<float (juce::AudioParameterInt&)> ([] (juce::AudioParameterInt& p) { return static_cast<float> (p.get()); }), "Tune", "Tune", -12, 12, 0); }, exact() });
    cases.push_back ({ "switch", [] { return hostSubject<juce::AudioParameterBool> (std::function<float (juce::AudioParameterBool&)> ([] (juce::AudioParameterBool& p) { return p.get() ? 1.0f : 0.0f; }), "Mono", "Mono", false); }, exact() });
    cases.push_back ({ "choice",
                       [] { return hostSubject<juce::AudioParameterChoice> (std::function<float (juce::AudioParameterChoice&)> ([] (juce::AudioParameterChoice& p) { return static_cast<float> (p.getIndex()); }), "SwingRef", "SwingRef", juce::StringArray { "1/8", "1/4", "1/2" }, 1); },
                       exact() });
    // The connector and the host pointer address the outer parameter while the measurement reads
    // the inner one, so a value that the forwarding drops or changes shows up as an error.
    cases.push_back ({ "forwarded volume",
                       [] {
                           struct Pair
                           {
                               // Must stay above outer, which is constructed from it and is
                               // destroyed before it.
                               ParamHolder<VolumeParameter> inner { "Volume", -100.0f, 6.0f, -12.0f };
                               ParamHolder<ForwardingParameter> outer { juce::ParameterID { "Kick-Volume", 1 }, inner };
                           };
                           auto pair = std::make_shared<Pair>();
                           auto* volume = pair->inner.get();
                           return Subject { pair, Connector (pair->outer), [volume] { return decibelsOf (*volume); }, pair->outer.get() };
                       },
                       within (0.005f + 1.0e-4f) });

    // Six significant digits leave a relative error of up to 5e-6, so the allowance grows with the
    // value. The constant keeps it above zero when the value itself is zero.
    cases.push_back ({ "default value",
                       [] {
                           auto param = std::make_shared<Default>();
                           return Subject { param, Connector (*param), [p = param.get()] { return p->getValue(); } };
                       },
                       [] (float value) { return std::abs (value) * 5.0e-6f + 1.0e-7f; } });
    cases.push_back ({ "integer reference",
                       [] {
                           auto target = std::make_shared<int> (0);
                           auto param = std::make_shared<IntRef<int>> (*target, 1.0f, 16.0f);
                           // The parameter writes through a reference to the integer, so the
                           // storage has to hold both. In a pair the second member is destroyed
                           // first, so the parameter goes before its target.
                           return Subject { std::make_shared<std::pair<std::shared_ptr<int>, std::shared_ptr<IntRef<int>>>> (target, param), Connector (*param), [t = target.get()] { return static_cast<float> (*t); } };
                       },
                       exact() });
    // Can be exact because the range has an interval of 1: the plain value is already snapped to
    // the whole percent that the text shows.
    cases.push_back ({ "percent of a stored float",
                       [] {
                           auto value = std::make_shared<float> (0.5f);
                           auto param = std::make_shared<PercentParam> (*value, juce::NormalisableRange<float> { -100.0f, 100.0f, 1.0f, 1.0f }, 0.5f);
                           return Subject { std::make_shared<std::pair<std::shared_ptr<float>, std::shared_ptr<PercentParam>>> (value, param), Connector (*param), [p = param.get()] { return p->getPlainValue(); } };
                       },
                       exact() });
    cases.push_back ({ "atomic bool",
                       [] {
                           auto flag = std::make_shared<Atomic<bool>> (false);
                           return Subject { flag, Connector (*flag), [f = flag.get()] { return f->get() ? 1.0f : 0.0f; } };
                       },
                       exact() });
    Case atomicInt { "atomic integer",
                     [] {
                         auto atomic = std::make_shared<Atomic<int>> (0);
                         return Subject { atomic, Connector (createAtomicParam (*atomic)), [a = atomic.get()] { return static_cast<float> (a->get()); } };
                     },
                     exact() };
    // This kind ignores normalised writes, so the default setter would leave it at 0 for the whole
    // run. Setting integers instead covers -50 to 950 over 1000 steps, negative texts included.
    atomicInt.set = [] (Connector& c, int step, int) { c.setInt (step - 50); };
    cases.push_back (atomicInt);

    return cases;
}

class TextRoundTrip : public Testing::Test
{
protected:
    /** Saves a host parameter the way parameter lists do and loads it into another one. */
    static juce::String saveAndLoad (juce::AudioProcessorParameter& from, juce::AudioProcessorParameter& into)
    {
        // The key has to be the same for saving and loading. The returned text serves the messages
        // and the silence check; an empty string means nothing was stored under the key.
        Json::Saver saver ({}, "");
        saver.value ("Value", from);
        nlohmann::json document;
        saver.write (document);

        Json::Loader loader ({}, document);
        loader.value ("Value", into);
        return document.value ("Value", std::string());
    }
};

TEST_F (TextRoundTrip, EveryParameterClassReadsItsOwnTextBackAsTheSameValue)
{
    constexpr int steps = 1000;

    for (const auto& testCase : makeCases())
    {
        auto source = testCase.make();
        int failures = 0;

        // Stops a broken case after about five failures, so that it doesn't report a thousand. The
        // count starts again for the next case.
        for (int step = 0; step <= steps && failures < 5; ++step)
        {
            testCase.set (source.connector, step, steps);
            const auto original = source.measure();
            const auto text = source.connector.getText();

            auto typed = testCase.make(); // a fresh parameter, so nothing is left over from `source`
            typed.connector.setText (text);
            const auto readBack = typed.measure();

            // Written as a negated "within" so that a NaN counts as a failure: comparisons with
            // NaN are false, and a plain "greater than" would let it pass.
            if (! (std::abs (readBack - original) <= testCase.precision (original)))
            {
                ++failures;
                ADD_FAILURE() << testCase.name << ": " << original << " shows as \"" << text << "\", which reads back as " << readBack;
            }

            // The saved text can carry more decimals than the displayed one, so it is checked
            // apart from the typed text, against the same tolerance.
            if (source.host != nullptr)
            {
                auto loaded = testCase.make();
                const auto saved = saveAndLoad (*source.host, *loaded.host);
                const auto loadedValue = loaded.measure();

                if (! (std::abs (loadedValue - original) <= testCase.precision (original)))
                {
                    ++failures;
                    ADD_FAILURE() << testCase.name << ": " << original << " is saved as \"" << saved << "\", which loads as " << loadedValue;
                }
            }
        }
    }
}

TEST_F (TextRoundTrip, SavedHostParametersLoadBackAsExactlyTheSameValue)
{
    constexpr int steps = 1000;

    for (const auto& testCase : makeCases())
    {
        auto source = testCase.make();

        if (source.host == nullptr)
            continue;

        int failures = 0;

        for (int step = 0; step <= steps && failures < 5; ++step)
        {
            testCase.set (source.connector, step, steps);
            const auto value = source.host->getValue();

            // Loading sets a normalised value, which a parameter keeps only when its own range
            // maps it back to itself; no text can restore a value that is not such a value.
            auto* inner = source.host;

            // A forwarder's values end up in the inner parameter, so it is the inner range that
            // decides whether a value can be kept.
            if (auto* forwarder = dynamic_cast<ForwardingParameter*> (inner))
                inner = &forwarder->getInner();

            // Skips a step whose value changes when taken to plain units and back. With whole
            // numbers from -12 to 12, for example, a normalised value between two of them could
            // not be restored.
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (inner))
                if (ranged->convertTo0to1 (ranged->convertFrom0to1 (value)) != value)
                    continue;

            auto loaded = testCase.make();
            const auto saved = saveAndLoad (*source.host, *loaded.host);

            // A gain below -100 dB is silence in decibels.
            const auto expected = saved.endsWith (" dB") && source.measure() <= -100.0f ? 0.0f : value;

            // Compares without any tolerance, unlike the test above: the saved text must carry
            // enough digits to rebuild the very same float.
            if (loaded.host->getValue() != expected)
            {
                ++failures;
                ADD_FAILURE() << testCase.name << ": " << value << " is saved as \"" << saved << "\", which loads as " << loaded.host->getValue();
            }
        }
    }
}

// The fingerprint that tells whether the state changed takes a host parameter's number rather than
// its saved text: every two values saved as different texts still give different prints, and the
// same value gives the same print walk after walk.
TEST_F (TextRoundTrip, FingerprintsOfHostParametersDifferWheneverTheirSavedTextsDo)
{
    constexpr int steps = 300;

    // Restarts before adding the value, so one Fingerprint object can serve all steps and each
    // print depends on this parameter alone.
    const auto printOf = [] (Serializing::Fingerprint& print, juce::AudioProcessorParameter& parameter) {
        print.restart();
        print.value ("Value", parameter);
        return print.get();
    };

    const auto savedTextOf = [] (juce::AudioProcessorParameter& parameter) {
        Json::Saver saver ({}, "");
        saver.value ("Value", parameter);
        nlohmann::json document;
        saver.write (document);
        return document.value ("Value", std::string());
    };

    for (const auto& testCase : makeCases())
    {
        auto source = testCase.make();

        if (source.host == nullptr)
            continue;

        // Prints are compared within one case; both the object and the map start afresh for the
        // next.
        Serializing::Fingerprint print ({});
        std::map<uint64_t, std::string> textOfPrint;

        for (int step = 0; step <= steps; ++step)
        {
            testCase.set (source.connector, step, steps);
            const auto text = savedTextOf (*source.host);
            const auto first = printOf (print, *source.host);
            // Printing the unchanged parameter again catches a print that depends on earlier
            // walks.
            ASSERT_EQ (printOf (print, *source.host), first) << testCase.name << ": \"" << text << "\"";

            // emplace leaves an existing entry alone, so for a print seen before, known holds the
            // earlier text and must match the new one. The reverse is allowed: two values with
            // different prints may share a text.
            const auto [known, added] = textOfPrint.emplace (first, text);
            ASSERT_EQ (known->second, text) << testCase.name << ": two saved texts with one print";
        }

        // Guards the loop itself: if the setter never moved the parameter, the checks above would
        // pass with nothing to tell apart.
        EXPECT_GT (textOfPrint.size(), 1u) << testCase.name;
    }

    // No note and the bottom note: one value for the host, two saved texts.
    ParamHolder<NoteParameter> note { "Note", "Note" };
    Serializing::Fingerprint print ({});
    *note.get() = 0;
    const auto bottom = printOf (print, *note.get());
    *note.get() = -1;
    // Makes sure the texts really differ first; otherwise the next line would demand different
    // prints for no reason.
    ASSERT_NE (savedTextOf (*note.get()), "C-1");
    EXPECT_NE (printOf (print, *note.get()), bottom);
}
} // namespace
