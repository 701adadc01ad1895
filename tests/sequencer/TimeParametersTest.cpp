/*
 * Checks how the tempo, swing and bar parameters convert between normalised 0 to 1 values, text
 * and musical values, and how edits are limited, saved and reported. Values usually go in by one
 * route and are read back by another. TransportControl uses the same reflect call for saving and
 * loading, so the helpers can send it through JSON and back. Bar edits go through BarParams into a
 * MusicalTime, which broadcasts the change before it calls onBarChange.
 */
#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"
#include "foundation/TreeReflector.h"
#include "sequencer/Transport.h"

#include <vector>

using namespace Kelvra;
using namespace Kelvra::Sequencer;

namespace
{
class TimeParameters : public Testing::Test
{
};

// Turns the document into text and parses it again, so tests read what would survive in a stored
// file. reflect has to run before write, since it hands the values to the saver.
nlohmann::json saveTransport (TransportControl& transport)
{
    Json::Saver saver ({}, "");
    transport.reflect (saver);
    nlohmann::json document;
    saver.write (document);
    return Json::parse (Json::toText (document).c_str());
}

void loadTransport (TransportControl& transport, const nlohmann::json& document)
{
    Json::Loader loader ({}, document);
    transport.reflect (loader);
}
} // namespace

TEST_F (TimeParameters, TempoMapsThroughItsSkewAndSnapsTypedTextToTheInterval)
{
    BPMParameter tempo;
    EXPECT_FLOAT_EQ (tempo.getBpm(), 100.0f);
    EXPECT_NEAR (tempo.getValue(), tempo.getDefaultValue(), 1e-6);
    EXPECT_TRUE (tempo.getName().isEmpty());

    const struct
    {
        float bpm;
        // The scale is skewed: 150 BPM sits at the middle of 1 to 999, where a linear scale would
        // have 500. Tempos outside the range stop at its ends.
        float normalised;
    } skewed[] = { { 1.0f, 0.0f }, { 150.0f, 0.5f }, { 999.0f, 1.0f }, { 5000.0f, 1.0f }, { 0.5f, 0.0f } };

    for (const auto& c : skewed)
    {
        tempo.setBpm (c.bpm);
        EXPECT_NEAR (tempo.getValue(), c.normalised, 1e-6) << c.bpm;
    }

    tempo.setValueNotifying (0.5f);
    EXPECT_NEAR (tempo.getBpm(), 150.0f, 1e-3);
    // A normalised value above 1 is limited to 1, which is 999 BPM.
    tempo.setValueNotifying (2.0f);
    EXPECT_FLOAT_EQ (tempo.getBpm(), 999.0f);

    const struct
    {
        const char* text;
        float bpm;
        // The shown text drops the fraction without rounding, so 120.7 reads "120" while the
        // stored tempo keeps it. Typed tempos are rounded to four decimals, and text without a
        // number ends at the lower limit, 1.
        const char* shown;
    } typed[] = {
        { "1200", 999.0f, "999" },
        { "0", 1.0f, "1" },
        { "120.123456", 120.1235f, "120" },
        { "120.7 BPM", 120.7f, "120" },
        { "-40", 1.0f, "1" },
        { "fast", 1.0f, "1" },
    };

    for (const auto& c : typed)
    {
        tempo.setText (c.text);
        EXPECT_FLOAT_EQ (tempo.getBpm(), c.bpm) << c.text;
        EXPECT_EQ (tempo.getText(), c.shown) << c.text;
    }
}

