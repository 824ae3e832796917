#pragma once

// The designer's main data module: the open dictionary folder held as datasets of dictionary
// objects (modules, tables with their fields, indexes, relations, triggers and layouts, stored
// procedures, views, scripts and the four lookups), the repository's accessor and connector, the
// cache of loaded objects, the module and table filters and the sort order of the table list,
// the notifications through which the main window follows the datasets, and the result log of
// model-unit generation. Its field labels are translated like a window's texts.

#include "Component.h"
#include "DCorvixUnits.h"
#include "db/DB.h"

#include <QString>

#include <functional>
#include <memory>

namespace corvix {

class TDataSet;
class TDictionaryFolder;
class TDictModule;
class TDictTable;
class TField;
class TFormTranslatorVCL;
class TObjectList;
class TPermaXMLConnector;
class TStringList;
class TVtDataSource;
class TVtPermaExposer;
class TVtPermaSelector;
class TVtXImageList;
class TVtXMLFilesAccessor;

using TDataSetNotification = std::function<void(TDataSet* dataSet)>;
// The module pick list: opens on moduleName and, when a module is chosen, puts its name there
// and answers true.
using TModuleSelector = std::function<bool(QString& moduleName)>;

class TdmCorvix : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    // Builds the components under their names, registers the module with its translator and
    // translates it. The last module made is dmCorvix until it is freed.
    Q_INVOKABLE explicit TdmCorvix(corvix::TComponent* owner = nullptr);
    ~TdmCorvix() override;

    // --- components ----------------------------------------------------------------------------
    TVtXMLFilesAccessor* faDictXML() const { return faDictXML_; }
    TPermaXMLConnector* icDictXML() const { return icDictXML_; }
    TVtPermaSelector* tbModels() const { return tbModels_; }
    TVtPermaSelector* tbTables() const { return tbTables_; }
    TVtPermaSelector* tbStoredProc() const { return tbStoredProc_; }
    TVtPermaSelector* tbViews() const { return tbViews_; }
    TVtPermaSelector* tbScripts() const { return tbScripts_; }
    TVtPermaSelector* tbKind() const { return tbKind_; }
    TVtPermaSelector* tbType() const { return tbType_; }
    TVtPermaSelector* tbTpTrigger() const { return tbTpTrigger_; }
    TVtPermaSelector* tbtpScripts() const { return tbtpScripts_; }
    TVtPermaExposer* tbFields() const { return tbFields_; }
    TVtPermaExposer* tbIndex() const { return tbIndex_; }
    TVtPermaExposer* tbRelations() const { return tbRelations_; }
    TVtPermaExposer* tbTriggers() const { return tbTriggers_; }
    TVtPermaExposer* tbLayouts() const { return tbLayouts_; }
    TVtDataSource* dsModels() const { return dsModels_; }
    TVtDataSource* dsTables() const { return dsTables_; }
    TVtDataSource* dsFields() const { return dsFields_; }
    TVtDataSource* dsIndex() const { return dsIndex_; }
    TVtDataSource* dsRelations() const { return dsRelations_; }
    TVtDataSource* dsTriggers() const { return dsTriggers_; }
    TVtDataSource* dsLayouts() const { return dsLayouts_; }
    TVtDataSource* dsStoredProc() const { return dsStoredProc_; }
    TVtDataSource* dsViews() const { return dsViews_; }
    TVtDataSource* dsScripts() const { return dsScripts_; }
    TVtDataSource* dsTbKind() const { return dsTbKind_; }
    TVtDataSource* dsTbType() const { return dsTbType_; }
    TVtDataSource* dsTpTrigger() const { return dsTpTrigger_; }
    TVtDataSource* dstpScripts() const { return dstpScripts_; }
    // Two flags: 0 Italian, 1 English.
    TVtXImageList* LanguageList() const { return LanguageList_; }
    TFormTranslatorVCL* FormTranslatorVCL();

    // --- state -------------------------------------------------------------------------------
    // The program-wide dictionary folder, with a trailing separator; empty until one is chosen.
    QString DictionaryDir() const;
    // A folder other than the current one (exact comparison) is stored with its trailing
    // separator, its settings file read and the table list sorted by DEFAULTCLASSORDER. An empty
    // folder stays empty.
    void SetDictionaryDir(const QString& value);
    QString CurrentTableIndexField() const { return currentTableIndexField_; }
    // Sorts the table list by that field when it is a text, integer or date field of tbTables;
    // by none otherwise. An open list is opened again.
    void SetCurrentTableIndexField(const QString& value);
    // The data type of the sort field; ftUnknown when the list is not sorted.
    TFieldType CompareDataType() const { return compareDataType_; }
    bool ModuleFilterEnabled() const { return moduleFilterEnabled_; }
    void SetModuleFilterEnabled(bool value);
    QString TableFilter() const { return tableFilter_; }
    void SetTableFilter(const QString& value);
    // Every dictionary object loaded at the opening, one count each while the folder is open.
    TObjectList* DictCacheList() const;
    // The modules whose repository path cannot be used, found at the last opening.
    const QStringList& OpenWarnings() const;
    TDictTable* CurrentTable();
    TDictModule* CurrentModule();
    bool Connected() const;
    bool Deleting() const { return false; }
    bool Inserting() const { return false; }

