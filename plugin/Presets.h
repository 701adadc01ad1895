#pragma once

#include "foundation/Binaries.h"
#include "foundation/Broadcaster.h"
#include "foundation/Files.h"
#include "foundation/Reflector.h"
#include "foundation/Version.h"
#include "plugin/Parameter.h"

#include <juce_core/juce_core.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <vector>

namespace Kelvra::Presets
{
class Base;

/** The presets of one kind in stepping order: every valid file of the factory source, then every
    valid file of the user folder, each in tree order. Message thread. */
struct PresetList
{
    struct Entry
    {
        juce::File file;
        juce::String id; // the file's "id", empty when it has none
    };

    explicit PresetList (Base& ownerToUse) : owner (ownerToUse) {}

    /** Reads every preset file of the kind's folders again (each file is parsed and validated). */
    void rebuild();

    Base& owner;
    std::vector<Entry> entries;
};

/** A persistent object that can be saved as a preset file: a header (format version, dirty flag,
    product, name, save time) and the kind's own content, all through one reflect operation. The
    same reflect serves preset files, the plug-in state blob and undo snapshots.

    Each kind has a user folder, a factory folder filled from an embedded ZIP archive the first time
    the kind is used in a process, and a developer folder that, when it exists, takes the factory
    folder's place. Everything here runs on the message thread. */
class Base
{
public:
    Base();
    virtual ~Base();

    /** The kind's format version: the oldest document version it still loads (0.0.0: any). */
    virtual Version getVersion() const;
    /** Where the user saves presets of this kind: the documents folder's "Presets". */
    virtual juce::File getUserFolder() const;
    /** The extension of preset files, without the dot: "json". */
    virtual juce::String getFileExtension() const;
    /** Written as "product" and required by validate: "Taktiva". */
    virtual juce::String getTypeName() const;
    /** The file initialise loads; none in the base. */
    virtual juce::File getInitialPresetFile() const;
    /** The embedded factory archive: "FactoryPresets.zip" in "BinaryData". */
    virtual Binaries::ResourceRef getFactoryArchiveName() const;
    /** True when the document is this kind's and not older than getVersion (see getValidationError). */
    virtual bool validate (const nlohmann::json& document) const;
    /** Prepares the kind (first-use snapshot, factory archive) and loads getInitialPresetFile. */
    virtual void initialise();
    /** The developer folder's "Presets"; when it exists, its child named getTypeName replaces the
        factory folder. */
    virtual juce::File getDevFolder() const;
    /** The data folder's "Presets". */
    virtual juce::File getFactoryFolder() const;
    /** Plug-in state members read and written right after the header; nothing in the base. */
    virtual void reflectState (Reflector& r);
    /** The kind's own content; nothing in the base. */
    virtual void reflectContent (Reflector& r);
    /** The bytes of the factory archive: the embedded file getFactoryArchiveName names (empty when
        there is none). They must stay valid while the archive is unpacked. */
    virtual Binaries::Resource getFactoryArchive() const;
    /** The moment a save records as "id": now. (The tool that builds the factory archives gives
        fixed moments, so that the archives come out the same from the same definitions.) */
    virtual juce::Time getSaveTime() const;

    /** Header, then reflectState and reflectContent. Loading notifies beforeLoad first and
        afterLoad last, also when the document's version is too old, which loads nothing else. */
    void reflect (Reflector& r);

    /** Why validate refuses a document: "Invalid Version" (older than getVersion), "Invalid
        Product" (another "product") or "Invalid Document" (not an object, or "version" or
        "product" missing or not text); empty when it is accepted. */
    juce::String getValidationError (const nlohmann::json& document) const;

    /** Loads a preset file of this kind and takes the file's name as `name`. Answers the document
        read, or null when nothing was loaded (no such file, another extension, unreadable, not
        JSON, refused by validate). */
    nlohmann::json load (const juce::File& file);

    /** Applies a document through reflect; a null document, an empty object or an empty array
        does nothing (no notifications). The document is read where it is, not copied. */
    void loadFromJson (const nlohmann::json& document, Reflector::Context context);

    /** True when reflect would load the document: its "version" (0.0.0 when missing or not text)
        is not older than getVersion. */
    bool acceptsVersionOf (const nlohmann::json& document) const;

    /** The document of the current content. */
    void saveToJson (nlohmann::json& out, Reflector::Context context);