TEST_F (TimeParameters, SavedTempoKeepsItsFractionAndOldWholeNumberTextsStillLoad)
{
    for (const auto bpm : { 133.9f, 120.1235f, 100.0f, 999.0f, 1.0001f })
    {
        TransportControl saved, loaded;
        saved.tempo.setBpm (bpm);
        loadTransport (loaded, saveTransport (saved));
        // Compared exactly: the saved text must hold enough digits to give back the same float.
        EXPECT_EQ (loaded.tempo.getBpm(), bpm) << bpm;
    }

    TransportControl transport;
    transport.tempo.setBpm (133.9f);
    // The float nearest 133.9 is about 133.899994, but the text must be the short form, stored as
    // a string.
    EXPECT_EQ (saveTransport (transport)["BPM"]["value"], "133.9");

    // Has no swing entries, so loading must also cope with a document that holds the tempo alone.
    const auto old = Json::parse (R"({ "BPM": { "value": "133" } })");
    loadTransport (transport, old);
    EXPECT_EQ (transport.tempo.getBpm(), 133.0f);

    // The same through a value tree (undo snapshots).
    transport.tempo.setBpm (87.25f);
    Serializing::TreeSaver saver ({}, "Transport");
    transport.reflect (saver);
    TransportControl fromTree;
    Serializing::TreeLoader loader ({}, saver.getTree());
    fromTree.reflect (loader);
    EXPECT_EQ (fromTree.tempo.getBpm(), 87.25f);
}

TEST_F (TimeParameters, SwingShowsASignedPercentageAndReadsTypedOnesWithinItsRange)
{
    TransportControl transport;
    auto& swing = *transport.swing.ParamHolderBase::get();
    auto& swingRef = *transport.swingRef;

    EXPECT_EQ (transport.swing.getParameterID(), "Swing");
    EXPECT_EQ (transport.swingRef.getParameterID(), "SwingRef");
    EXPECT_EQ (swing.getName (100), "Swing");
    EXPECT_FLOAT_EQ (swing.getDefaultValue(), 0.5f);
    // Index 1 is the "1/4" choice, the default reference.
    EXPECT_EQ (swingRef.getIndex(), 1);
    EXPECT_EQ (swingRef.choices, (juce::StringArray { "1/8", "1/4", "1/2" }));

    // The percentage is (value - 0.5) * 400, so the range is -200% to 200%. Backwards, 150% gives
    // 150 / 400 + 0.5 = 0.875, and 500 is first limited to 200.
    EXPECT_EQ (swing.getText (0.5f, 100), "0%");
    EXPECT_EQ (swing.getText (0.25f, 100), "-100%");
    EXPECT_EQ (swing.getText (1.0f, 100), "200%");
    EXPECT_FLOAT_EQ (swing.getValueForText ("150%"), 0.875f);
    EXPECT_FLOAT_EQ (swing.getValueForText ("500"), 1.0f);
    EXPECT_FLOAT_EQ (swing.getValueForText ("-50 %"), 0.375f);

    swing.setValue (0.625f);
    swingRef = 2;
    auto saved = saveTransport (transport);
    EXPECT_EQ (saved["Swing"]["Value"], "50%");
    // The choice is saved by its text, not its index. Swing entries use the key "Value", while the
    // tempo uses "value".
    EXPECT_EQ (saved["SwingRef"]["Value"], "1/2");

    TransportControl loaded;
    loadTransport (loaded, saved);
    EXPECT_FLOAT_EQ (loaded.swing.ParamHolderBase::get()->getValue(), 0.625f);
    EXPECT_EQ (loaded.swingRef->getIndex(), 2);
}

TEST_F (TimeParameters, SwingAmountAndPeriodComeFromTheSwingParameters)
{
    TransportControl transport;
    auto& swing = *transport.swing.ParamHolderBase::get();

    const struct
    {
        float normalised;
        // Around the middle the amount equals the value, but it flattens towards the ends: 0.9
        // gives 0.85 and 1.0 gives 0.8995. The curve mirrors around 0.5, so 0.1 gives 0.15.
        double amount;
    } amounts[] = { { 0.5f, 0.5 }, { 0.625f, 0.625 }, { 0.0f, 0.1005 }, { 1.0f, 0.8995 }, { 0.9f, 0.85 }, { 0.1f, 0.15 }, { 0.2f, 0.2 } };

    for (const auto& c : amounts)
    {
        swing.setValue (c.normalised);
        EXPECT_NEAR (transport.getSwingAmount(), c.amount, 1e-6) << c.normalised;
    }

    // Periods count in quarter notes, in the order of the choices 1/8, 1/4 and 1/2.
    const double periods[] = { 0.5, 1.0, 2.0 };

    for (int index = 0; index < 3; ++index)
    {
        *transport.swingRef = index;
        EXPECT_EQ (transport.getSwingPeriod(), periods[index]);
    }
}

