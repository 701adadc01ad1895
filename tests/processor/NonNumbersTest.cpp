#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"
#include "processor/Processor.h"

#include <cmath>
#include <functional>

using namespace Kelvra;
using namespace Kelvra::Audio::Plugins::Taktiva;

// One value that is no number must not cost the session: a parameter keeps the value it has, and
// nothing saved ever holds a non-number.
namespace
{
class NonNumbers : public Testing::Test
{
protected:
    static std::vector<float> valuesOf (juce::AudioProcessor& p)
    {
        std::vector<float> values;

        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    /** Calls `visit` with every text leaf of a document, whatever its depth. */
    static void forEachText (nlohmann::json& node, const std::function<void (nlohmann::json&)>& visit)
    {
        if (node.is_string())
            visit (node);
        else if (node.is_structured())
            for (auto& child : node)
                forEachText (child, visit);
    }

    Processor processor;
};

TEST_F (NonNumbers, AHostSettingNoNumberLeavesEveryParameterAndTheSavedStateIntact)
{
    ASSERT_EQ (processor.getParameters().size(), 493);
    const auto before = valuesOf (processor);

    for (auto* parameter : processor.getParameters())
        for (const auto x : { std::nanf (""), INFINITY, -INFINITY })
            parameter->setValue (x);

    EXPECT_EQ (valuesOf (processor), before);

    // No member of the saved blob is anything but a number, and it loads into another instance.
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto document = Json::parse (static_cast<const char*> (blob.getData()) + 8);
    ASSERT_TRUE (document.contains ("FlatParams"));

    for (const auto& [id, value] : document["FlatParams"].items())
        EXPECT_TRUE (value.is_number()) << id;

    Processor other;
    other.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (valuesOf (other), before);
}

// "NaN" or "inf" where a preset holds a parameter's text: the parameter stays a number.
TEST_F (NonNumbers, ParameterTextsThatReadAsNoNumberLoadAsNumbers)
{
    auto& kit = processor.state.kit;
    nlohmann::json document;
    kit.saveToJson (document, {});

    int replaced = 0;
    const char* noNumbers[] = { "NaN", "nan dB", "inf", "-inf kHz", "Infinity%" };
    forEachText (document["Pads"], [&] (nlohmann::json& text) { text = noNumbers[replaced++ % 5]; });
    forEachText (document["Params"], [&] (nlohmann::json& text) { text = noNumbers[replaced++ % 5]; });
    ASSERT_GT (replaced, 400);

    kit.loadFromJson (document, {});

    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (100);

    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;

    for (int note = 36; note < 52; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

    for (int block = 0; block < 40; ++block)
    {
        processor.processBlock (audio, midi);
        midi.clear();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (c, i))) << "block " << block;
    }
}
} // namespace
