#pragma once

// A dictionary folder opened as the program opens one at start: its settings file read, the XML
// repository connected (its members' files in their modules' folders), the fixed lookups stored
// and every dictionary object loaded and held.

#include "Lists.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace corvix {

class TComponent;
class TPermaXMLConnector;
class TVtXMLFilesAccessor;

// The opening's steps once the repository is connected: the module index forgotten (another
// program may have changed the module files), the members' files no module lists adopted by the
// module of their folder (AdoptUnlistedMembers), every object loaded into objects (one count
// each), the lookups written and checked; a lookup whose Id is no code raises EPermaError naming
// its file and the cause. Answers a note for each file adopted.
QStringList LoadDictionaryRepository(TPermaXMLConnector* connector, TObjectList* objects);
// Each loaded module whose repository path is neither registered nor used, named with its path.
QStringList DictionaryModuleProblems(const TObjectList* objects);

class TDictionaryFolder {
public:
    TDictionaryFolder();
    // The accessor and the connector made as the owner's components, which it frees (a data
    // module that names them as its own).
    explicit TDictionaryFolder(TComponent* owner);
    ~TDictionaryFolder();
    TDictionaryFolder(const TDictionaryFolder&) = delete;
    TDictionaryFolder& operator=(const TDictionaryFolder&) = delete;

    // Closes what was open; reads the folder's settings file ("Corvix.ini", else "Quimbrel.ini"),
    // connects the repository, stores the lookups and loads every object. Any failure closes the
    // repository again and raises EPermaAccessError "Error opening dictionary from folder %s: %s"
    // with the folder and the cause (for a missing settings file "Corvix.ini").
    void Open(const QString& folder);
    // The same without the settings file: the repository of a folder (ending in a separator)
    // whose settings are read already, connected and loaded; any failure closes it again and
    // raises the same error.
    void OpenRepository(const QString& root);
    // Releases the loaded objects and disconnects.
    void Close();
    bool IsOpen() const { return open_; }

    TPermaXMLConnector* Connector() const { return connector_; }
    TVtXMLFilesAccessor* Accessor() const { return accessor_; }
    // Every module, field type, field kind, trigger type, table, stored procedure, view and
    // script, one count each.
    TObjectList* Objects() const { return objects_.get(); }
    // The number of loaded objects of each loaded class, in loading order.
    QList<QPair<QString, int>> CountsByClass() const;
    // What the opening found but worked around: each member's file adopted by its module, and
    // each module whose repository path is neither registered nor used, named with its path.
    const QStringList& Warnings() const { return warnings_; }

private:
    // Owned by the folder, unless an owner was given.
    TVtXMLFilesAccessor* accessor_;
    TPermaXMLConnector* connector_;
    bool ownsParts_;
    std::unique_ptr<TObjectList> objects_;
    QStringList warnings_;
    bool open_ = false;
};

}  // namespace corvix
