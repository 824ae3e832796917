#pragma once

// The business-object base TVtPermaObject, its class operations (TVtPermaObjectInfo) and the
// unit's services: process-wide state, child-class names, class lookup, cloning, files of one
// object, integrity checks and resource addresses.

#include "DateTime.h"
#include "PermaObject.h"
#include "VtClasses.h"
#include "VtMultiLanguage.h"
#include "VtPermaAttributes.h"
#include "VtPermaSettings.h"

#include <QString>

#include <array>
#include <exception>

namespace corvix {

class TDataSet;
class TParam;
class TParams;
class TPermaConnector;
class TPermaQuery;
class TVtAction;
class TVtPermaObject;
class TVtDetailSource;

// --- the unit's state ----------------------------------------------------------------------------

// Class name to TVtLayoutInfo, read by GetDictionaryAttributes.
TVtObjectStringList* LayoutList();

// --- errors and class names ----------------------------------------------------------------------

[[noreturn]] void RaisePermaError(const QString& message);
[[noreturn]] void RaisePermaErrorFmt(const QString& format, const QStringList& args);

// "T" + prefix + the name without its first letter, unless the name starts so already.
QString VtChildClassName(const QString& name);
// The child class's name when such a class is registered, else the name when it is; empty when
// neither is or the class is no persistent class.
QString VtResolveChildClassName(const QString& name);
// The model-class name of a child class name ("TQxUser" -> "TUser").
QString VtBaseClassName(const QString& name);
// VtBaseClassName without its first letter.
QString VtBaseName(const QString& name);
// The registered persistent class of that name; EVtLookupException otherwise.
TPermaObjectClass VtGetObjectClass(const QString& className);
QString VtReformatObjectId(const QString& id, const QString& className);

// Disposes every object of the container, last to first, and deletes it from the container;
// the owner is held meanwhile and a reference that cannot be loaded is skipped.
void DisposeReferences(TVtPermaReferences* references, TPermaConflictAction conflictAction = caFail);
inline void VtDisposeReferences(TVtPermaReferences* references, TPermaConflictAction conflictAction = caFail)
{
    DisposeReferences(references, conflictAction);
}

// --- the business-object base --------------------------------------------------------------------

struct TVtUserActionsOptions {
    QString ImportTitle;
    QString ImportFileFilter;
    QString ExportTitle;
    QString ExportFileFilter;
    QString DefaultExt;
    QString FileName;
    QString InitialDir;
};

// The class operations of a business class. A business class that overrides one derives its
// info from its parent's and hides MakeClassInfo with one that makes it.
class TVtPermaObjectInfo : public TPermaObjectInfo {
public:
    explicit TVtPermaObjectInfo(TClass cls) : TPermaObjectInfo(cls) {}

    // The class metadata that describes the class: its own, else the nearest ancestor's that
    // has attributes (a child class has none of its own).
    TPermaClassMetadata* LoadMetadata() const;

