#pragma once

// The data dictionary's persistent classes: tables with their fields, indexes, relations,
// triggers and layouts as parts, modules, stored procedures, views, SQL scripts and the four
// lookup classes; their rules on names, field kinds, types and inputs; the routines that write
// the fixed lookups, load and cache dictionary objects, and compare field structures.

#include "Lists.h"
#include "VtDbLib.h"
#include "VtPermaDeclare.h"
#include "VtPermaPersistence.h"
#include "VtStrUtils.h"
#include "WexgGlobal.h"
#include "db/DB.h"

#include <QString>

#include <memory>

namespace corvix {

class TPermaConnector;
class TDictTable;
class TDictField;

// The dictionary's exception; derives from the platform's base, not from EPermaError.
CORVIX_EXCEPTION_CLASS(EDictionaryError, Exception)

[[noreturn]] void RaiseDictionaryError(const QString& message);
[[noreturn]] void RaiseDictionaryErrorFmt(const QString& format, const QVariantList& args);

// Empty, or a letter A-Z/a-z first and then only letters A-Z/a-z, digits, "_" and "$".
bool IsValidObjectName(const QString& name);
// A reserved word of the database's SQL, without regard to case.
bool IsSqlReservedWord(const QString& name);
// Raises EDictionaryError for a name that fails IsValidObjectName or is a reserved word: the one
// rule for every name the build writes into a statement.
void CheckSqlName(const QString& name);
// The size of the CLASS column of a table (and of a reference's class column) in the framework's
// mode: it holds the persistent class name.
constexpr int ClassColumnSize = 32;

// Raises EDictionaryError for a class name that is not empty and does not start with "T", is no
// identifier, fails IsValidObjectName, or makes a persistent class name (the CHILDPREFIX inserted
// after the "T") longer than the CLASS column that holds it.
void ValidateClassName(const QString& className);
// Every character after the first that upper-casing leaves as it is gets a "_" before it; all
// upper-cased: FldLgName -> FLD_LG_NAME.
QString UnderscoredStorageName(const QString& logicalName);
// The same walk with a blank, the characters kept: FldLgName -> Fld Lg Name.
QString SpacedDescription(const QString& logicalName);

// The class operations of every dictionary class: an Id is looked up without regard to case,
// so that the stored object (or the instance in memory) answers whatever the spelling asked.
class TDictObjectInfo : public TVtPermaObjectInfo {
public:
    using TVtPermaObjectInfo::TVtPermaObjectInfo;
    TPermaAbstractObject* Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TComponent* connector,
                                   TPermaAbstractObjectData* objectData) const override;
    // The spelling of the Id under which the object of that Id is held or stored on the
    // connector; the Id itself when there is none.
    QString StoredIdSpelling(const QString& objectId, TComponent* connector) const;
};

// The class operations of a dictionary class, and its Id kept as typed.
#define CORVIX_DICT_CLASS                       \
    CORVIX_VT_CLASS_INFO(TDictObjectInfo)       \
public:                                         \
    void SetId(const QString& value) override   \
    {                                           \
        TPermaObject::SetId(ReformatID(value)); \
    }                                           \
                                                \
private:

// clang-format off

// --- lookups -------------------------------------------------------------------------------------

// A field kind: the Id is the platform's field-kind code.
class TDictFieldKind : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
public:
    // The Id as an integer; EConvertError for an Id that is no number.
    TFieldKind FieldKind() const;
    QString FieldKindStr() const;
};

// A field type: the Id is the platform's field-type code.
class TDictFieldType : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
public:
    TFieldType FieldType() const;
    QString FieldTypeStr() const;
};

class TDictTriggerType : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
};

class TDictScriptType : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
};

// A member of a module's class list.
class TDictObjectIdentifier : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
public:
    // A registered class named by Description has a stored object of this Id.
    bool ObjectExists();

protected:
    QString GetCaption() const override;
};

// --- parts of a table ----------------------------------------------------------------------------

// A column for structure comparisons.
class AFieldDef : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    QString Name;
    TFieldType DataType = ftUnknown;
    qint32 Size = 0;
    qint32 Precision = 0;
};

// The field types (a field's FieldType code) that the dictionary treats apart from their data:
// a multi-value field, an image link, a reference to another class and a container of them.
enum TDictFieldTypeCode : int {
    dftMultiValue = 13,
    dftMultiValueImage = 17,
    dftReference = 28,
    dftContainer = 29,
};

