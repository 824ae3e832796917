#pragma once

// The user guide over the application's function menu: a data module over the application's own
// function catalogue (the menu items and functions of the common model kept in the folder
// "Config" beside the dictionary folder) that walks the menu and writes one topic per function
// form, its field topics and detail forms, the dictionary's table topics and the menu page into a
// help project. The topics themselves are built by the help generator's user-guide section.

#include "Component.h"
#include "VtClasses.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace corvix {

class TDictTable;
class TObject;
class TObjectList;
class TPermaConnector;
class TPermaSelector;
class TPermaXMLConnector;
class TQxMenuItem;
class TVtXMLFilesAccessor;
struct THelpPrjOptions;

class TdmPermaHelpFunzioni : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    // Builds XMLfa, XMLConn and ioslMenu under their names. The last module made is
    // dmPermaHelpFunzioni until it is freed.
    Q_INVOKABLE explicit TdmPermaHelpFunzioni(corvix::TComponent* owner = nullptr);
    ~TdmPermaHelpFunzioni() override;

    TVtXMLFilesAccessor* XMLfa() const { return XMLfa_; }
    TPermaXMLConnector* XMLConn() const { return XMLConn_; }
    // "SELECT * FROM TQxMenuItem", sorted by RootIndex (ioslMenuCompare).
    TPermaSelector* ioslMenu() const { return ioslMenu_; }

    // The catalogue of the dictionary folder dictionaryDir: its root is dictionaryDir + "../Config/".
    static QString MenuRepositoryFolder(const QString& dictionaryDir);
    // Points XMLfa at the catalogue of dictionaryDir, connects XMLConn and opens ioslMenu; a
    // missing "Config" folder raises EFOpenError naming it. A failure leaves everything closed.
    void OpenMenuRepository(const QString& dictionaryDir);
    // Closes ioslMenu and disconnects XMLConn; nothing happens when they are closed already.
    void CloseMenuRepository();
    // An item with a smaller RootIndex comes first; equal RootIndex values keep the catalogue's
    // order.
    static void ioslMenuCompare(TObject* object1, TObject* object2, int& compare);

    // Writes the user guide into helpPrjOptions: the contents, one topic per function form of the
    // menu under the roots (RootIndex not 0) with its field topics and detail forms, the topic of
    // every dictionary table with a help number that the walk did not write (but "VTPO"), and the
    // menu page numbered id. dictCacheList and connector are the main data module's cache and
    // dictionary connector, helpName the dictionary's name, dictionaryDir its folder.
    // An answer false of progressEvent ends the walk of the menu level in progress, the outer
    // levels going on to their next progress call; the table topics and the menu page are still
    // added, and the answer is then false. False also when renumbering the tables was stopped
    // (then nothing is added). The catalogue is closed on every way out.
    bool CreaHelpMenu(TObjectList* dictCacheList, TPermaConnector* connector, const TVtProgressEvent& progressEvent,
                      THelpPrjOptions& helpPrjOptions, const QString& helpName, int id, const QString& dictionaryDir);

private:
    // The state of one CreaHelpMenu run.
    struct TMenuRun {
        TObjectList* DictCacheList = nullptr;
        TPermaConnector* Connector = nullptr;
        const TVtProgressEvent* ProgressEvent = nullptr;
        THelpPrjOptions* Project = nullptr;
        // The menu page's rows.
        QStringList MenuRows;
        // The topic numbers written in this run.
        QSet<int> Written;
        // A progress call answered false.
        bool Interrupted = false;
        // The tables of DictCacheList by case-folded class name, made on first use.
        QHash<QString, TDictTable*> Tables;
        bool TablesIndexed = false;
    };
    // FindOrRetrieveDictTable through the run's index of the cache list: the table of that class
    // name (prefixed or not), one count for the caller, its spelling given to className.
    static TDictTable* FindTable(TMenuRun& run, QString& className);
    // The topics of item's sub-items at that depth (0 under a root), their menu page rows and
    // contents entries; path is the subtitle's menu path.
    void AddMenuItemTopics(TMenuRun& run, TQxMenuItem* item, const QString& path, int level);

    TVtXMLFilesAccessor* XMLfa_ = nullptr;
    TPermaXMLConnector* XMLConn_ = nullptr;
    TPermaSelector* ioslMenu_ = nullptr;
};

// The help data module of the running program; null when there is none.
extern TdmPermaHelpFunzioni* dmPermaHelpFunzioni;

}  // namespace corvix