    /** Writes a preset file (the extension becomes getFileExtension) holding the current content,
        the file's name as "name", the save time as "id" and "dirty" false. On success the object
        takes that name and id, is no longer dirty and its preset list is rebuilt soon after; on
        failure nothing changes, the previous file is left whole and the answer says why (a
        read-only folder, a full disk, a folder in the way...), for the interface to show. */
    juce::Result save (const juce::File& file);

    /** The developer folder's child for this kind when the developer folder exists, otherwise the
        factory folder. */
    juce::File getFactorySource() const;

    /** The preset tree of the factory source. */
    Files::Tree getFactoryTree() const;

    /** The kind's preset list, built on first use. */
    PresetList& getPresetList();

    /** The kind's first-use document: on the first call for this kind's factory source in the
        process, the object's content at that moment (and the factory archive is unpacked). */
    nlohmann::json& getInitializer();

    /** Unpacks the factory archive into the factory source, replacing it as a whole: the archive
        goes to a hidden folder beside it that is then moved into place, so the factory folder is
        always either the previous one or a complete new one. "__MACOSX" metadata is dropped.
        Unpacks run one at a time across processes, and each first removes the hidden folders an
        interrupted unpack left beside the factory folder. Does nothing when the developer folder
        exists, when there is no archive or when it cannot be unpacked completely; an archive
        refused (not an archive, an entry name that is not valid UTF-8 or leads outside the folder,
        an entry that fails or unpacks incomplete) is named in the log with the reason. */
    void extractFactoryArchive();

    bool dirty = false;
    juce::String name { "Init" };
    juce::String id;
    Version version;
    Events::Broadcaster beforeLoad;
    Events::Broadcaster afterLoad;
    /** Notified after an edit of the object was recorded as an undo step. */
    Events::Broadcaster edited;
    std::unique_ptr<PresetList> presetList;

private:
    void postPresetListRebuild();
    /** Unpacks a complete copy of the factory archive into a hidden folder beside `target` and
        names it in `unpacked`; fails with the reason when the archive is refused (nothing then
        stays beside `target`), and leaves `unpacked` as it is when there is no archive. */
    juce::Result unpackFactoryArchiveBeside (const juce::File& target, juce::File& unpacked) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Base)
    JUCE_DECLARE_NON_COPYABLE (Base)
};

/** The preset tree of `folder`: files with the kind's extension (compared exactly) and every
    sub-folder, sorted by path without regard to case. */
Files::Tree getListTree (const Base& preset, const juce::File& folder);

/** The current preset of a kind as a parameter: its value is the position in the kind's preset
    list, setting it loads the preset at that position, and step moves through the list with
    wrap-around. Message thread. */
class Param : public Parameters::Parameter
{
public:
    explicit Param (Base& presetToStep) : preset (&presetToStep) {}

    /** The position of the current preset: -1 when it is not in the list, 0 with one entry,
        otherwise index / (count - 1). */
    float getValue() const override;
    /** Loads the entry at (count - 1) * x, truncated. */
    void setValueNotifying (float x) override;
    /** The preset's name, followed by "*" when it is dirty. */
    juce::String getText() const override;
    juce::String getName() const override { return {}; }
    juce::String getTextForValue (float) const override { return {}; }
    int getNumSteps() const override { return continuous; }
    float getDefaultValue() const override { return 0.0f; }
    bool isUndoable() const override { return true; }
    bool isInGesture() const override { return false; }
    void beginGesture() override {}
    void endGesture() override {}

    /** Loads the preset `delta` places away from the current one, wrapping around; from no
        current preset, +1 loads the first and -1 the last. */
    void step (int delta);

    /** The position of the entry with the preset's id and name, or -1. */
    int getCurrentIndex() const;

    Base* preset;

private:
    void loadEntry (int index);
};

namespace Detail
{
    /** A member of an object document as text; false when it is missing or not text. */
    bool readText (const nlohmann::json& document, const char* key, juce::String& out);

    /** The file's extension without its dot. */
    juce::String extensionOf (const juce::File& file);
} // namespace Detail

namespace Initializer
{
    /** A kind's first-use document. */
    struct SingleInitializer
    {
        nlohmann::json document;
    };

    /** The process's first-use documents by the full path of each kind's factory source. */
    struct Store
    {
        std::map<juce::String, SingleInitializer> initializers;
    };
} // namespace Initializer
} // namespace Kelvra::Presets
