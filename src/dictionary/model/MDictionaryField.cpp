// The parts of a table: fields with their kinds, types and input rules, indexes, relations,
// triggers and layouts.
#include "MDictionary.h"

#include "CheckedMath.h"
#include "DictionaryObjects.h"
#include "Formats.h"

#include <initializer_list>

namespace corvix {

using namespace dictionary;

namespace {

bool TypeIn(int type, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), type) != codes.end();
}

TDictTable* OwningTable(const TPermaObject* part)
{
    // A part without owner yields null.
    return part->Owner() ? CheckedCast<TDictTable>(part->Owner()) : nullptr;
}

// A derived value written into its attribute as it is (never refused for its length). Reading is
// no edit: the attribute keeps the value for the next write, but neither it nor its object (nor
// the table owning it) counts as changed.
QString KeepDerived(TPermaString* attribute, const QString& value)
{
    // The qualified call writes through TPermaString's own SetValue, skipping any override, while
    // the owner's change tracking is off. The value is returned, so a getter can return it
    // directly.
    WithChangesDisabled(attribute->Owner(), [&] { attribute->TPermaString::SetValue(value); });
    return value;
}

template <class Attribute>
int KeepDerived(Attribute* attribute, int value)
{
    // The same write for integer attributes; any attribute type with Owner() and SetValue(int)
    // fits.
    WithChangesDisabled(attribute->Owner(), [&] { attribute->SetValue(value); });
    return value;
}

QString OwnerName(const TPermaObject* part)
{
    const TDictTable* table = OwningTable(part);
    return table ? table->GetTabLgName() : QString();
}

// The name setter shared by indexes, relations and triggers.
void SetPartName(TPermaObject* part, TPermaString* attribute, const QString& value)
{
    // The name is checked as given before anything is written, then stored in storage case.
    CheckObjectName(part, value);
    attribute->SetValue(StorageCase(value));
}

// The first free numbered name for a part: the owner's name followed by each number; a part of
// the owner with the candidate (found) ends the search when it is this one.
template <class Find>
void CalcPartName(TPermaObject* part, TPermaString* attribute, int first, int step, int last, Find find)
{
    const TDictTable* table = OwningTable(part);
    // A part without table, or whose table has no logical name, keeps its current name.
    if (!table || table->GetTabLgName().isEmpty())
        return;
    // E.g. indexes of ORDERS try ORDERS1 up to ORDERS99, and relations try ORDERS10, ORDERS20 up
    // to ORDERS9990. If this part already holds a candidate, its name stays as it is.
    for (int n = first; n <= last; n += step) {
        const QString candidate = table->GetTabLgName() + QString::number(n);
        if (TPermaObject* existing = find(candidate)) {
            if (existing == part)
                return;
            continue;
        }
        // A candidate that this check rejects with EPermaError is skipped. When every number is
        // taken, the attribute is left unchanged.
        try {
            TDictTable::VerificaDuplicazioneNome(part->Connector(), candidate, part);
        } catch (const EPermaError&) {
            continue;
        }
        attribute->SetValue(candidate);
        return;
    }
}

int OwnerHelpNumber(const TPermaObject* part)
{
    const TDictTable* table = OwningTable(part);
    // 0 when the part has no table.
    return table ? table->GetId_help() : 0;
}

// The help number of an element: its table's number x 10000 + the element's own offset. A table
// number too large for that raises EIntOverflow instead of numbering the element wrong.
int ElementHelpNumber(int tableNumber, int offset)
{
    // E.g. table 12 with offset 3 gives 120003. Fields use their 1-based position, indexes 900
    // plus a count, relations 950 plus a count, and triggers 9900 plus a count.
    return CheckedAdd(CheckedMultiply(tableNumber, 10000), offset);
}

}  // namespace

// --- TDictField ----------------------------------------------------------------------------------

TDictTable* TDictField::OwnerTable() const
{
    return OwningTable(this);
}

QString TDictField::GetFldLgTab()
{
    // The owning table's logical name, or empty when unowned, stored without marking anything
    // changed.
    return KeepDerived(FldLgTab_, OwnerName(this));
}

int TDictField::GetFldNumFld()
{
    TDictTable* table = OwnerTable();
    const int index = table ? table->IndexOfDictField(this) : -1;
    // The 1-based position in the owner's field list; a field with no owner, or one not found in
    // it, gets 1.
    return KeepDerived(FldNumFld_, index < 0 ? 1 : index + 1);
}

