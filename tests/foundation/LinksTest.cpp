/*
 * Checks how addresses get from Kelvra::Links to whatever opens them. The first group swaps the
 * launcher for one that records each URL, so nothing is opened and the addresses can be compared.
 * The second group keeps the default launcher and puts a small shell script named xdg-open on
 * PATH, which leaves files in the test's home folder as evidence that it ran. The launcher, the
 * failure handler and PATH are shared by the whole process, so each test puts back what it
 * changed.
 */
#include "support/TestSupport.h"

#include "foundation/Links.h"

#include <vector>

using namespace Kelvra;

namespace
{
// The fixture has the same name as the namespace under test, so the code here spells out
// Kelvra::Links in full.
class Links : public Testing::Test
{
protected:
    void SetUp() override
    {
        // setLauncher returns the launcher it replaces, which TearDown needs to restore. Passing
        // true to toString keeps the query part of the address in the record.
        previous = Kelvra::Links::setLauncher ([this] (const juce::URL& url) { opened.push_back (url.toString (true)); });
    }

    void TearDown() override { Kelvra::Links::setLauncher (previous); }

    std::vector<juce::String> opened;

private:
    Kelvra::Links::Launcher previous;
};

// Supplies the product's own addresses; the inherited openManual asks getManualLink for the one to
// open.
struct ProductLinks : Kelvra::Links::Manager
{
    juce::String getDownloadLink() override { return "https://downloads.example.com/Taktiva-Setup.exe"; }
    juce::String getManualLink() override { return "https://downloads.example.com/Taktiva-Manual.pdf"; }
};

TEST_F (Links, EachOpenerHandsItsAddressToTheLauncherOnce)
{
    using Kelvra::Links::Place;
    ProductLinks product;

    Kelvra::Links::openWebsite();
    Kelvra::Links::openFacebookPage();
    product.openManual();
    Kelvra::Links::open (Kelvra::Links::getAddress (Place::contactMail));

    ASSERT_EQ (opened.size(), 4u);
    EXPECT_EQ (opened[0], Kelvra::Links::getAddress (Place::website));
    EXPECT_EQ (opened[1], Kelvra::Links::getAddress (Place::facebook));
    EXPECT_EQ (opened[2], "https://downloads.example.com/Taktiva-Manual.pdf");
    EXPECT_EQ (opened[3], Kelvra::Links::getAddress (Place::contactMail));
}

TEST_F (Links, EveryPlaceHasAWebOrMailAddress)
{
    using Kelvra::Links::Place;

    for (auto place : { Place::website, Place::facebook, Place::instagram, Place::linkedIn, Place::youTube,
                        Place::discord, Place::downloadServer })
        EXPECT_TRUE (Kelvra::Links::getAddress (place).startsWith ("https://")) << (int) place;

    const auto mail = Kelvra::Links::getAddress (Place::contactMail);
    EXPECT_TRUE (mail.startsWith ("mailto:"));
    EXPECT_TRUE (mail.contains ("@"));
    // The subject is percent-encoded, with %27 for the apostrophe and %20 for each space.
    EXPECT_TRUE (mail.endsWith ("?subject=I%27m%20using%20Taktiva"));
}
} // namespace

namespace
{
class DesktopOpener : public Testing::Test
{
};

// The default launcher runs the desktop's opener with the address as one argument: a stand-in
// `xdg-open` early on PATH records what it was given, and shell syntax inside the address runs
// nothing.
TEST_F (DesktopOpener, GetsTheAddressAsOneArgumentWithoutAShell)
{
    const auto bin = getHome().getChildFile ("bin");
    const auto record = getHome().getChildFile ("opened.txt");
    const auto marker = getHome().getChildFile ("injected");
    bin.createDirectory();
    const auto opener = bin.getChildFile ("xdg-open");
    // The script writes its argument count and then its first argument, one per line, so an
    // address split into several arguments would show as a count above 1.
    opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record.getFullPathName() + "'\n", false, false, "\n");
    opener.setExecutePermission (true);

    // Copied into a String at once, because the pointer getenv returns may not stay valid after
    // setenv.
    const juce::String previousPath = std::getenv ("PATH");
    ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

    // The address carries both forms of command substitution, and either one would create the
    // marker file if a shell expanded it.
    const juce::String address = "https://example.com/a\"$(touch " + marker.getFullPathName() + ")\"`touch "
                                 + marker.getFullPathName() + "`";
    Kelvra::Links::open (address);

    // The opener runs as a separate process, so its record is polled for. The size is tested
    // because the shell's redirection creates the file empty before printf fills it.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return record.getSize() > 0; }, 5000));
    ::setenv ("PATH", previousPath.toRawUTF8(), 1);

    juce::StringArray lines;
    lines.addLines (record.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    // Only the start is compared, which leaves open how the quotes and spaces further on are
    // escaped.
    EXPECT_TRUE (lines[1].startsWith ("https://example.com/a"));
    EXPECT_FALSE (marker.exists());
}
} // namespace

// An opener that cannot be started, or that ends with an error because no program took the
// address (xdg-open answers 3 or 4), is reported with the address; one that succeeds is not.
TEST_F (DesktopOpener, ReportsAnAddressNothingTook)
{
    const auto bin = getHome().getChildFile ("bin");
    bin.createDirectory();
    const auto opener = bin.getChildFile ("xdg-open");
    const auto ran = getHome().getChildFile ("ran");

    std::vector<juce::String> failed;

    // Puts the handler and PATH back on every way out, including an early return from a failed
    // ASSERT. It is declared after failed, so it is destroyed first and the handler that captures
    // failed is gone before the vector is. The path member is read here, before PATH is cut down
    // to bin alone.
    struct Restore
    {
        Kelvra::Links::FailureHandler handler;
        juce::String path = std::getenv ("PATH");

        ~Restore()
        {
            Kelvra::Links::setFailureHandler (handler);
            ::setenv ("PATH", path.toRawUTF8(), 1);
        }
    } restore { Kelvra::Links::setFailureHandler ([&] (const juce::String& a) { failed.push_back (a); }) };

    ::setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);

    struct Case
    {
        const char* exitCode; // null: no opener on the PATH
        bool reported;
    };

    for (const auto& c : { Case { nullptr, true }, Case { "3", true }, Case { "0", false } })
    {
        failed.clear();
        // Both files are removed so that the case without an opener really has none, and so that a
        // leftover from the previous case cannot pass as proof of a run.
        opener.deleteFile();
        ran.deleteFile();

        if (c.exitCode != nullptr)
        {
            // With only bin on PATH the script can use nothing but shell built-ins, so it creates
            // its file with the colon command and a redirection.
            opener.replaceWithText ("#!/bin/sh\n: > '" + ran.getFullPathName() + "'\nexit " + c.exitCode + "\n", false, false, "\n");
            opener.setExecutePermission (true);
        }

        Kelvra::Links::open ("https://example.com/manual.pdf");

        // Proves the opener ran, so an empty failure list for exit code 0 cannot simply mean that
        // nothing was started.
        if (c.exitCode != nullptr)
            ASSERT_TRUE (Testing::pumpUntil ([&] { return ran.exists(); }));

        // A report ends the wait at once, within 5 seconds at most. That no report comes can only
        // be judged by waiting a while, here 300 ms.
        Testing::pumpUntil ([&] { return ! failed.empty(); }, c.reported ? 5000 : 300);

        ASSERT_EQ (failed.size(), c.reported ? 1u : 0u) << (c.exitCode != nullptr ? c.exitCode : "none");
        if (c.reported)
            EXPECT_EQ (failed[0], "https://example.com/manual.pdf");
    }
}
