/*
 * Calls the file drag callbacks of a component by hand and checks which handlers run, in what
 * order, and what the target knows about the files at that moment. An enter stores the file list,
 * moves update only the position, and a drop or an exit ends the drag. Further tests read the veil
 * from a rendered pixel and check which paths may be dragged out, with the platform's drag
 * replaced by a recording function.
 */
#include "support/TestSupport.h"

#include "gui/kit/FileDrag.h"

#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
// Paints the veil after the children, so that it would cover them as well.
struct DropTarget : juce::Component, FileDragger
{
    void paintOverChildren (juce::Graphics& g) override { FileDragHelpers::paintDragVeil (g, *this); }
};

// Each log entry carries the number of files the target holds while the handler runs, so it also
// shows when the list is filled and when it is emptied.
class FileDragAndDrop : public Testing::Test
{
protected:
    FileDragAndDrop()
    {
        target.setSize (40, 40);
        target.onEnter = [this] { log.push_back ("enter " + juce::String (target.files.size())); };
        target.onMove = [this] { log.push_back ("move " + juce::String (target.files.size())); };
        target.onExit = [this] { log.push_back ("exit " + juce::String (target.files.size())); };
        target.onDrop = [this] {
            log.push_back ("drop " + juce::String (target.files.size()));
            // Copied here because the target clears its list once the drop is over.
            dropped = target.files;
        };
    }

    // Creates real files with one byte of content and returns their full paths in the order of the
    // names.
    juce::StringArray writeFiles (const juce::StringArray& names)
    {
        juce::StringArray paths;

        for (const auto& name : names)
        {
            auto file = getHome().getChildFile (name);
            file.replaceWithText ("x");
            paths.add (file.getFullPathName());
        }

        return paths;
    }

    DropTarget target;
    std::vector<juce::String> log;
    juce::StringArray dropped;
};

TEST_F (FileDragAndDrop, DropOfThreeFilesCallsDropOnceWithAllThenExitsOnce)
{
    // Deliberately not in alphabetical order, so that a sorted list would fail the comparison
    // below.
    const auto files = writeFiles ({ "b.wav", "a.wav", "c.flac" });

    ASSERT_TRUE (target.isInterestedInFileDrag (files));
    target.fileDragEnter (files, 1, 2);
    EXPECT_TRUE (target.isDragging);
    target.fileDragMove (files, 3, 4);
    target.filesDropped (files, 5, 6);

    // The drop itself triggers the exit; no fileDragExit is sent. "exit 3" shows that the list is
    // cleared only after the exit handler has run.
    EXPECT_EQ (log, (std::vector<juce::String> { "enter 3", "move 3", "drop 3", "exit 3" }));
    EXPECT_EQ (dropped, files) << "in the platform's order";
    EXPECT_TRUE (target.files.isEmpty());
    EXPECT_FALSE (target.isDragging);
    EXPECT_EQ (target.dragPosition, juce::Point<int> (5, 6));
}

TEST_F (FileDragAndDrop, MoveUpdatesThePositionButNotTheFiles)
{
    const auto files = writeFiles ({ "one.wav", "two.wav" });
    target.fileDragEnter (juce::StringArray (files[0]), 0, 0);
    // The move passes two files, but the one stored at the enter stays: the log says "move 1", and
    // later "exit 1".
    target.fileDragMove (files, 7, 8);

    EXPECT_EQ (target.dragPosition, juce::Point<int> (7, 8));
    EXPECT_EQ (target.files, juce::StringArray (files[0]));

    target.fileDragExit (files);
    EXPECT_EQ (log, (std::vector<juce::String> { "enter 1", "move 1", "exit 1" }));
}

TEST_F (FileDragAndDrop, TargetThatRefusesFilesIsNotInterested)
{
    target.acceptsFiles = false;
    EXPECT_FALSE (target.isInterestedInFileDrag (writeFiles ({ "a.wav" })));
}

TEST_F (FileDragAndDrop, WhiteVeilCoversTheTargetOnlyWhileFilesHover)
{
    int drops = 0;
    ASSERT_TRUE (FileDragHelpers::initDefault (target, [&] { ++drops; }));

    // Renders the target afresh at each call and reads its centre. The target paints nothing of
    // its own, so the alpha found is that of the veil: 0 without a drag, 0x80 with one.
    const auto pixel = [this] {
        const auto image = target.createComponentSnapshot (target.getLocalBounds());
        return image.getPixelAt (20, 20);
    };

    EXPECT_EQ (pixel().getAlpha(), 0);

    const auto files = writeFiles ({ "a.wav" });
    target.fileDragEnter (files, 1, 1);
    const auto veiled = pixel();
    EXPECT_EQ (veiled.getAlpha(), 0x80);
    // Not compared with exactly 1, since a half transparent pixel is stored premultiplied and may
    // lose a little in rounding.
    EXPECT_GE (veiled.getBrightness(), 0.98f);

    target.filesDropped (files, 1, 1);
    EXPECT_EQ (drops, 1);
    EXPECT_EQ (pixel().getAlpha(), 0);

    // A component that is no FileDragger cannot be set up, and the helper reports this with false.
    juce::Component notADropTarget;
    EXPECT_FALSE (FileDragHelpers::initDefault (notADropTarget, [] {}));
}

TEST_F (FileDragAndDrop, ConnectedDropRunsTheGivenCallbackAndStillEndsTheDrag)
{
    int drops = 0;
    target.connectFileDrag (target, [&] { ++drops; });
    const auto files = writeFiles ({ "a.wav" });

    target.fileDragEnter (files, 1, 1);
    target.filesDropped (files, 1, 1);

    EXPECT_EQ (drops, 1);
    EXPECT_FALSE (target.isDragging);
}

TEST_F (FileDragAndDrop, DragOutCarriesOnlyAnExistingFile)
{
    struct Source : juce::Component, ExternalFileDragger
    {
    };

    const auto existing = writeFiles ({ "Pattern A.mid" })[0];
    // A folder with a file's name: it exists, so a mere test for existence would let it through.
    getHome().getChildFile ("folder.mid").createDirectory();

    struct Case
    {
        juce::String path;
        bool starts;
    };

    const Case cases[] = {
        { {}, false },
        { getHome().getChildFile ("missing.mid").getFullPathName(), false },
        { getHome().getChildFile ("folder.mid").getFullPathName(), false },
        { "relative.mid", false },
        { existing, true },
    };

    for (const auto& c : cases)
    {
        Source source;
        juce::StringArray started;
        bool movable = false;
        // Stands in for the platform's drag, which would need a real pointer. In the refused cases
        // it must not run, so the two variables keep the empty list and false they were given for
        // this round.
        source.performFileDrag = [&] (const juce::StringArray& files, bool canMove, juce::Component* from) {
            started = files;
            movable = canMove;
            EXPECT_EQ (from, &source);
            return true;
        };

        source.filePath = c.path;
        EXPECT_EQ (source.startFileDrag (source), c.starts) << c.path;
        EXPECT_EQ (started, c.starts ? juce::StringArray (existing) : juce::StringArray()) << c.path;
        EXPECT_EQ (movable, c.starts);
    }
}
} // namespace