QString TDictField::GetDesType()
{
    TDictFieldType* type = GetFldType();
    return KeepDerived(DesType_, type ? type->GetDescription() : QString());
}

QString TDictField::GetDesKind()
{
    TDictFieldKind* kind = GetFldKind();
    return KeepDerived(DesKind_, kind ? kind->GetDescription() : QString());
}

TDictField* TDictField::SiblingWithPhName(const QString& name) const
{
    TDictTable* table = OwnerTable();
    if (!table)
        return nullptr;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        if (field != this && SameName(field->GetFldPhName(), name))
            return field;
    }
    return nullptr;
}

QString TDictField::StoredPhName(const QString& name)
{
    return StorageCase(name);
}

void TDictField::CheckPhName(const QString& stored) const
{
    // The column name reaches SQL unquoted, and two columns of a table differ without regard to case.
    CheckSqlName(stored);
    // An empty name skips the sibling check, so several fields without a physical name may
    // coexist.
    if (!stored.isEmpty())
        if (TDictField* other = SiblingWithPhName(stored))
            throw EPermaError(WexgGlobal::MsgErrNomeCampoRiutilizzato()(other->GetFldPhName()));
}

void TDictField::SetFldLgName(const QString& value)
{
    // Logical names are compared exactly, case included, with every other field, before anything
    // is written.
    if (TDictTable* table = OwnerTable())
        for (int i = 0; i < table->DictFieldCount(); ++i) {
            TDictField* field = table->GetDictFields(i);
            if (field != this && field->GetFldLgName() == value)
                throw EPermaError(WexgGlobal::MsgErrNomeCampoRiutilizzato()(field->GetFldLgName()));
        }
    const auto& settings = Settings();
    // A physical name is derived only for a non-empty logical name on a field that has none yet.
    // It takes the underscored form only when both the upper-case and the underscore storage
    // settings are on.
    const bool derivePhName = !value.isEmpty() && GetFldPhName().isEmpty();
    const QString phName =
        settings.StorageUpperCase && settings.StorageWithUnderscores ? UnderscoredStorageName(value) : value;
    // A derived physical name is checked before anything changes.
    if (derivePhName)
        CheckPhName(StoredPhName(phName));
    FldLgName_->SetValue(value);
    // Clearing the logical name stops here; the physical name, description and captions keep their
    // values.
    if (value.isEmpty())
        return;
    if (derivePhName)
        SetFldPhName(phName);
    // Filled only while empty, e.g. FIRST_NAME gives "FIRST NAME" unless the spaced form is set.
    if (GetDescription().isEmpty())
        Description_->SetValue(settings.SpacedFieldDescription ? SpacedDescription(value)
                                                               : QString(value).replace(u'_', u' '));
    // Column title and edit caption copy the description only while empty, and the copy is not
    // counted as a change.
    if (GetFldColTit().isEmpty())
        KeepDerived(FldColTit_, GetDescription());
    if (GetFldEditCap().isEmpty())
        KeepDerived(FldEditCap_, GetDescription());
}

void TDictField::SetFldPhName(const QString& value)
{
    // Checked in stored case, so the sibling comparison sees the name as it will be saved.
    const QString stored = StoredPhName(value);
    CheckPhName(stored);
    FldPhName_->SetValue(stored);
}

TDictFieldKind* TDictField::GetFldKind() const
{
    return static_cast<TDictFieldKind*>(FldKind_->Value());
}

void TDictField::SetFldKind(TDictFieldKind* value)
{
    // A null kind passes and just clears the reference. A disallowed kind throws before the write.
    if (value && !IsAllowedFieldKind(value->FieldKind()))
        throw EPermaError(WexgGlobal::MsgErrTipologiaCampoNonAmmessa()(value->FieldKindStr()));
    FldKind_->SetValue(value);
}

TDictFieldType* TDictField::GetFldType() const
{
    return static_cast<TDictFieldType*>(FldType_->Value());
}