// One attribute of a designed class and its column.
class TDictField : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
    CORVIX_VT_ATTRIBUTES(TDictField, (TVtPermaString, FldLgTab), (TVtPermaString, FldLgName), (TVtPermaInteger, Id_help),
                      (TVtPermaInteger, FldNumFld), (TVtPermaReference, FldKind), (TVtPermaReference, FldType),
                      (TVtPermaInteger, FldLen), (TVtPermaInteger, FldDec), (TVtPermaString, FldEdtMask),
                      (TVtPermaString, FldDspFmt), (TVtPermaBoolean, FldRdOnly), (TVtPermaInteger, FldPrcsn),
                      (TVtPermaBoolean, FldRqd), (TVtPermaBoolean, FldRqdVal), (TVtPermaString, FldDflVal),
                      (TVtPermaFloat, FldMinVal), (TVtPermaFloat, FldMaxVal), (TVtPermaMemo, Note),
                      (TVtPermaString, FldPhName), (TVtPermaBoolean, FldHidden), (TVtPermaBoolean, FldLocalized),
                      (TVtPermaString, FldEditCap), (TVtPermaString, FldColTit), (TVtPermaString, Description2),
                      (TVtPermaString, FldEditCap2), (TVtPermaString, FldColTit2), (TVtPermaInteger, FldDispWidth),
                      (TVtPermaInteger, FldContentType), (TVtPermaInteger, FldCharCase),
                      (TVtPermaString, FldContainer), (TVtPermaString, DesType), (TVtPermaString, DesKind),
                      (TVtPermaString, FldLkTable), (TVtPermaString, FldLkClass), (TVtPermaBoolean, FldInherited))
    CORVIX_VT_PROPERTY(QString, FldLgTab)
    CORVIX_VT_PROPERTY(QString, FldLgName)
    CORVIX_VT_VALUE(int, Id_help)
    CORVIX_VT_PROPERTY(int, FldNumFld)
    CORVIX_VT_PROPERTY(corvix::TDictFieldKind*, FldKind)
    CORVIX_VT_PROPERTY(corvix::TDictFieldType*, FldType)
    CORVIX_VT_PROPERTY(int, FldLen)
    CORVIX_VT_PROPERTY(int, FldDec)
    CORVIX_VT_VALUE(QString, FldEdtMask)
    CORVIX_VT_VALUE(QString, FldDspFmt)
    CORVIX_VT_VALUE(bool, FldRdOnly)
    CORVIX_VT_PROPERTY(int, FldPrcsn)
    CORVIX_VT_VALUE(bool, FldRqd)
    CORVIX_VT_VALUE(bool, FldRqdVal)
    CORVIX_VT_VALUE(QString, FldDflVal)
    CORVIX_VT_VALUE(double, FldMinVal)
    CORVIX_VT_VALUE(double, FldMaxVal)
    CORVIX_VT_VALUE(QString, Note)
    CORVIX_VT_PROPERTY(QString, FldPhName)
    CORVIX_VT_VALUE(bool, FldHidden)
    CORVIX_VT_VALUE(bool, FldLocalized)
    CORVIX_VT_VALUE(QString, FldEditCap)
    CORVIX_VT_VALUE(QString, FldColTit)
    CORVIX_VT_PROPERTY(QString, Description2)
    CORVIX_VT_VALUE(QString, FldEditCap2)
    CORVIX_VT_VALUE(QString, FldColTit2)
    CORVIX_VT_VALUE(int, FldDispWidth)
    CORVIX_VT_PROPERTY(int, FldContentType)
    CORVIX_VT_VALUE(int, FldCharCase)
    CORVIX_VT_VALUE(QString, FldContainer)
    CORVIX_VT_PROPERTY(QString, DesType)
    CORVIX_VT_PROPERTY(QString, DesKind)
    CORVIX_VT_VALUE(QString, FldLkTable)
    CORVIX_VT_PROPERTY(QString, FldLkClass)
    CORVIX_VT_VALUE(bool, FldInherited)
public:
    // Derived on every read: the owner's class name, the position in the owner's list plus one,
    // the descriptions of the type and kind.
    QString GetFldLgTab();
    int GetFldNumFld();
    QString GetDesType();
    QString GetDesKind();
    QString GetFldLgName() const { return FldLgName_->Value(); }
    // Refuses a name another field of the table has (exactly); derives an empty physical name,
    // description, column title and edit caption.
    void SetFldLgName(const QString& value);
    QString GetFldPhName() const { return FldPhName_->Value(); }
    // Upper-cased with STORAGEUPPERCASE; refuses a name unfit for SQL or one another field of the
    // table has without regard to case.
    void SetFldPhName(const QString& value);
    void SetFldLgTab(const QString& value) { FldLgTab_->SetValue(value); }
    void SetFldNumFld(int value) { FldNumFld_->SetValue(value); }
    TDictFieldKind* GetFldKind() const;
    void SetFldKind(TDictFieldKind* value);
    TDictFieldType* GetFldType() const;
    void SetFldType(TDictFieldType* value);
    int GetFldLen() const { return FldLen_->Value(); }
    void SetFldLen(int value);
    int GetFldDec() const { return FldDec_->Value(); }
    void SetFldDec(int value);
    int GetFldPrcsn() const { return FldPrcsn_->Value(); }
    void SetFldPrcsn(int value);
    QString GetDescription2() const { return Description2_->Value(); }
    void SetDescription2(const QString& value);
    int GetFldContentType() const { return FldContentType_->Value(); }
    void SetFldContentType(int value);
    QString GetFldLkClass() const { return FldLkClass_->Value(); }
    void SetFldLkClass(const QString& value);
    void SetDesType(const QString& value) { DesType_->SetValue(value); }
    void SetDesKind(const QString& value) { DesKind_->SetValue(value); }
    void SetDescription(const QString& value) override;

    TDictTable* OwnerTable() const;
    // Takes over the parent's field source: name, type, kind, sizes, limits, default, formats and
    // mask always; captions, descriptions, note, reference and flags only for a new field (lNew).
    void AssignInheritedProperties(TDictField* source, bool lNew);
    // The type code (0 without a type) and the kind code (3 without a kind).
    int FieldType() const;
    int FieldKind() const;

    // Which inputs the current type takes.
    bool isLengthInput() const;
    bool isMinMaxInput() const;
    bool isDecimalsInput() const;
    bool isPrecisionInput() const;
    bool isLocalizedField() const;
    bool isDisplayWidthInput() const;
    bool isReferenceInput() const;
    bool isContainerInput() const;
    bool isValidCharInput() const;
    bool isContentTypeInput() const;
    bool isCharCaseInput() const;
    bool isValidEditMask() const;
    bool isImageLinkField() const;
    bool isCurrencyField() const;

    // A reference (type 28) to a class that is not embedded.
    bool IsReferenceField() const;
    // Such a reference with a container: the master side of a container of the referenced class.
    bool IsMasterContainerField() const;
    // The physical name is one of the four audit field settings (without regard to case).
    bool isServerSideAuditingField() const;
    void SetFieldDef(AFieldDef* fieldDef, bool bcdToFloat);
    void CalcIdHelp();
    // A multi-value field that names neither a content type nor a referenced class and table.
    bool MultiValueReferenceMissing() const;
    // Before a store: EDictionaryError ERR_REFERENCE_REQUIRED for a missing reference; a
    // multi-value field with a content type loses its referenced class and table.
    void CheckMultiValueReference();

    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreate() override;
    void AfterCreateAttributes() override;
    void BeforeCreateAttributes() override;
    void BeforeStore() override;
    QString GetCaption() const override;