    TDataSetNotification NotifyDataSetScroll, NotifyDataSetPost, NotifyDataSetDelete;
    // Before a list moves, is read again or closes while it, or the lists and parts that follow
    // it, may hold an edit not yet confirmed (the list that leaves its record is told): the main
    // window stores the edits first, and a refused one raises, so that nothing moves.
    TDataSetNotification NotifyLeavingRecord;
    // Before a dataset begins an edit or a new record while another of the window's datasets holds
    // one (the dataset beginning is told): the main window settles the other edit first, and a
    // refused one raises, so that no second edit begins.
    TDataSetNotification NotifyBeginningEdit;
    // The module pick list the record defaults open: the module list over this connector.
    TModuleSelector SelectModule;
    // Set by the main window while units are generated.
    bool Computing = false;
    // Help number of the last relation, taken before a relation is inserted.
    int IDHelpRel = 0;
    // Highest help number of the tables, taken before a table is inserted.
    int LastTableNumber = 0;
    // The field number (1 on) and the layout name the cursor goes to after a delete; 0 and empty
    // for none.
    int LastFldNumFld = 0;
    QString LastLayLgName;

    // --- model units and their log -----------------------------------------------------------
    // The generation walks tbModels and tbTables (DCorvixUnits.h).
    TModelUnitGenerator* UnitGenerator() const { return generator_.get(); }
    bool GeneraPOUnits(const TVtProgressEvent& progressEvent, const QString& poChildClassPrefix,
                       const QString& dictionaryDir, const QString& dbLanguages)
    {
        return generator_->GeneraPOUnits(progressEvent, poChildClassPrefix, dictionaryDir, dbLanguages);
    }
    TStringList* LogResult() const { return generator_->LogResult(); }
    int Errors() const { return generator_->Errors(); }
    int Warnings() const { return generator_->Warnings(); }
    void ClearLogResult() { generator_->ClearLogResult(); }
    void AddLogError(const QString& line) { generator_->AddLogError(line); }

    // --- operations --------------------------------------------------------------------------
    // Closes what is open, checks the settings file, connects the repository of the folder,
    // loads its objects and opens the datasets. Every failure closes again and raises
    // EPermaAccessError "Error opening dictionary from folder %s: %s".
    void OpenXMLRepository(const QString& dictionaryDir);
    // The detail exposers first, then the lists and the lookups; the cache released and the
    // connector disconnected.
    void CloseXMLRepository();
    // Numbers the current table's parts and stores it.
    void AssignIdHelp();
    // Moves the current table (exchanging help numbers with its neighbour) or the current field
    // (in the table's field list) one place up or down; other datasets are left alone.
    void RecordMove(bool up, TDataSet* dataSet);
    void RefreshData();
    bool isUpdatesPending();
    // The modules, tables, procedures, views and scripts changed but not stored, and the storing
    // of them.
    QList<TPermaObject*> UnstoredObjects();
    void StoreObjects(const QList<TPermaObject*>& objects);
    bool isTableGroupDataSet(const TDataSet* dataSet) const;
    // The one way the window writes a dictionary file: every store and delete of the datasets and
    // of the module's own operations passes here. A write of an object whose file (the class with
    // its parts; a module with its list of classes) has a record in edit in a dataset other than the
    // writer is refused with EDatabaseError: what is not confirmed never reaches a file.
    void CheckWrite(TPermaObject* object, const TDataSet* writer = nullptr);
    void StoreObject(TPermaObject* object);
    // The datasets the window edits: the lists and a table's parts.
    QList<TDataSet*> EditedDataSets() const;
    // A copy of the current table without physical name and help number, put in tbTables in
    // edit state for the user to complete.
    void CloneEditCurrentTable();
    // Moves the current table into another module: the table is stored in the new module's
    // folder before its old file goes; a failure leaves it in its module and raises.
    void ChangeModuleOfCurrentTable(const QString& newModuleName);
    // The other classes whose reference fields or relations refer to the class, by name.
    QStringList ReferringClasses(TDictTable* table);
    // Positions the modules and tables on the class; EDatabaseError for a missing class or
    // module.
    bool JumpToClass(const QString& className);
    // The class name of the table with that physical name (without regard to case); empty when
    // none.
    QString GetClassName(const QString& tableName);

private:
    void CreateComponents();
    // The dictionary classes' attributes take the labels of the fields that show them, in the
    // interface's language: the checks of an object name a field as the window shows it.
    void ShareFieldLabels();
    TVtPermaSelector* MakeSelector(const char* name, const QString& className);
    TVtPermaExposer* MakeExposer(const char* name, const QString& className, const QString& container);
    TVtDataSource* MakeSource(const char* name, TDataSet* dataSet);
    void MakeFields(TDataSet* dataSet, const QStringList& names, bool shortTimeStamp);
    void WireEvents();
    // Every dataset the window edits settles another edit before it begins one (BeginningEdit).
    void WireBeginningEdit();
    void UnwireEvents();
    void CheckConnected() const;
    // The current module's name; empty when tbModels is closed or empty.
    QString CurrentModuleName() const;
    void ResubjectDetails(TDictTable* table);
    // What a list does before it leaves its record, is read again or closes (NotifyLeavingRecord);
    // nothing while the whole dictionary closes, whose edits the main window settled.
    void LeavingRecord(TDataSet* list);
    // What a dataset does before it begins an edit or a new record (NotifyBeginningEdit): another
    // edit pending is settled first; a list read again by that settling begins nothing.
    void BeginningEdit(TDataSet* dataSet);
    void ReapplyFilter(TDataSet* dataSet, bool filtered);
    void ReopenLists();
    // The details show the current table (none while a table is inserted), and the lists of
    // tables, procedures, views and scripts the current module's: each a reaction to a scroll,
    // run too where a new or cancelled record changes the current one without a scroll.
    void FollowCurrentTable();
    void FollowCurrentModule(bool scrolled);
    // A table of the list never stored (a copy whose edit was cancelled) leaves the list, and the
    // table it was copied from is current again.
    void DropCancelledCopy();
    // Stores the table whose part a detail dataset changed.
    void StoreDetailsTable(TDataSet* detail);
    void TablesFilterRecord(TDataSet* dataSet, bool& accept);
    void ModuleFilterRecord(TDataSet* dataSet, bool& accept);
    void ModuleBeforePost(TDataSet* dataSet);
    // A new class (a copy confirmed with its source's name) may not take a stored class's name.
    void CheckNewClassName();
    void TablesCompare(TObject* object1, TObject* object2, int& compare) const;
    void DetailAfterDelete(TDataSet* dataSet);
    void MoveTable(bool up);
    void MoveField(bool up);