TEST_F (TimeParameters, BarParametersChangeTheBarAndReportOldAndNewSignature)
{
    Modifiers::MusicalTime time;
    time.bars = { { 4, 4 }, { 4, 4 }, { 4, 4 } };

    struct Report
    {
        int index;
        Modifiers::Bar oldBar, newBar;
        // Value of the shared broadcast counter when the callback ran, which shows the order of
        // the notifications.
        int broadcastsBefore;
    };

    std::vector<Report> reports;
    int broadcasts = 0;
    Events::Listener signature (time.signatureChanged, [&] { ++broadcasts; }, false);
    Events::Listener bars (time.barsChanged, [&] { ++broadcasts; }, false);
    time.onBarChange = [&] (int index, const Modifiers::Bar& oldBar, const Modifiers::Bar& newBar)
    { reports.push_back ({ index, oldBar, newBar, broadcasts }); };

    Modifiers::BarParams params (time, time.bars[2]);
    // A numerator of 4 within 1 to 32 is (4 - 1) / (32 - 1).
    EXPECT_FLOAT_EQ (params.num->getDefaultValue(), 3.0f / 31.0f);
    EXPECT_FLOAT_EQ (params.denum->getDefaultValue(), 0.75f);

    // The bar already has 4 beats, so setting 4 again must report nothing.
    params.num->setInt (4);
    EXPECT_TRUE (reports.empty());

    params.num->setInt (3);
    ASSERT_EQ (reports.size(), 1u);
    // All three bars were equal before the edit, so index 2 shows that the bar is found by its
    // identity and not by its contents.
    EXPECT_EQ (reports[0].index, 2);
    EXPECT_EQ (reports[0].oldBar, (Modifiers::Bar { 4, 4 }));
    EXPECT_EQ (reports[0].newBar, (Modifiers::Bar { 3, 4 }));
    // Both listeners add to one counter; two broadcasts have gone out by the time onBarChange
    // runs.
    EXPECT_EQ (reports[0].broadcastsBefore, 2);

    params.denum->setValueNotifying (0.4f);
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[1].oldBar, (Modifiers::Bar { 3, 4 }));
    EXPECT_EQ (time.bars[2], (Modifiers::Bar { 3, 8 }));

    params.num->setInt (33); // wraps to the other end of 1..32
    EXPECT_EQ (time.bars[2].num, 1);

    // A bar that is not in the list reports index -1.
    Modifiers::Bar loose;
    Modifiers::BarParams looseParams (time, loose);
    looseParams.num->setInt (7);
    EXPECT_EQ (reports.back().index, -1);
}

TEST_F (TimeParameters, DenominatorChoosesAmongFourNoteValuesByTruncatedIndex)
{
    Modifiers::MusicalTime time;
    time.bars = { { 4, 6 } }; // only a hand-edited file holds a 6
    Modifiers::BarParams params (time, time.bars[0]);
    auto& denum = *params.denum;

    // A denominator outside the four choices reads as position 0, the place of 16.
    EXPECT_FLOAT_EQ (denum.getValue(), 0.0f);

    const struct
    {
        float normalised;
        // The index is the value times 3, cut to a whole number, into 16, 8, 4, 2. So 0.7 gives
        // 2.1 and picks 4, 0.999 gives 2.997 and still picks 4, and 2 needs the full 1.0. Values
        // outside 0 to 1 are limited first.
        int denominator;
    } cases[] = { { 0.4f, 8 }, { 0.7f, 4 }, { 0.999f, 4 }, { 1.0f, 2 }, { 0.0f, 16 }, { -3.0f, 16 }, { 7.0f, 2 } };

    for (const auto& c : cases)
    {
        denum.setValueNotifying (c.normalised);
        EXPECT_EQ (time.bars[0].denum, c.denominator) << c.normalised;
        EXPECT_EQ (denum.getText(), juce::String (c.denominator));
    }

    // Exactly the position of index 2. Were the product to fall just below 2, cutting it would
    // pick 8 and read back 1/3.
    denum.setValueNotifying (2.0f / 3.0f);
    EXPECT_FLOAT_EQ (denum.getValue(), 2.0f / 3.0f);
}