private:
    // The field of the owner table other than this one whose physical name is name (without
    // regard to case), or null.
    TDictField* SiblingWithPhName(const QString& name) const;
    // The physical name as stored: upper-cased with STORAGEUPPERCASE.
    static QString StoredPhName(const QString& name);
    void CheckPhName(const QString& stored) const;
    void UpdateRequiredInputs();
};

class TDictIndex : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
    CORVIX_VT_ATTRIBUTES(TDictIndex, (TVtPermaString, KeyLgTab), (TVtPermaString, KeyLgName), (TVtPermaInteger, Id_Help),
                      (TVtPermaString, KeyFlds), (TVtPermaBoolean, KeyPrimary), (TVtPermaBoolean, KeyUnique),
                      (TVtPermaBoolean, KeyDscndg), (TVtPermaBoolean, KeyCaseSen), (TVtPermaMemo, Note),
                      (TVtPermaBoolean, isClustered))
    CORVIX_VT_PROPERTY(QString, KeyLgTab)
    CORVIX_VT_PROPERTY(QString, KeyLgName)
    CORVIX_VT_VALUE(int, Id_Help)
    CORVIX_VT_PROPERTY(QString, KeyFlds)
    CORVIX_VT_PROPERTY(bool, KeyPrimary)
    CORVIX_VT_PROPERTY(bool, KeyUnique)
    CORVIX_VT_VALUE(bool, KeyDscndg)
    CORVIX_VT_VALUE(bool, KeyCaseSen)
    CORVIX_VT_VALUE(QString, Note)
    CORVIX_VT_VALUE(bool, isClustered)
public:
    QString GetKeyLgTab();
    void SetKeyLgTab(const QString& value) { KeyLgTab_->SetValue(value); }
    QString GetKeyLgName() const { return KeyLgName_->Value(); }
    // Refuses a name unfit for SQL or used in the dictionary; upper-cased with STORAGEUPPERCASE.
    // The name "PK_" + KeyLgTab makes the index primary.
    void SetKeyLgName(const QString& value);
    QString GetKeyFlds() const { return KeyFlds_->Value(); }
    // Each field must be one of the owner's.
    void SetKeyFlds(const QString& value);
    bool GetKeyPrimary() const { return KeyPrimary_->Value(); }
    // True: the only primary index of the owner, unique, its fields required, named "PK_" + KeyLgTab.
    void SetKeyPrimary(bool value);
    bool GetKeyUnique() const { return KeyUnique_->Value(); }
    // A primary index stays unique.
    void SetKeyUnique(bool value);
    // KeyFlds split at ";", each name trimmed.
    TArrayOfString GetIndexFieldNames() const;
    TDictTable* OwnerTable() const;
    void CalcIdHelp(int indexCount);
    // The first of the owner's name followed by 1 ... 99 that no other index and no other
    // dictionary object has.
    void CalcName();
    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreateAttributes() override;
    void BeforeCreateAttributes() override;
    QString GetCaption() const override;
};

class TDictRelation : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
    CORVIX_VT_ATTRIBUTES(TDictRelation, (TVtPermaString, RelLgTab), (TVtPermaString, RelName),
                      (TVtPermaString, RelLookTab), (TVtPermaInteger, Id_Help), (TVtPermaString, RelLgTFlds),
                      (TVtPermaString, RelLkTFlds), (TVtPermaString, RelUpdMode), (TVtPermaString, RelDelMode),
                      (TVtPermaBoolean, RelActive), (TVtPermaMemo, Note), (TPermaBoolean, RelWithCheck))
    CORVIX_VT_PROPERTY(QString, RelLgTab)
    CORVIX_VT_PROPERTY(QString, RelName)
    CORVIX_VT_PROPERTY(QString, RelLookTab)
    CORVIX_VT_VALUE(int, Id_Help)
    CORVIX_VT_PROPERTY(QString, RelLgTFlds)
    CORVIX_VT_PROPERTY(QString, RelLkTFlds)
    CORVIX_VT_PROPERTY(QString, RelUpdMode)
    CORVIX_VT_PROPERTY(QString, RelDelMode)
    CORVIX_VT_VALUE(bool, RelActive)
    CORVIX_VT_VALUE(QString, Note)
    CORVIX_VT_VALUE(bool, RelWithCheck)