    virtual bool IsFilterParamHidden(const QString& paramName) const { return true; }
    virtual bool HasMultiLanguageAttributes() const { return false; }
    virtual bool HasDescriptionLocalized() const { return false; }
    virtual bool DefaultShowLanguageAttributes() const { return false; }
    virtual QString GetClassDescription() const { return ClassName(); }
    virtual int GetPropHelpContext(const QString& propertyName) const { return 0; }
    virtual int GetIDSize() const { return 32; }
    virtual int GetDescriptionSize() const { return 200; }
    virtual TVtLayoutInfo* GetDictionaryAttributes(const QString& poClassName) const;
    virtual QString GetDisplayLabel(const QString& propertyName) const;
    virtual QString GetEditCaption(const QString& propertyName) const { return {}; }
    virtual QString GetColumnTitle(const QString& propertyName) const { return {}; }
    virtual bool UserAccessDenied() const { return false; }
    virtual bool DoUserAction(const QString& actionName, TObject* subject) const { return false; }
    virtual bool CustomUserAction(const QString& actionName) const { return false; }
    virtual void GetUserActionsOptions(TVtUserActionsOptions& options) const;
    // Each parameter gets its well-known value; the hidden ones are listed as ";A;B".
    virtual void SetFilterParams(TParams* params, QString& hiddenParams) const;
    virtual void SetFilterParamValue(TParam* param) const;
    virtual void UpdateSelectionList(const QString& stringPropertyName, TStringList* selectList) const {}
    virtual void UpdateSelectionListDescriptions(const QString& stringPropertyName, TStringList* selectList) const {}
    virtual void GetDialogFilter(const QString& stringPropertyName, QString& dialogFilter) const {}
    virtual bool AcceptDocument(const QString& reportId, const QString& functionId, const QString& classId,
                                const QString& formClassId) const;
    virtual bool CanManageMultiDoc(const QString& reportId, const QString& functionId, const QString& classId,
                                   const QString& formClassId) const;
    virtual int GetMultiPartCount() const { return 0; }
    virtual TPermaObjectClass GetMultiPartClass(int index) const { return nullptr; }
    virtual QString GetMultiPartDesc(int index) const;
    virtual bool isDictionarySystemClass() const { return false; }
    virtual int DetailReferencesCount() const { return 0; }
    virtual int ContainerCount() const { return 0; }
    virtual int GetCustomActionCount() const { return 0; }
    virtual void AssignCustomAction(int customActionId, TVtAction* action) const;
    virtual bool CustomActionOfClass(int customActionId, TVtAction* action) const { return false; }
    virtual void MultiValueGetFilter(const QString& sourceClassName, const QString& sourcePropertyName,
                                     QString& additionalWhereCond, QString& orderByCond) const
    {}
    virtual void AcceptObjectToPrint(const QString& docId, TVtPermaObject* objectToPrint, bool& accept) const
    {
        accept = true;
    }
    virtual QString GetDocumentId(TPermaObject* singleObject, const QString& reportId, TDataSet* dataSet) const;
    virtual QString GetDocOutputPath(TPermaObject* singleObject, const QString& defaultPath, TDataSet* dataSet) const
    {
        return defaultPath;
    }
    virtual QString GetSearchFunctionId() const { return QStringLiteral("SELECTDATASTDEX"); }
    virtual QString RefreshLayoutAttributes() const { return {}; }
    virtual void CanQuickSearch(TPermaObjectClass searchClass, bool& isQuickSearch) const {}
    virtual void CanFilterSearch(TPermaObjectClass searchClass, bool& isFilterSearch) const {}
    // The Description of the stored object of lookupClass with that Id; empty when none.
    virtual void GetReferenceDesc(TPermaConnector* connector, TPermaObjectClass lookupClass, const QString& id,
                                  QString& description) const;
    virtual QString GetReferenceFunctionName(const QString& fieldName) const { return {}; }
    virtual void CustomActionClassExecute(TPermaConnector* connector, int customActionId, TVtAction* action) const {}
    // "model://<class>/" and the query string of the pairs (an empty name leaves its pair out).
    virtual QString BuildClassResourceURI(const QStringList& paramNames, const QStringList& paramValues) const;
    virtual bool IsAccessGrantedToAction(const QString& actionName, const QString& accessMode) const { return true; }

    // Checks the details of every stored object of the class (and its descendants).
    void CheckDataIntegrity(TPermaConnector* connector, TList* objectList, bool cleanUp,
                            const TVtProgressEvent& progressEvent) const;
    // The one object whose attribute has the value (nil for none or several); a new unstored
    // object with that Description when none and create is set.
    TVtPermaObject* RetrieveByAttribute(const QString& attributeName, const QString& attributeValue,
                                        TPermaConnector* connector, bool create, bool caseInsensitive) const;
    // The first such object in the order given (an ORDER BY list).
    TVtPermaObject* RetrieveFirstByAttribute(const QString& attributeName, const QString& attributeValue,
                                             TPermaConnector* connector, bool create, bool caseInsensitive,
                                             const QString& orderByCond) const;

private:
    TVtPermaObject* FindByAttribute(const QString& attributeName, const QString& attributeValue,
                                    TPermaConnector* connector, bool create, bool caseInsensitive,
                                    const QString& orderByCond, bool first) const;
};

template <class T, class Base = TVtPermaObjectInfo>
using TVtPermaObjectInfoOf = TPermaObjectInfoOf<T, Base>;

// The info of a business class, or of its nearest registered ancestor.
const TVtPermaObjectInfo& VtPermaObjectInfo(TPermaObjectClass cls);

using TVtPermaObjectClass = TClass;
using TPermaAttributeCategories = QList<TPermaAttributeCategory>;

// The base of every business class: Description and UpdateTimeStamp, validation into an error
// list, upper-case and GUID identifiers, details remembered for disposal or storage after the
// next store, the release of master-detail reference cycles and master containers kept in step.
class TVtPermaObject : public TPermaObject, public TVtContainerOwner {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED(QString, Id)
    CORVIX_PUBLISHED_GET(double, UpdateTimeStamp)
    Q_CLASSINFO("type:UpdateTimeStamp", "TDateTime")
    CORVIX_PUBLISHED_GET(QString, Description)
    CORVIX_ATTRIBUTES(TVtPermaObject, (TVtPermaString, Description), (TVtPermaDateTime, UpdateTimeStamp))
public:
    template <class T>
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo()
    {
        return std::make_unique<TVtPermaObjectInfoOf<T>>();
    }

