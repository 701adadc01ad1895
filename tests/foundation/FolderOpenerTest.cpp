#include "support/TestSupport.h"

#include "foundation/Links.h"

#include <cstdlib>

using namespace Kelvra;

namespace
{
class FolderOpener : public Testing::Test
{
};

// The default opener runs the desktop's opener with the folder's path as one argument: a stand-in
// `xdg-open` early on PATH records what it was given, and shell syntax inside the folder's name
// runs nothing. A folder that does not exist never reaches the opener.
TEST_F (FolderOpener, ShowsAnExistingFolderByItsPathAsOneArgumentAndRefusesAMissingOne)
{
    const auto bin = getHome().getChildFile ("bin");
    const auto record = getHome().getChildFile ("opened.txt");
    const auto marker = getHome().getChildFile ("injected");
    bin.createDirectory();
    const auto opener = bin.getChildFile ("xdg-open");
    opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record.getFullPathName() + "'\n", false, false, "\n");
    opener.setExecutePermission (true);

    const juce::String previousPath = std::getenv ("PATH");
    ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

    const auto missing = getHome().getChildFile ("Missing");
    const auto missingResult = Links::openFolder (missing);

    const auto folder = getHome().getChildFile ("Presets \"$(touch " + marker.getFullPathName() + ")\"");
    ASSERT_TRUE (folder.createDirectory());
    const auto shown = Links::openFolder (folder);

    EXPECT_TRUE (Testing::pumpUntil ([&] { return record.getSize() > 0; }, 5000));
    ::setenv ("PATH", previousPath.toRawUTF8(), 1);

    EXPECT_TRUE (missingResult.failed());
    EXPECT_EQ (missingResult.getErrorMessage(), "The folder \"" + missing.getFullPathName() + "\" does not exist.");
    EXPECT_TRUE (shown.wasOk());

    juce::StringArray lines;
    lines.addLines (record.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], folder.getFullPathName());
    EXPECT_FALSE (marker.exists());
}
} // namespace