public:
    QString GetRelLgTab();
    void SetRelLgTab(const QString& value) { RelLgTab_->SetValue(value); }
    QString GetRelName() const { return RelName_->Value(); }
    void SetRelName(const QString& value);
    QString GetRelLookTab() const { return RelLookTab_->Value(); }
    // The physical name of a stored table; the name becomes the default one.
    void SetRelLookTab(const QString& value);
    QString GetRelLgTFlds() const { return RelLgTFlds_->Value(); }
    // Each field must be one of the owner's.
    void SetRelLgTFlds(const QString& value);
    QString GetRelLkTFlds() const { return RelLkTFlds_->Value(); }
    // Each field must be one of the referenced table's; the name becomes the default one.
    void SetRelLkTFlds(const QString& value);
    QString GetRelUpdMode() const { return RelUpdMode_->Value(); }
    // "C" (cascade) or "B" (blocked).
    void SetRelUpdMode(const QString& value);
    QString GetRelDelMode() const { return RelDelMode_->Value(); }
    void SetRelDelMode(const QString& value);
    TArrayOfString GetRelationKeyFieldNames() const;
    TArrayOfString GetRelationLookupFieldNames() const;
    bool isRelationActive() const { return GetRelActive(); }
    TDictTable* OwnerTable() const;
    void CalcIdHelp(int relationCount);
    // The first of the owner's name followed by 10, 20 ... 9990 that no other relation and no
    // other dictionary object has.
    void CalcName();
    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreate() override;
    void AfterCreateAttributes() override;
    void BeforeCreateAttributes() override;
    QString GetCaption() const override;
};

class TDictTrigger : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
    CORVIX_VT_ATTRIBUTES(TDictTrigger, (TVtPermaString, TrgLgTab), (TVtPermaString, TrgName), (TVtPermaInteger, Id_Help),
                      (TVtPermaReference, TrgAuto), (TVtPermaString, TrgStLgTab), (TVtPermaString, TrgStFld),
                      (TVtPermaMemo, TrgMsSql), (TVtPermaMemo, TrgOracle), (TVtPermaMemo, TrgDb2),
                      (TVtPermaMemo, TrgIb), (TVtPermaString, DesTrgAuto), (TPermaInteger, Position))
    CORVIX_VT_PROPERTY(QString, TrgLgTab)
    CORVIX_VT_PROPERTY(QString, TrgName)
    CORVIX_VT_VALUE(int, Id_Help)
    CORVIX_VT_PROPERTY(corvix::TDictTriggerType*, TrgAuto)
    CORVIX_VT_PROPERTY(QString, TrgStLgTab)
    CORVIX_VT_PROPERTY(QString, TrgStFld)
    CORVIX_VT_VALUE(QString, TrgMsSql)
    CORVIX_VT_VALUE(QString, TrgOracle)
    CORVIX_VT_VALUE(QString, TrgDb2)
    CORVIX_VT_VALUE(QString, TrgIb)
    CORVIX_VT_VALUE(QString, DesTrgAuto)
    CORVIX_VT_VALUE(int, Position)
public:
    QString GetTrgLgTab();
    void SetTrgLgTab(const QString& value) { TrgLgTab_->SetValue(value); }
    QString GetTrgName() const { return TrgName_->Value(); }
    void SetTrgName(const QString& value);
    TDictTriggerType* GetTrgAuto() const;
    // A system type names the trigger after the owner's physical name and regenerates its bodies.
    void SetTrgAuto(TDictTriggerType* value);
    QString GetTrgStLgTab() const { return TrgStLgTab_->Value(); }
    // The class name of a stored table.
    void SetTrgStLgTab(const QString& value);
    QString GetTrgStFld() const { return TrgStFld_->Value(); }
    // Each field must be one of the owner's.
    void SetTrgStFld(const QString& value);
    // The body for the system; empty for TSQLNexusDB.
    QString GetTrgBody(TSQLType sqlType) const;
    // A system trigger whose owner qualifies gets each system's body from the templates; a system
    // whose template is missing keeps its body.
    void UpdateSystemTrigger();
    TDictTable* OwnerTable() const;
    void CalcIdHelp(int triggerCount);
    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreateAttributes() override;
    void BeforeCreateAttributes() override;
    QString GetCaption() const override;
};

// A layout: its attributes are made by the framework from the class model.
class TDictLayout : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
    CORVIX_ATTRIBUTES(TDictLayout, (TPermaString, LayLgName), (TPermaString, LayLgTab), (TPermaString, LayObject),
                      (TPermaString, LayStdType), (TPermaMemo, LayCustomLayout))
    CORVIX_VT_PROPERTY(QString, LayLgName)
    CORVIX_VT_PROPERTY(QString, LayLgTab)
    CORVIX_VT_PROPERTY(QString, LayObject)
    CORVIX_VT_PROPERTY(QString, LayStdType)
    CORVIX_VT_VALUE(QString, LayCustomLayout)