void TDictField::SetFldType(TDictFieldType* value)
{
    if (value && !IsAllowedFieldType(value->FieldType()))
        throw EPermaError(WexgGlobal::MsgErrTipoCampoNonAmmesso()(value->FieldTypeStr()));
    FldType_->SetValue(value);
    // After a type change, every input the new type does not take is reset, so no stale value
    // outlives a type switch. A null type leaves the rest alone.
    if (!value)
        return;
    if (!isLengthInput())
        SetFldLen(0);
    if (!isMinMaxInput()) {
        SetFldMinVal(0);
        SetFldMaxVal(0);
    }
    if (!isDecimalsInput())
        SetFldDec(0);
    if (!isPrecisionInput())
        SetFldPrcsn(0);
    if (!isLocalizedField())
        SetFldLocalized(false);
    if (!isDisplayWidthInput())
        SetFldDispWidth(0);
    if (!isReferenceInput())
        SetFldLkTable(QString());
    if (!isContainerInput())
        SetFldContainer(QString());
    // The defaults below run after the resets. Image links get length 100, currency gets 2
    // decimals when it has none, and types 2, 3 and 25 get a starting length when theirs is 0.
    if (isImageLinkField())
        SetFldLen(100);
    if (isCurrencyField() && GetFldDec() == 0)
        SetFldDec(2);
    const int type = FieldType();
    if (type == 2 && GetFldLen() == 0)
        SetFldLen(3);
    if ((type == 3 || type == 25) && GetFldLen() == 0)
        SetFldLen(10);
}

void TDictField::SetFldLen(int value)
{
    if (value < 0)
        throw EPermaError(WexgGlobal::MsgErrLenCampoMinoreDiZero());
    const int previous = GetFldLen();
    FldLen_->SetValue(value);
    // A new positive length also becomes the display width; e.g. 0 to 40 sets width 40. Setting
    // the same length again, or 0, leaves the width unchanged.
    if (value != previous && value > 0)
        SetFldDispWidth(value);
}

void TDictField::SetFldDec(int value)
{
    if (value < 0)
        throw EPermaError(WexgGlobal::MsgErrDecCampoMinoreDiZero());
    // A type without decimals stores 0 whatever value is passed.
    FldDec_->SetValue(isDecimalsInput() ? value : 0);
}

void TDictField::SetFldPrcsn(int value)
{
    if (value < 0)
        throw EPermaError(WexgGlobal::MsgErrPrecCampoMinoreDiZero());
    // A type without precision stores 0 whatever value is passed.
    FldPrcsn_->SetValue(isPrecisionInput() ? value : 0);
}

void TDictField::SetDescription(const QString& value)
{
    const QString old = GetDescription();
    TVtPermaObject::SetDescription(value);
    const QString now = GetDescription();
    // Title and caption follow the description while they are empty or still equal to the old one,
    // cut to 30 characters, so a hand-edited title is kept. The value read back after the base
    // setter is the one copied.
    if (GetFldColTit().isEmpty() || GetFldColTit() == old)
        SetFldColTit(now.left(30));
    if (GetFldEditCap().isEmpty() || GetFldEditCap() == old)
        SetFldEditCap(now.left(30));
}

void TDictField::SetDescription2(const QString& value)
{
    const QString old = GetDescription2();
    // The same following rule for the second description, written directly without a base setter.
    Description2_->SetValue(value);
    if (GetFldColTit2().isEmpty() || GetFldColTit2() == old)
        SetFldColTit2(value.left(30));
    if (GetFldEditCap2().isEmpty() || GetFldEditCap2() == old)
        SetFldEditCap2(value.left(30));
}

void TDictField::SetFldContentType(int value)
{
    FldContentType_->SetValue(value);
    // A non-zero content type clears the reference class, and with it the reference table.
    if (value != 0)
        SetFldLkClass(QString());
}

void TDictField::SetFldLkClass(const QString& value)
{
    // An empty class clears the table. Otherwise an unknown class raises before anything is
    // written, and a known one copies its table's physical name.
    if (value.isEmpty())
        SetFldLkTable(QString());
    else {
        TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(Connector(), value);
        if (!table)
            RaiseDictionaryError(WexgGlobal::MsgErrClasseNonTrovata()(value));
        SetFldLkTable(table->GetTabPhName());
    }
    FldLkClass_->SetValue(value);
}

int TDictField::FieldType() const
{
    // The referenced type's object id as an integer, or 0 without a type; FieldKind falls back to
    // 3 instead.
    return FldType_->HasReference() ? StrToInt(FldType_->ObjectId()) : 0;
}

int TDictField::FieldKind() const
{
    return FldKind_->HasReference() ? StrToInt(FldKind_->ObjectId()) : 3;
}