    TVtXMLFilesAccessor* faDictXML_ = nullptr;
    TPermaXMLConnector* icDictXML_ = nullptr;
    TVtPermaSelector* tbModels_ = nullptr;
    TVtPermaSelector* tbTables_ = nullptr;
    TVtPermaSelector* tbStoredProc_ = nullptr;
    TVtPermaSelector* tbViews_ = nullptr;
    TVtPermaSelector* tbScripts_ = nullptr;
    TVtPermaSelector* tbKind_ = nullptr;
    TVtPermaSelector* tbType_ = nullptr;
    TVtPermaSelector* tbTpTrigger_ = nullptr;
    TVtPermaSelector* tbtpScripts_ = nullptr;
    TVtPermaExposer* tbFields_ = nullptr;
    TVtPermaExposer* tbIndex_ = nullptr;
    TVtPermaExposer* tbRelations_ = nullptr;
    TVtPermaExposer* tbTriggers_ = nullptr;
    TVtPermaExposer* tbLayouts_ = nullptr;
    TVtDataSource* dsModels_ = nullptr;
    TVtDataSource* dsTables_ = nullptr;
    TVtDataSource* dsFields_ = nullptr;
    TVtDataSource* dsIndex_ = nullptr;
    TVtDataSource* dsRelations_ = nullptr;
    TVtDataSource* dsTriggers_ = nullptr;
    TVtDataSource* dsLayouts_ = nullptr;
    TVtDataSource* dsStoredProc_ = nullptr;
    TVtDataSource* dsViews_ = nullptr;
    TVtDataSource* dsScripts_ = nullptr;
    TVtDataSource* dsTbKind_ = nullptr;
    TVtDataSource* dsTbType_ = nullptr;
    TVtDataSource* dsTpTrigger_ = nullptr;
    TVtDataSource* dstpScripts_ = nullptr;
    TVtXImageList* LanguageList_ = nullptr;
    TFormTranslatorVCL* translator_ = nullptr;

    QString currentTableIndexField_;  // set through its setter at creation
    TFieldType compareDataType_ = ftUnknown;
    QString compareProperty_;
    bool moduleFilterEnabled_ = false;
    QString tableFilter_;
    TDictModule* listsModule_ = nullptr;  // the module the lists were opened for; compared only
    bool closing_ = false;                // the dictionary is closing
    bool classStoredAtEdit_ = false;      // a part's edit began on a class as stored
    // The open folder: its repository (the accessor and connector above) and its objects.
    std::unique_ptr<TDictionaryFolder> folder_;
    std::unique_ptr<TModelUnitGenerator> generator_;
};

// The main data module of the running program; null when there is none.
extern TdmCorvix* dmCorvix;

// The English of a label of the data module's fields; empty when there is none.
QString DataModuleTextInEnglish(const QString& italian);

}  // namespace corvix