public:
    QString GetLayLgName() const { return LayLgName_->Value(); }
    // A description that was the old name, or empty, follows.
    void SetLayLgName(const QString& value);
    QString GetLayObject() const { return LayObject_->Value(); }
    // "M" (form) or "E" (list); a default name follows.
    void SetLayObject(const QString& value);
    QString GetLayStdType() const { return LayStdType_->Value(); }
    // "L", "T" or "C".
    void SetLayStdType(const QString& value);
    QString GetLayLgTab();
    void SetLayLgTab(const QString& value) { LayLgTab_->SetValue(value); }
    TDictTable* OwnerTable() const;

protected:
    void BeforeStore() override;
};

// --- stored classes ------------------------------------------------------------------------------

// One class of the designed application and its table.
class TDictTable : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
    CORVIX_VT_ATTRIBUTES(TDictTable, (TVtPermaString, Description2), (TVtPermaString, TabLgName),
                      (TVtPermaString, TabPhName), (TVtPermaString, ParentClassName), (TVtPermaInteger, Id_help),
                      (TVtPermaString, ModuleName), (TVtPermaBoolean, TabCache), (TVtPermaBoolean, TabInMem),
                      (TVtPermaMemo, TimRecords), (TVtPermaMemo, Note), (TVtPermaParts, DictFields),
                      (TVtPermaParts, DictIndexes), (TVtPermaParts, DictRelations), (TVtPermaParts, DictTriggers),
                      (TVtPermaParts, DictLayouts))
    CORVIX_VT_VALUE(QString, Description2)
    CORVIX_VT_PROPERTY(QString, TabLgName)
    CORVIX_VT_PROPERTY(QString, TabPhName)
    CORVIX_VT_PROPERTY(QString, ParentClassName)
    CORVIX_VT_VALUE(int, Id_help)
    CORVIX_VT_PROPERTY(QString, ModuleName)
    CORVIX_VT_PROPERTY(bool, TabCache)
    CORVIX_VT_PROPERTY(bool, TabInMem)
    CORVIX_VT_VALUE(QString, TimRecords)
    CORVIX_VT_VALUE(QString, Note)
    CORVIX_VT_PART_LIST(TDictField, DictField, DictFields, DictFieldCount, DictFields)
    CORVIX_VT_PART_LIST(TDictIndex, DictIndex, DictIndexes, DictIndexeCount, DictIndexes)
    CORVIX_VT_PART_LIST(TDictLayout, DictLayout, DictLayouts, DictLayoutCount, DictLayouts)
    CORVIX_VT_PART_LIST(TDictRelation, DictRelation, DictRelations, DictRelationCount, DictRelations)
    CORVIX_VT_PART_LIST(TDictTrigger, DictTrigger, DictTriggers, DictTriggerCount, DictTriggers)
public:
    QString GetTabLgName() const { return TabLgName_->Value(); }
    // Checks the class name, its uniqueness and, when it would get one, the default parent's
    // existence before anything changes; then stores it, derives an empty physical name,
    // description and parent, and makes it the Id.
    void SetTabLgName(const QString& value);
    QString GetTabPhName() const { return TabPhName_->Value(); }
    // Upper-cased with STORAGEUPPERCASE; refuses a name unfit for SQL.
    void SetTabPhName(const QString& value);
    QString GetParentClassName() const { return ParentClassName_->Value(); }
    // A parent other than TPermaObject must be a table of this dictionary.
    void SetParentClassName(const QString& value);
    QString GetModuleName() const { return ModuleName_->Value(); }
    // Stored upper-cased.
    void SetModuleName(const QString& value);
    bool GetTabCache() const { return TabCache_->Value(); }
    // Setting one of TabCache and TabInMem clears the other.
    void SetTabCache(bool value);
    bool GetTabInMem() const { return TabInMem_->Value(); }
    void SetTabInMem(bool value);
    TTableType GetTableType() const;

    // The system triggers for the database build: the name TabPhName + "_" + ACF, AMC or SSA, and
    // the body of the table's trigger of that name, else one built from the templates (raising
    // for a missing template).
    void GetTriggerForAutoClassFields(TSQLType sqlType, QString& triggerName, QString& trgBody);
    void GetTriggerForAutoContainers(TSQLType sqlType, QString& triggerName, QString& trgBody);
    void GetTriggerForAudit(TSQLType sqlType, QString& triggerName, QString& trgBody);
    // A reference field that is not required.
    bool ContainsReferencesNullable();
    // A field on the master side of a container.
    bool ContainsMasterReferences();
    // The creation audit pair (with AddTriggersForAudit) or the last-update pair are fields.
    bool HasAuditingFields();

    // Finders, without regard to case; the first match or null.
    TDictField* GetFieldByPhName(const QString& name);
    TDictField* GetFieldByName(const QString& name);
    TDictIndex* GetIndexByName(const QString& name);
    TDictRelation* GetRelationByName(const QString& name);
    TDictTrigger* GetTriggerByName(const QString& name);
    TDictLayout* GetLayoutByName(const QString& name);
    TDictIndex* GetPrimaryKey();

    // Inheritance, run by BeforeStore: the root class's ID and DX, else the parent's fields
    // copied or refreshed (matched by logical name); the parent's layouts copied into a table
    // without layouts. A missing parent gives nothing.
    void UpdateInheritedFields();
    void UpdateInheritedLayouts();
    bool isInheritedField(TDictTable* parent, TDictField* field);
    void AddCustomField(const QString& nomeCampo, const QString& nomeproprieta, const QString& fieldDesc,
                        int lunghezza, bool isInherited);
    void CalcIdHelp();
    void AzzeraIdHelpDettagli();
    int GetLastFieldNumber();
    void SortFields();
    void RinumeraCampi(int step);
    void GetAttributeMasterAttr(const QString& masterClass, const QString& detailClass, const QString& masterField,
                                QString& attributeMasterAttr, QString& attributeMasterField);
    QString GetContainerOfReference(const QString& masterClass, const QString& containerField,
                                    const QString& detailClass);

    // Raises EPermaError when name is used by any dictionary object other than object.
    static void VerificaDuplicazioneNome(TPermaConnector* connector, const QString& name, TPermaObject* object);
    static int GetTablesCount(TPermaConnector* connector);
    // The first stored table whose physical name is name (without regard to case), with one
    // count for the caller; null when none. Answered from an index by physical name.
    static TDictTable* RetrieveByPhName(TPermaConnector* connector, const QString& name);
    static void GetCampiTabella(TPermaConnector* connector, const QString& tableName, TObjectList* campiTabella,
                                bool getBlobs);
    static QString GetCampiTabellaStr(TObjectList* campiTabella);
    static bool CheckStruttureIdentiche(TObjectList* fieldDefs1, TObjectList* fieldDefs2, QString& errorString);
    static bool CheckFieldDefIdentico(const AFieldDef* fieldDef1, const AFieldDef* fieldDef2, QString& errorString);
    static QString GetCampiChiave(TPermaConnector* connector, const QString& tableName);
    static QString GetCampiChiaveAsString(TPermaConnector* connector, const QString& tableName,
                                          const QString& tableAlias, const QString& operatoreConcatenazione);

    void CheckValues(TStringList* errorList) override;