bool TDictField::isLengthInput() const
{
    // Each is*Input test compares FieldType with a fixed list. These lists decide which attributes
    // SetFldType resets and which ones UpdateRequiredInputs marks as required.
    return TypeIn(FieldType(), {1, 12, 13, 17, 27, 30, 31});
}

bool TDictField::isMinMaxInput() const
{
    return TypeIn(FieldType(), {2, 3, 6, 7, 8});
}

bool TDictField::isDecimalsInput() const
{
    return TypeIn(FieldType(), {6, 7, 8});
}

bool TDictField::isPrecisionInput() const
{
    return FieldType() == 8;
}

bool TDictField::isLocalizedField() const
{
    return TypeIn(FieldType(), {1, 16, 17, 18, 23, 24, 27, 30, 31, 39});
}

bool TDictField::isDisplayWidthInput() const
{
    return TypeIn(FieldType(), {1, 2, 3, 4, 6, 13, 15, 16, 17, 18, 23, 25, 27, 30, 31, 39});
}

bool TDictField::isReferenceInput() const
{
    return TypeIn(FieldType(), {dftMultiValue, dftReference, dftContainer});
}

bool TDictField::isContainerInput() const
{
    return TypeIn(FieldType(), {dftReference, dftContainer});
}

bool TDictField::isValidCharInput() const
{
    return TypeIn(FieldType(), {1, 16, 23, 27, 39});
}

bool TDictField::isContentTypeInput() const
{
    return FieldType() == dftMultiValue;
}

bool TDictField::isCharCaseInput() const
{
    return TypeIn(FieldType(), {1, 16, 18, 23, 27, 39});
}

bool TDictField::isValidEditMask() const
{
    return TypeIn(FieldType(), {1, 9, 10, 11, 36});
}

bool TDictField::isImageLinkField() const
{
    return FieldType() == dftMultiValueImage;
}

bool TDictField::isCurrencyField() const
{
    return FieldType() == 7;
}

namespace {

// A class that does not exist counts as not embedded.
bool IsEmbeddedClass(TPermaConnector* connector, const QString& className)
{
    int idHelp = 0;
    QString description;
    QString tabLgName;
    bool tabCache = false;
    // An empty class name returns before the dictionary lookup.
    return !className.isEmpty() && GetDictTableInfo(connector, className, idHelp, description, tabLgName, tabCache) &&
           tabCache;
}

}  // namespace

bool TDictField::IsReferenceField() const
{
    // This matches the definition build, where a reference to a class with the cache flag becomes
    // one blob instead of a CLASS and ID pair.
    return FieldType() == dftReference && !IsEmbeddedClass(Connector(), GetFldLkClass());
}

bool TDictField::IsMasterContainerField() const
{
    return FieldType() == dftReference && !GetFldContainer().isEmpty() &&
           !IsEmbeddedClass(Connector(), GetFldLkClass());
}

bool TDictField::isServerSideAuditingField() const
{
    const auto& settings = Settings();
    const QString name = GetFldPhName();
    // Compares the physical name, without regard to case, with the four audit field names from the
    // settings.
    return SameName(name, settings.AuditCreationTimeStampField) || SameName(name, settings.AuditCreationUserIdField) ||
           SameName(name, settings.AuditLastUpdateTimeStampField) ||
           SameName(name, settings.AuditLastUpdateUserIdField);
}

void TDictField::SetFieldDef(AFieldDef* fieldDef, bool bcdToFloat)
{
    int type = FieldType();
    // With bcdToFloat, a type-8 field is described as type 6, which also drops its precision
    // below.
    if (type == 8 && bcdToFloat)
        type = 6;
    fieldDef->Name = GetFldPhName();
    fieldDef->DataType = static_cast<TFieldType>(type);
    fieldDef->Size = TypeIn(type, {1, 13, 16, 17, 23, 27, 30, 31, 39}) ? GetFldLen() : 0;
    fieldDef->Precision = type == 8 ? GetFldPrcsn() : 0;
    // For types 6, 7 and 8, Size carries the decimal count and overwrites the size set just above.
    if (TypeIn(type, {6, 7, 8}))
        fieldDef->Size = GetFldDec();
}

void TDictField::CalcIdHelp()
{
    const int tableNumber = OwnerHelpNumber(this);
    // A table without help number (0) leaves the field's own number unchanged.
    if (tableNumber != 0)
        SetId_help(ElementHelpNumber(tableNumber, GetFldNumFld()));
}

