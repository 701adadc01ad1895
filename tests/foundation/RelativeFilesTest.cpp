/*
 * Checks how a file saved as a category and a relative path is found again through Manager, a
 * registry of category folders kept in an XML file. A Manager answers from what that file holds
 * and writes its registrations back when it is destroyed, so the tests end a manager's block
 * before they look at the file. The fixture lays out a Samples folder with one sound inside and
 * another file beside it, which the paths leading out of the folder aim at.
 */
#include "support/TestSupport.h"

#include "foundation/Files.h"
#include "foundation/RelativeFiles.h"
#include "foundation/Singleton.h"
#include "foundation/TreeReflector.h"

using namespace Kelvra;
using RelativeFiles::Manager;
using RelativeFiles::Object;

namespace
{
class RelativeDirectories : public Testing::Test
{
protected:
    RelativeDirectories()
    {
        samples.getChildFile ("Kicks").createDirectory();
        samples.getChildFile ("Kicks/Deep.wav").replaceWithText ("RIFF");
        getHome().getChildFile ("Secret.wav").replaceWithText ("RIFF");
    }

    juce::File registryFile() const { return getHome().getChildFile ("data/Directories.xml"); }

    // Initialised before the constructor body runs, which already creates files in it.
    const juce::File samples = getHome().getChildFile ("Samples");
};
} // namespace

TEST_F (RelativeDirectories, AnEmptyRegistryFindsNoCategory)
{
    const auto resolved = Object { "Kicks/Deep.wav", "Samples" }.getFile();
    EXPECT_EQ (resolved.error, "Category not found");
    EXPECT_EQ (resolved.file, juce::File());
}

TEST_F (RelativeDirectories, ResolvesPathsInsideTheirFolderAndReportsWhatIsMissing)
{
    Manager manager (registryFile());
    ASSERT_TRUE (manager.setDirectory ("Samples", samples));
    // A folder need not exist to be registered; resolve reports it later.
    ASSERT_TRUE (manager.setDirectory ("Gone", getHome().getChildFile ("Deleted")));

    struct Case
    {
        Object object;
        juce::String error;
        juce::File file;
    };

    // The file comes back beside the error wherever the path stays inside the folder, so a missing
    // file still shows where it was expected. A path that leads out gives the same "File not
    // found" but an empty file. The dots are worked out before that decision, which lets
    // "Kicks/../Kicks/Deep.wav" through. Categories match by case.
    for (const auto& [object, error, file] : std::vector<Case> {
             { { "Kicks/Deep.wav", "Samples" }, "", samples.getChildFile ("Kicks/Deep.wav") },
             { { "Kicks/../Kicks/Deep.wav", "Samples" }, "", samples.getChildFile ("Kicks/Deep.wav") },
             { { "Kicks/Missing.wav", "Samples" }, "File not found", samples.getChildFile ("Kicks/Missing.wav") },
             { { "Kicks", "Samples" }, "Not a file", samples.getChildFile ("Kicks") },
             { { "Kicks/Deep.wav", "Gone" }, "Dir not found", getHome().getChildFile ("Deleted") },
             { { "Kicks/Deep.wav", "samples" }, "Category not found", juce::File() },
             // A saved state cannot reach outside the folder it names.
             { { "../Secret.wav", "Samples" }, "File not found", juce::File() },
             { { "Kicks/../../Secret.wav", "Samples" }, "File not found", juce::File() },
             { { getHome().getChildFile ("Secret.wav").getFullPathName(), "Samples" }, "File not found", juce::File() } })
    {
        SCOPED_TRACE (object.path + " in " + object.category);
        const auto resolved = manager.resolve (object);
        EXPECT_EQ (resolved.error, error);
        EXPECT_EQ (resolved.file, file);
    }

    EXPECT_FALSE (manager.setDirectory ("Not a name", samples)) << "categories become XML element names";
    EXPECT_FALSE (manager.setDirectory ("", samples));
}

TEST_F (RelativeDirectories, ShutdownWritesTheRegistryAsATreeOfCategories)
{
    {
        // The end of this block destroys the manager, which writes the file read below.
        Manager manager (registryFile());
        manager.setDirectory ("Samples", samples);
        manager.setDirectory ("Loops", getHome().getChildFile ("Loops"));
    }

    const auto text = registryFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;

    const auto xml = juce::parseXML (registryFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Tree"));
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Loops"); // in key order
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "Samples");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("path"), samples.getFullPathName());
    EXPECT_EQ (xml->getChildElement (1)->getNumAttributes(), 1);
}

TEST_F (RelativeDirectories, WhatTheFileHeldSurvivesARun)
{
    {
        Manager first (registryFile());
        first.setDirectory ("Samples", samples);
    }

    {
        // A later run registers nothing: it still resolves through the file, and keeps it.
        Manager second (registryFile());
        EXPECT_EQ (second.resolve ({ "Kicks/Deep.wav", "Samples" }).error, "");
    }
    // This manager reads the file after the second one has ended, which shows that a run without
    // registrations did not empty it.
    EXPECT_EQ (Manager (registryFile()).getDirectory ("Samples"), samples);

    // A file this run cannot read is left alone when nothing was registered.
    registryFile().replaceWithText ("<Tree><Samples path=");
    {
        Manager unreadable (registryFile());
        // Broken XML reads as a registry without categories.
        EXPECT_EQ (unreadable.getDirectory ("Samples"), juce::File());
    }
    EXPECT_EQ (registryFile().loadFileAsString(), "<Tree><Samples path=");
}

TEST_F (RelativeDirectories, TheSingletonKeepsItsFileInTheDataFolder)
{
    // The result is dropped: the call is there to bring the shared manager into use.
    Object { "Kicks/Deep.wav", "Samples" }.getFile();
    const auto file = Files::getDataFolder().getChildFile ("Directories.xml");
    EXPECT_EQ (Singleton::get<Manager>().file, file);

    // Shutdown destroys the shared manager and so writes its file, here a Tree without children
    // because no category was set.
    Singleton::ShutdownDeleter::shutdownNow();
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Tree"));
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (RelativeDirectories, ObjectsReflectTheirCategoryThenTheirPath)
{
    Object object { "Kicks/Deep.wav", "Samples" };
    Serializing::TreeSaver saver ({}, "Layer");
    saver.addChild ("File", object);
    const auto file = saver.getTree().getChildWithName ("File");
    // The count is asserted first, since the lines below index the properties.
    ASSERT_EQ (file.getNumProperties(), 2);
    EXPECT_EQ (file.getPropertyName (0).toString(), "category");
    EXPECT_EQ (file.getPropertyName (1).toString(), "path");

    Object loaded;
    Serializing::TreeLoader loader ({}, saver.getTree());
    loader.addChild ("File", loaded);
    EXPECT_EQ (loaded.path, object.path);
    EXPECT_EQ (loaded.category, object.category);
}