protected:
    void AfterContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                            TPermaObject* object) override;
    void AfterCreateAttributes() override;
    void AfterRefresh() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void AfterDispose() override;
    // The index by physical name follows the name however it changes (a cancelled edit puts it
    // back past the setter).
    void AttributeChanged(TPermaAttribute* attribute) override;
    void BeforeCreateAttributes() override;
    void BeforeDispose() override;
    void BeforeStore() override;
    void Finalize() override;
    void RestoreState() override;
    QString GetCaption() const override;

private:
    // Records the stored physical name in the connector's index by physical name.
    void IndexStoredName();
    // The names the build writes into statements, as read from the file, pass the setters' checks.
    void CheckLoadedNames();

    // The Id under which the index by physical name knows this table; empty when it does not.
    QString indexedId_;
};

// A stored procedure, view or script: a named object of a module. Its attribute objects are made
// by its class, its time-stamp is not stored, it is kept among the objects held in memory and in
// its module's list, and its module name is stored upper-cased.
class TDictModuleMember : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
public:
    QString GetModuleName() const { return ModuleNameAttribute()->Value(); }
    void SetModuleName(const QString& value);

protected:
    // The class's ModuleName attribute.
    virtual TVtPermaString* ModuleNameAttribute() const = 0;
    // Makes the class's attribute objects (its MakeAttributeObjects).
    virtual void MakeOwnAttributes() = 0;
    // The names the build writes into statements, as read from a file, pass the setters' checks;
    // none by default.
    virtual void CheckLoadedNames() {}

    void BeforeCreateAttributes() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void AfterDispose() override;
    void BeforeDispose() override;
    void BeforeStore() override;
    void Finalize() override;
    void RestoreState() override;
};

class TDictStoredProc : public TDictModuleMember {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
    CORVIX_VT_ATTRIBUTES(TDictStoredProc, (TVtPermaString, SpLgName), (TVtPermaInteger, Id_Help),
                      (TVtPermaString, ModuleName), (TVtPermaMemo, SpMsSql), (TVtPermaMemo, SpOracle),
                      (TVtPermaMemo, SpDb2), (TVtPermaMemo, SpIB))
    CORVIX_VT_PROPERTY(QString, SpLgName)
    CORVIX_VT_VALUE(int, Id_Help)
    CORVIX_VT_PROPERTY(QString, ModuleName)
    CORVIX_VT_VALUE(QString, SpMsSql)
    CORVIX_VT_VALUE(QString, SpOracle)
    CORVIX_VT_VALUE(QString, SpDb2)
    CORVIX_VT_VALUE(QString, SpIB)
public:
    QString GetSpLgName() const { return SpLgName_->Value(); }
    void SetSpLgName(const QString& value);
    void CalcIdHelp();
    static int GetLastIDHelp(TPermaConnector* connector);
    static void CalcTuttiIdHelp(TPermaConnector* connector, bool azzera);
    static int GetStoredProcCount(TPermaConnector* connector);
    void CheckValues(TStringList* errorList) override;

protected:
    // A new one takes the next help number of its kind.
    void AfterCreate() override;
    void CheckLoadedNames() override;
    void AfterCreateAttributes() override;
    QString GetCaption() const override;
    TVtPermaString* ModuleNameAttribute() const override { return ModuleName_; }
    void MakeOwnAttributes() override { MakeAttributeObjects(); }
};