bool TDictField::MultiValueReferenceMissing() const
{
    // Type 13 with content type 0 needs both a lookup table and a lookup class.
    return FieldType() == 13 && GetFldContentType() == 0 && (GetFldLkTable().isEmpty() || GetFldLkClass().isEmpty());
}

void TDictField::CheckMultiValueReference()
{
    if (FieldType() != 13)
        return;
    // Raises before the store. A non-zero content type instead clears both lookup values, writing
    // the class attribute directly so that SetFldLkClass's lookup does not run.
    if (MultiValueReferenceMissing())
        RaiseDictionaryError(WexgGlobal::MsgErrReferenceRequired());
    if (GetFldContentType() != 0) {
        SetFldLkTable(QString());
        FldLkClass_->SetValue(QString());
    }
}

void TDictField::UpdateRequiredInputs()
{
    // Run again whenever the type may have changed, so the required flags match the current type.
    FldLen_->SetRequired(isLengthInput());
    FldDec_->SetRequired(isDecimalsInput());
    FldPrcsn_->SetRequired(isPrecisionInput());
}

void TDictField::CheckValues(TStringList* errorList)
{
    TVtPermaObject::CheckValues(errorList);
    UpdateRequiredInputs();
    // Marks where this object's attribute errors begin, so only those lines are scanned for the
    // length line.
    const int first = errorList->Count();
    CheckAttributeValues(this, errorList);
    // A length of 0 shows as 0, not as an empty box: its line says what is wrong with the value.
    if (!isLengthInput() || GetFldLen() != 0)
        return;
    const QString lengthLine = RequiredAttributeLine(this, QStringLiteral("FldLen"));
    // The generic required line for FldLen is replaced in place by the message built from the
    // attribute's check name.
    for (int i = first; i < errorList->Count(); ++i)
        if (errorList->Strings(i) == lengthLine)
            errorList->SetStrings(
                i, WexgGlobal::MsgErrCampoNonMaggioreDiZero()(AttributeCheckName(this, QStringLiteral("FldLen"))));
}

void TDictField::AfterCreate()
{
    TVtPermaObject::AfterCreate();
    // A new field starts with the stored type of id 1 and kind of id 0 when those exist. Going
    // through the setters applies their resets and checks.
    TPermaHolder<TDictFieldType> type = RetrieveStored<TDictFieldType>(Connector(), QStringLiteral("1"));
    TPermaHolder<TDictFieldKind> kind = RetrieveStored<TDictFieldKind>(Connector(), QStringLiteral("0"));
    if (type)
        SetFldType(type.Get());
    if (kind)
        SetFldKind(kind.Get());
}

void TDictField::AfterCreateAttributes()
{
    TVtPermaObject::AfterCreateAttributes();
    // Fixed required flags first; the type-dependent ones follow through UpdateRequiredInputs.
    FldPhName_->SetRequired(true);
    FldLgName_->SetRequired(true);
    FldType_->SetRequired(true);
    FldKind_->SetRequired(true);
    UpdateRequiredInputs();
}

void TDictField::BeforeCreateAttributes()
{
    TVtPermaObject::BeforeCreateAttributes();
    // The attribute objects are made here, after the base step, so AfterCreateAttributes can flag
    // them.
    MakeAttributeObjects();
}

void TDictField::BeforeStore()
{
    TVtPermaObject::BeforeStore();
    // Runs before the timestamp is reset, so an incomplete multi-value reference stops the store.
    CheckMultiValueReference();
    SetUpdateTimeStamp(0);
}

QString TDictField::GetCaption() const
{
    return GetFldLgName() + u'|' + GetDescription();
}

// --- TDictIndex ----------------------------------------------------------------------------------

QString TDictIndex::GetKeyLgTab()
{
    return KeepDerived(KeyLgTab_, OwnerName(this));
}

TDictTable* TDictIndex::OwnerTable() const
{
    return OwningTable(this);
}

void TDictIndex::CalcIdHelp(int indexCount)
{
    // With no table help number the result is just 900 plus the count.
    SetId_Help(ElementHelpNumber(OwnerHelpNumber(this), 900 + indexCount));
}