    const TVtPermaObjectInfo& VtInfo() const;

    // Upper-cases a-z, then the class's ReformatID.
    void SetId(const QString& value) override;
    TDateTime GetUpdateTimeStamp() const;
    void SetUpdateTimeStamp(TDateTime value);
    QString Description() const { return GetDescription(); }
    virtual QString GetDescription() const;
    // Stores the value trimmed.
    virtual void SetDescription(const QString& value);

    TStringList* ErrorList();
    const QList<TVtPermaObject*>& DetailsToDispose() const
    {
        return remembered_ ? remembered_->ToDispose : NoDetails();
    }
    const QList<TVtPermaObject*>& DetailsToStore() const { return remembered_ ? remembered_->ToStore : NoDetails(); }
    bool WasPersistent() const { return wasPersistent_; }

    void Delete(TPermaConflictAction conflictAction) { Dispose(conflictAction); }
    void UpdateInternalAttributes() { DoUpdateInternalAttributes(); }
    bool isValidObject();
    void GetAttributeList(const TPermaAttributeCategories& categories, TStringList* attributeList);
    TVtPermaReferences* GetMasterReferences(const QString& containerName);
    void SetMultiPartOwner(TVtPermaObject* owner, int index);
    void SetParentReferencesReadOnly(const QString& masterContainerName);
    void ClearDetails(TPermaContainer* container);
    // Sets the published object property propertyName to the object of referenceClassName whose
    // keyField ("Id" or empty: the Id; else that attribute) is searchValue.
    void SetReferenceByValue(const QString& searchValue, const QString& propertyName, const QString& referenceClassName,
                             TPermaConnector* connector, const QString& keyField = QStringLiteral("Id"));
    // The class metadata describing this object (see TVtPermaObjectInfo::Metadata).
    TPermaClassMetadata* LoadMetadata() const;
    int CheckDetailsIntegrity(TList* objectList, bool deleteOrphanObjects);

    // --- hooks and operations business classes override --------------------------------------
    virtual void DoUpdateInternalAttributes() {}
    virtual void CheckValues(TStringList* errorList);
    virtual int ReferenceToMasterCount() { return 0; }
    virtual void GetReferenceToMaster(int index, TVtPermaReference*& masterReference, QString& masterContainerName);
    virtual int CountDetailsInMemory(TVtPermaReferences* references, const QString& masterAttribName);
    virtual void RememberContainerToDispose(TPermaContainer* container);
    virtual void DisposeRememberedDetails();
    virtual void StoreRememberedDetails();
    virtual void CanCloneAttribute(TPermaAttribute* attribute, bool& accept);
    virtual QString GetDetailDescription() { return Caption(); }
    virtual bool CanShowLanguageAttributes();
    virtual bool ShowMultiLanguageAttributes(bool showTranslations);
    virtual bool TrxMultiLanguageAttributes();
    virtual QString GetShortDescription();
    virtual void CustomActionOnExecute(int customActionId, TVtAction* action) {}
    virtual void CustomActionOnUpdate(int customActionId, TVtAction* action) {}
    virtual QString GetMultiPartOwnerProperty(int index);
    virtual TVtPermaObject* GetMultiPartObject(int index) { return nullptr; }
    virtual void SetMultiPartObject(int index, TVtPermaObject* value) {}
    virtual bool UserCanChangeId() { return !IsPersistent(); }
    virtual void GetDetailReference(int index, TVtPermaReferences*& references, QString& masterAttribName);
    virtual TPermaContainer* GetDetailContainer(int index) { return nullptr; }
    virtual TPermaAttribute* GetAttribute(const QString& propertyName);
    // Validates; a non-empty error list raises one EPermaError with every line.
    virtual void BeforePost();
    virtual void SaveToFileXML(const QString& fileName, bool useUtf8);
    virtual void LoadFromFileXML(const QString& fileName);
    virtual void SaveToFileXML_UTF8(const QString& fileName) { SaveToFileXML(fileName, true); }
    virtual void LoadFromFileXML_UTF8(const QString& fileName) { LoadFromFileXML(fileName); }
    virtual void SaveToFileBinary(const QString& fileName);
    virtual void LoadFromFileBinary(const QString& fileName);
    // Keeps the masters' containers in step with the references to master.
    virtual void UpdateMasterObjects(bool deleting);
    virtual void RememberData();
    virtual void ForgetData();
    virtual void RememberDetailToDispose(TVtPermaObject* instance);
    virtual void RememberDetailToStore(TVtPermaObject* instance);
    virtual bool CanUpdateMasterObjects() { return ReferenceToMasterCount() > 0; }
    virtual bool CanMoveDetail(TPermaContainer* container, int curIndex);
    void AfterMoveDetail(TPermaContainer* container, int oldIndex, int curIndex) override {}
    bool HoldsDetails(const TVtPermaReferences* references) override;
    // A business detail is remembered for disposal (RememberDetailToDispose).
    void DetailLeaving(TPermaObject* detail) override;
    virtual QString GetNodeDescription() { return GetDetailDescription(); }
    // A stored clone with clones of its accepted detail containers; a failure disposes what the
    // operation stored and raises.
    virtual TVtPermaObject* CloneWithDetails(TVtPermaObject* newMaster = nullptr,
                                             const QString& masterAttributeName = {});
    // An unstored clone of the accepted attributes, with a new Id.
    virtual TVtPermaObject* CloneMaster(TVtPermaObject* newMaster = nullptr, const QString& masterAttributeName = {});
    // Clones this object's accepted detail containers into master's.
    virtual TVtPermaObject* CloneDetails(TVtPermaObject* master, TVtPermaObject* newMaster,
                                         const QString& masterAttributeName);
    virtual void CloneContainer(TPermaContainer* source, TPermaContainer* target, TVtPermaObject* newMaster);
    // The class address with "Id" = this object's Id and the pairs.
    virtual QString BuildResourceURI(const QStringList& paramNames = {}, const QStringList& paramValues = {});
    virtual bool IsAccessGrantedToObject(const QString& mode) { return true; }
    virtual QString GetMapAddress() { return {}; }
    virtual QString GetMapDestAddress() { return {}; }