class TDictView : public TDictModuleMember {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
    CORVIX_VT_ATTRIBUTES(TDictView, (TVtPermaString, ViLgName), (TVtPermaInteger, Id_Help), (TVtPermaMemo, ViMsSql),
                      (TVtPermaMemo, ViOracle), (TVtPermaMemo, ViDb2), (TVtPermaMemo, ViIb),
                      (TVtPermaString, ModuleName))
    CORVIX_VT_PROPERTY(QString, ViLgName)
    CORVIX_VT_VALUE(int, Id_Help)
    CORVIX_VT_VALUE(QString, ViMsSql)
    CORVIX_VT_VALUE(QString, ViOracle)
    CORVIX_VT_VALUE(QString, ViDb2)
    CORVIX_VT_VALUE(QString, ViIb)
    CORVIX_VT_PROPERTY(QString, ModuleName)
public:
    QString GetViLgName() const { return ViLgName_->Value(); }
    void SetViLgName(const QString& value);
    void CalcIdHelp();
    static int GetLastIDHelp(TPermaConnector* connector);
    static void CalcTuttiIdHelp(TPermaConnector* connector, bool azzera);
    static int GetViewsCount(TPermaConnector* connector);
    void CheckValues(TStringList* errorList) override;

protected:
    // A new one takes the next help number of its kind.
    void AfterCreate() override;
    void CheckLoadedNames() override;
    void AfterCreateAttributes() override;
    QString GetCaption() const override;
    TVtPermaString* ModuleNameAttribute() const override { return ModuleName_; }
    void MakeOwnAttributes() override { MakeAttributeObjects(); }
};

class TDictScript : public TDictModuleMember {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_DICT_CLASS
    CORVIX_VT_ATTRIBUTES(TDictScript, (TVtPermaString, ScLgName), (TVtPermaInteger, Id_Help), (TVtPermaMemo, ScMsSql),
                      (TVtPermaMemo, ScOracle), (TVtPermaMemo, ScDb2), (TVtPermaMemo, ScIB),
                      (TVtPermaReference, ScriptType), (TVtPermaString, ScriptObject), (TVtPermaString, ModuleName))
    CORVIX_VT_PROPERTY(QString, ScLgName)
    CORVIX_VT_VALUE(int, Id_Help)
    CORVIX_VT_VALUE(QString, ScMsSql)
    CORVIX_VT_VALUE(QString, ScOracle)
    CORVIX_VT_VALUE(QString, ScDb2)
    CORVIX_VT_VALUE(QString, ScIB)
    CORVIX_VT_PROPERTY(corvix::TDictScriptType*, ScriptType)
    CORVIX_VT_PROPERTY(QString, ScriptObject)
    CORVIX_VT_PROPERTY(QString, ModuleName)
public:
    QString GetScLgName() const { return ScLgName_->Value(); }
    void SetScLgName(const QString& value);
    TDictScriptType* GetScriptType() const;
    // A script that is no table script loses its object; a default name follows.
    void SetScriptType(TDictScriptType* value);
    QString GetScriptObject() const { return ScriptObject_->Value(); }
    // The physical name of a stored table; a default name follows.
    void SetScriptObject(const QString& value);
    static int GetLastId_Help(TPermaConnector* connector);
    static int GetScriptsCount(TPermaConnector* connector);
    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreate() override;
    void AfterCreateAttributes() override;
    QString GetCaption() const override;
    TVtPermaString* ModuleNameAttribute() const override { return ModuleName_; }
    void MakeOwnAttributes() override { MakeAttributeObjects(); }
};

class TDictModule : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_ATTRIBUTES(TDictModule, (TVtPermaString, ModName), (TVtPermaString, SourcePath),
                      (TVtPermaString, ChildUnitPrefix), (TVtPermaInteger, Id_Help), (TVtPermaMemo, InterfUses),
                      (TVtPermaMemo, InterfConsts), (TVtPermaMemo, ImplemUses), (TVtPermaMemo, ResStrings),
                      (TVtPermaParts, DictClassList), (TVtPermaString, RepositoryPath))
    CORVIX_VT_PROPERTY(QString, ModName)
    CORVIX_VT_VALUE(QString, SourcePath)
    CORVIX_VT_VALUE(QString, ChildUnitPrefix)
    CORVIX_VT_VALUE(int, Id_Help)
    CORVIX_VT_VALUE(QString, InterfUses)
    CORVIX_VT_VALUE(QString, InterfConsts)
    CORVIX_VT_VALUE(QString, ImplemUses)
    CORVIX_VT_VALUE(QString, ResStrings)
    CORVIX_VT_VALUE(QString, RepositoryPath)
public:
    CORVIX_VT_CLASS_INFO(TDictObjectInfo)
    CORVIX_VT_PART_LIST(TDictObjectIdentifier, DictClassList, DictClassList, DictClassListCount, DictClassList)
public:
    QString GetModName() const { return ModName_->Value(); }
    // The module's Id becomes the name upper-cased.
    void SetModName(const QString& value);
    TVtPermaParts* DictClassList() const { return DictClassList_; }
    // The (class name, Id) pair listed once, compared without regard to case; adding stores the
    // module, removing does not.
    void AddDictClassToList(const QString& dictClassName, const QString& dictObjectId);
    void RemoveDictClassFromList(const QString& dictClassName, const QString& dictObjectId);
    TDictObjectIdentifier* GetDictClassIdentifierFromList(const QString& dictClassName, const QString& dictObjectId);
    // Drops the identifiers whose object is gone (the module is not stored); true when any was.
    bool ValidateDictClassList();
    // The Ids of the objects the module lists that name it as their module.
    QStringList Members() const;
    // Refuses, naming them, while objects still belong to the module: they could be neither
    // stored nor deleted without it.
    void CheckNoMembers() const;
    // Empty, or relative to the dictionary folder without a ".." part.
    static bool IsValidRepositoryPath(const QString& path);
    void CheckValues(TStringList* errorList) override;
    // The inherited check, then the repository path registered.
    void BeforePost() override;