void TDictIndex::CalcName()
{
    TDictTable* table = OwnerTable();
    // The lambda runs only after CalcPartName has found a table, so table is non-null when it is
    // called.
    CalcPartName(this, KeyLgName_, 1, 1, 99, [table](const QString& name) { return table->GetIndexByName(name); });
}

void TDictIndex::CheckValues(TStringList* errorList)
{
    TVtPermaObject::CheckValues(errorList);
    CheckAttributeValues(this, errorList);
}

void TDictIndex::AfterCreateAttributes()
{
    TVtPermaObject::AfterCreateAttributes();
    KeyFlds_->SetRequired(true);
    KeyLgName_->SetRequired(true);
    KeyLgTab_->SetRequired(true);
}

void TDictIndex::BeforeCreateAttributes()
{
    TVtPermaObject::BeforeCreateAttributes();
    MakeAttributeObjects();
}

QString TDictIndex::GetCaption() const
{
    return GetKeyLgName();
}

// --- TDictRelation -------------------------------------------------------------------------------

QString TDictRelation::GetRelLgTab()
{
    return KeepDerived(RelLgTab_, OwnerName(this));
}

void TDictRelation::SetRelName(const QString& value)
{
    SetPartName(this, RelName_, value);
}

TDictTable* TDictRelation::OwnerTable() const
{
    return OwningTable(this);
}

void TDictRelation::CalcIdHelp(int relationCount)
{
    SetId_Help(ElementHelpNumber(OwnerHelpNumber(this), 950 + relationCount));
}

void TDictRelation::CalcName()
{
    TDictTable* table = OwnerTable();
    // Relation names step by 10, from 10 up to 9990.
    CalcPartName(this, RelName_, 10, 10, 9990, [table](const QString& name) { return table->GetRelationByName(name); });
}

void TDictRelation::CheckValues(TStringList* errorList)
{
    TVtPermaObject::CheckValues(errorList);
    CheckAttributeValues(this, errorList);
}

void TDictRelation::AfterCreateAttributes()
{
    TVtPermaObject::AfterCreateAttributes();
    // Every listed attribute of a relation is required.
    for (auto* attribute : {RelLgTab_, RelLgTFlds_, RelLkTFlds_, RelLookTab_, RelName_, RelUpdMode_})
        attribute->SetRequired(true);
}

void TDictRelation::BeforeCreateAttributes()
{
    TVtPermaObject::BeforeCreateAttributes();
    MakeAttributeObjects();
}

QString TDictRelation::GetCaption() const
{
    return GetRelName();
}

// --- TDictTrigger --------------------------------------------------------------------------------

QString TDictTrigger::GetTrgLgTab()
{
    return KeepDerived(TrgLgTab_, OwnerName(this));
}

void TDictTrigger::SetTrgName(const QString& value)
{
    SetPartName(this, TrgName_, value);
}

TDictTriggerType* TDictTrigger::GetTrgAuto() const
{
    return static_cast<TDictTriggerType*>(TrgAuto_->Value());
}

TDictTable* TDictTrigger::OwnerTable() const
{
    return OwningTable(this);
}

void TDictTrigger::CalcIdHelp(int triggerCount)
{
    // Trigger numbers start at 9900 plus the count, on top of the table's number times 10000.
    SetId_Help(ElementHelpNumber(OwnerHelpNumber(this), 9900 + triggerCount));
}

void TDictTrigger::CheckValues(TStringList* errorList)
{
    TVtPermaObject::CheckValues(errorList);
    CheckAttributeValues(this, errorList);
}

void TDictTrigger::AfterCreateAttributes()
{
    TVtPermaObject::AfterCreateAttributes();
    TrgLgTab_->SetRequired(true);
    TrgName_->SetRequired(true);
}

void TDictTrigger::BeforeCreateAttributes()
{
    TVtPermaObject::BeforeCreateAttributes();
    MakeAttributeObjects();
}

QString TDictTrigger::GetCaption() const
{
    return GetTrgName() + u'|' + GetDescription();
}

// --- TDictLayout ---------------------------------------------------------------------------------

QString TDictLayout::GetLayLgTab()
{
    return KeepDerived(LayLgTab_, OwnerName(this));
}

TDictTable* TDictLayout::OwnerTable() const
{
    return OwningTable(this);
}

void TDictLayout::BeforeStore()
{
    TVtPermaObject::BeforeStore();
    // Like fields, a layout's update timestamp is set to 0 before each store.
    SetUpdateTimeStamp(0);
}

}  // namespace corvix