    void Assign(const TPersistent* source) override;

protected:
    ~TVtPermaObject() override;

    void AfterCreate() override;
    void AfterCreateAttributes() override;
    void AfterRefresh() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void BeforeCreateAttributes() override;
    // Description and UpdateTimeStamp, beside what a class adds.
    std::size_t AttributeBlockSize() const override
    {
        return AttributeRoom<TVtPermaString>() + AttributeRoom<TVtPermaDateTime>();
    }
    void BeforeDispose() override;
    void BeforeStore() override;
    void Finalize() override;
    QString GetCaption() const override;
    void GetDetailsStatementValues(QString& fromClause, QString& sequenceNoFieldName, QString& orderByClause) override;
    // Before the inherited release: when only the count being released and the loaded details'
    // master references keep this object alive, the details drop those references.
    void FreeInstance() override;

private:
    friend class TVtPermaObjectInfo;
    // Clones into the clone's own containers, the stored objects listed for undoing.
    TVtPermaObject* CloneInto(TVtPermaObject* newMaster, const QString& masterAttributeName,
                              QList<TVtPermaObject*>& stored);
    void CloneDetailsInto(TVtPermaObject* clone, QList<TVtPermaObject*>& stored);
    int CheckDetails(TList* objectList, bool deleteOrphanObjects, TVtDetailSource& source);
    // Adds this object to, or removes it from, container name of the master (given, or
    // retrieved by Id from this object's connector).
    void UpdateMaster(TVtPermaReference* reference, TVtPermaObject* master, const QString& masterId,
                      const QString& containerName, bool add);
    // Runs step on every remembered object; the ones it succeeded for leave the list and give
    // back their count; the first error passes on afterwards.
    void ProcessRemembered(QList<TVtPermaObject*>& list, void (TPermaObject::*step)(TPermaConflictAction));
    void ClearRemembered(QList<TVtPermaObject*>& list);

    // The details remembered for the next store, in a record made when the first is remembered.
    struct TRememberedDetails {
        QList<TVtPermaObject*> ToDispose;
        QList<TVtPermaObject*> ToStore;
    };
    static const QList<TVtPermaObject*>& NoDetails();
    TRememberedDetails& Remembered();

    std::unique_ptr<TStringList> errorList_;
    std::unique_ptr<TRememberedDetails> remembered_;
    // Set by the destructor, for a release that may destroy this object midway.
    bool* destroyed_ = nullptr;
    bool wasPersistent_ = false;
    bool showInProgress_ = false;

public:
    bool ReleasingDetails = false;
};

// Binds a text parameter of a query; EPermaError for a query that takes none.
void SetQueryParam(TPermaQuery* query, const QString& name, const QString& value);

// SetFilterParamValue at the given moment.
void SetFilterParamValueAt(TParam* param, TDateTime now);

}  // namespace corvix