protected:
    // A new module's unit goes to "..\src\", its child units take the prefix "M", its files stay in
    // the common folders.
    void AfterCreate() override;
    void AfterCreateAttributes() override;
    void AfterDispose() override;
    void AfterRefresh() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void BeforeCreateAttributes() override;
    // A module goes only when nothing is left in it.
    void BeforeDispose() override;
    // Refuses a repository path that is absolute or leaves the dictionary folder.
    void BeforeStore() override;
    QString GetCaption() const override;

private:
    // Registers a valid repository path with the connector's files accessor.
    void RegisterRepositoryPath();
};

// clang-format on

// --- routines ------------------------------------------------------------------------------------

// The dictionary's start-up, once: the four settings presets, then the fifteen classes registered;
// the dictionary classes' model entries are taken from the model resource when the process model
// lacks them.
void InitializeDictionary();

// Writes the allowed field kinds and types, the trigger types and the script types, each with
// its description in the current language; an unchanged one is not written again. Whether any
// had to be made.
bool CreateDictLookupObjects(TPermaConnector* connector);
// Releases what the list held, then fills it with every module, field type, field kind,
// trigger type, (with withTables) table, stored procedure, view and script, one count each.
void LoadDictionaryObjects(TPermaConnector* connector, TObjectList* list, bool withTables);
// Releases every object of the list, last to first, and empties it.
void ClearDictObjectList(TObjectList* list);
// The table of that class name (prefixed or not) from the list, else from the connector (and
// then added to the list); one count for the caller, null when none. A table found in the list
// gives its spelling to className.
TDictTable* FindOrRetrieveDictTable(TPermaConnector* connector, TObjectList* list, QString& className);
// Whether the table of that Id exists; its help number, description, class name and TabCache.
bool GetDictTableInfo(TPermaConnector* connector, const QString& className, int& idHelp, QString& description,
                      QString& tabLgName, bool& tabCache);

// The module upkeep of members: Id M's list gains (or loses) the pair (class name, object Id);
// nothing happens for an empty M or Id; EDictionaryError when there is no module M.
void AddDictClassToModule(TPermaConnector* connector, const QString& dictClassName, const QString& dictObjectId,
                          const QString& moduleId);
void RemoveDictClassFromModule(TPermaConnector* connector, const QString& dictClassName, const QString& dictObjectId,
                               const QString& moduleId);
// Prefixes storageName with the repository path of the module listing a table, view or stored
// procedure of that class name and Id (the one being stored: the module it is stored with).
// Answered from an index of the modules' lists kept by their stores and deletes.
void GetModuleStorageName(TPermaConnector* connector, const QString& className, const QString& objectId,
                          QString& storageName);
// The module with a repository path that cannot be used, as an error text naming module and path;
// empty for a usable one.
QString RepositoryPathProblem(const TDictModule* module);
// The members' files in a module's folder that no module lists are added to the module each names
// (the module stored), one note for each; EDictionaryError names a file that names another
// module, and a file that cannot be read is named with the cause.
QStringList AdoptUnlistedMembers(TPermaConnector* connector);
// Stores the table of an object file of another dictionary in module M unless a table of its Id
// exists (false). The class name and its parts' names are checked before anything is stored.
bool ImportDictTableFromXMLFile(const QString& fileName, const QString& moduleName, TPermaConnector* connector);

// The codes of the allowed field kinds and types.
bool IsAllowedFieldKind(int code);
bool IsAllowedFieldType(int code);

// Upkeep shared by the dictionary's classes, defined beside them (MDictionary*.cpp).
namespace dictionary {

// The module upkeep of a table, view, stored procedure or script, run from its hooks: the store
// or delete is refused for a module that does not exist; the lists change only after the file
// operation succeeded (MDictionaryModules.cpp).
void ModuleMemberBeforeStore(TPermaObject* member, const QString& moduleName);
void ModuleMemberAfterStore(TPermaObject* member);
void ModuleMemberBeforeDispose(TPermaObject* member, const QString& moduleName);
void ModuleMemberAfterDispose(TPermaObject* member);
// The store or delete failed: what it began is dropped.
void ModuleMemberChangeFailed(TPermaObject* member);
// The connector's index of the module lists is read from the files again at its next use.
void ForgetModuleIndex(TPermaConnector* connector);
template <class T>
void ModuleMemberBeforeStore(T* member)
{
    ModuleMemberBeforeStore(member, member->GetModuleName());
}
template <class T>
void ModuleMemberBeforeDispose(T* member)
{
    ModuleMemberBeforeDispose(member, member->GetModuleName());
}

// Raises for a name unfit for SQL (EDictionaryError) or used by a dictionary object other than
// object (EPermaError).
void CheckObjectName(TPermaObject* object, const QString& name);
// A name read from the object's file passes CheckSqlName, or raises EDictionaryError naming the
// file, the field and the fault.
void CheckLoadedName(TPermaObject* object, const QString& field, const QString& name);

}  // namespace dictionary

}  // namespace corvix
