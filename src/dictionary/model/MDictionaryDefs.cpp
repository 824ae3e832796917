// A dictionary class as the field, default and index definitions of its physical table; the
// framework's base classes.
#include "MDictionaryDefs.h"

#include "DictionaryObjects.h"
#include "Formats.h"
#include "MDictionary.h"
#include "StringList.h"
#include "VtMultiLanguage.h"
#include "WexgGlobal.h"
#include "db/Fields.h"

#include <QSet>
#include <QtDebug>

#include <algorithm>

namespace corvix {

using namespace dictionary;

namespace {

// The most names an index field list may hold.
constexpr int MaxIndexFields = 101;

// The framework's own columns and fixed names.
const QString ClassColumn = QStringLiteral("CLASS");
const QString IdColumn = QStringLiteral("ID");
const QString UpdateCountColumn = QStringLiteral("UPDATECOUNT");
const QString DxName = QStringLiteral("DX");
const QString UpdTimeStampName = QStringLiteral("UPDTIMESTAMP");
// Used as the UPDTIMESTAMP column's default in place of the field's own default, so the database
// fills the stamp on insert.
const QString UpdTimeStampDefault = QStringLiteral("CAST(CURRENT_TIMESTAMP AS TIMESTAMP)");

// Codes matched against TDictField::FieldType and FieldKind, or cast to TFieldType when a column
// is appended. DefaultDxSize is the DX length used when the dictionary gives none.
constexpr int TypeString = 1;
constexpr int TypeInteger = 3;
constexpr int TypeBlob = 15;
constexpr int TypeMemo = 16;
constexpr int TypeReference = 28;
constexpr int TypeContainer = 29;
constexpr int KindReadOnlyContainer = 1;
constexpr int DefaultDxSize = 200;

// An empty std::function tests false, so without a receiver the text goes unquoted to Qt's warning
// log.
void Warn(const TDictDefsWarningEvent& onWarning, const QString& text)
{
    if (onWarning)
        onWarning(text);
    else
        qWarning().noquote() << text;
}

// The builder of one table's columns: each definition appended with its default.
class TFieldDefsBuilder {
public:
    // Keeps references to the caller's lists and receiver, so the builder must not outlive the
    // call that made it.
    TFieldDefsBuilder(TDictTable* table, TFieldDefs& fieldDefs, TStringList& defaultValues,
                      const TDictDefsWarningEvent& onWarning)
        : table_(table), fieldDefs_(fieldDefs), defaultValues_(defaultValues), onWarning_(onWarning)
    {}

    // Each column gets exactly one entry in defaultValues, so the two lists stay index-aligned:
    // the default of fieldDefs[i] is defaultValues[i], and an empty string means none.
    TFieldDef* Append(const QString& name, int typeCode, int size, bool required, const QString& defaultValue)
    {
        TFieldDef* def = fieldDefs_.Add(name, static_cast<TFieldType>(typeCode), size, required);
        defaultValues_.Add(defaultValue);
        return def;
    }

    // The concrete class named in a CLASS column's default: empty without AutoClassFields.
    static QString ClassDefault(const QString& className)
    {
        return Settings().AutoClassFields ? WexgGlobal::ChildClassName(className) : QString();
    }

    // A reference to a class whose dictionary info carries the cache flag is stored as one blob
    // under its logical name. Any other reference becomes two string columns of ClassColumnSize;
    // e.g. physical name CUST gives CUSTCLASS and CUSTID. A missing class is warned about but
    // still gets both columns, with an empty CLASS default.
    void AppendReference(TDictField* field)
    {
        int idHelp = 0;
        bool tabCache = false;
        QString description, tabLgName;
        const QString className = field->GetFldLkClass();
        const bool exists = GetDictTableInfo(table_->Connector(), className, idHelp, description, tabLgName, tabCache);
        const bool required = field->GetFldRqd();
        if (exists && tabCache) {
            Append(field->GetFldLgName().toUpper(), TypeBlob, 0, required, {});
            return;
        }
        if (!exists)
            Warn(onWarning_,
                 WexgGlobal::MsgErrClasseRiferitaNonEsiste()(table_->GetTabPhName(), field->GetFldPhName(), className));
        const QString name = field->GetFldPhName().toUpper();
        Append(name + ClassColumn, TypeString, ClassColumnSize, required, exists ? ClassDefault(tabLgName) : QString());
        Append(name + IdColumn, TypeString, ClassColumnSize, required, field->GetFldDflVal());
    }

    // A field of kind KindReadOnlyContainer gets no column. The name is the storage-cased physical
    // name when UseBlobStorageNames is set, otherwise the logical name as written.
    void AppendContainer(TDictField* field, bool containersAsMemo)
    {
        if (field->FieldKind() == KindReadOnlyContainer)
            return;
        const QString name =
            Settings().UseBlobStorageNames ? StorageCase(field->GetFldPhName()) : field->GetFldLgName();
        Append(name, containersAsMemo ? TypeMemo : TypeBlob, 0, field->GetFldRqd(), {});
    }

    // In framework mode an ID field is preceded by CLASS and takes ClassColumnSize. DX under a
    // framework base class gets DefaultDxSize when its length is 0 or less. UPDTIMESTAMP gets size
    // 0. Any other inherited field is skipped, because the checks run in this order.
    void AppendColumn(TDictField* field, bool forPermaObjects, bool multilanguage)
    {
        const QString phName = field->GetFldPhName();
        const bool isId = SameName(phName, IdColumn);
        const bool isUpdTimeStamp = SameName(phName, UpdTimeStampName);
        int size = field->GetFldLen();
        if (forPermaObjects) {
            if (isId) {
                Append(ClassColumn, TypeString, ClassColumnSize, true, ClassDefault(table_->GetTabLgName()));
                size = ClassColumnSize;
            } else if (SameName(phName, DxName) && IsFrameworkBaseClass(table_->GetParentClassName())) {
                size = size > 0 ? size : DefaultDxSize;
            } else if (isUpdTimeStamp) {
                size = 0;
            } else if (field->GetFldInherited()) {
                return;
            }
        }
        const int typeCode = field->FieldType();
        // The size is passed only for types that take a length, so the forced ID and DX sizes take
        // effect only when the field's type takes one.
        TFieldDef* def = Append(phName.toUpper(), typeCode, field->isLengthInput() ? size : 0, field->GetFldRqd(),
                                isUpdTimeStamp ? UpdTimeStampDefault : field->GetFldDflVal());
        def->Precision = field->GetFldPrcsn();
        def->Attributes.setFlag(faReadonly, field->GetFldRdOnly());
        // Appended after the ID column itself, which gives the order CLASS, ID, UPDATECOUNT.
        if (forPermaObjects && isId)
            Append(UpdateCountColumn, TypeInteger, 0, false, QStringLiteral("0"));
        // The localized copies follow their source column directly in the list.
        if (multilanguage && field->GetFldLocalized())
            AppendLocalizedCopies(*def);
    }

private:
    // A copy of the column per data language, in the order of the language table, never required.
    void AppendLocalizedCopies(const TFieldDef& source)
    {
        // Entries are trimmed and compared without regard to case. The loop walks
        // AppLanguageCodes, so the copies follow that table's order, not the order in
        // DataLanguages; a listed code C and source NAME give C_NAME.
        const QStringList languages = DataLanguages().split(QLatin1Char(';'));
        for (const char* code : AppLanguageCodes) {
            const QString languageCode = QLatin1String(code);
            const bool listed = std::any_of(languages.begin(), languages.end(), [&](const QString& entry) {
                return SameName(entry.trimmed(), languageCode);
            });
            if (!listed)
                continue;
            TFieldDef* copy = Append(languageCode + u'_' + source.Name, source.DataType, source.Size, false, {});
            copy->Precision = source.Precision;
            copy->Attributes = source.Attributes;
            // Runs after Attributes is copied, so the copy is not required whatever the source's
            // attributes held.
            copy->SetRequired(false);
            copy->InternalCalcField = source.InternalCalcField;
        }
    }

    TDictTable* table_;
    TFieldDefs& fieldDefs_;
    TStringList& defaultValues_;
    const TDictDefsWarningEvent& onWarning_;
};

// The framework-mode field list of an index: each reference field N becomes NCLASS;NID.
QString PermaIndexFields(const QStringList& names, const QSet<QString>& columns)
{
    QStringList fields;
    for (const QString& name : names) {
        const QString upper = name.toUpper();
        // A name counts as a reference only when both built columns exist, compared upper-cased.
        // E.g. CUST;NAME with CUSTCLASS and CUSTID built gives CUSTCLASS;CUSTID;NAME, with each
        // name kept in its given case.
        if (columns.contains(upper + ClassColumn) && columns.contains(upper + IdColumn))
            fields << name + ClassColumn << name + IdColumn;
        else
            fields << name;
    }
    return fields.join(u';');
}

// In framework mode the dictionary's primary flag is dropped, because the CLASS;ID index built
// first is the primary one.
TIndexOptions IndexOptions(TDictIndex* index, bool forPermaObjects)
{
    TIndexOptions options;
    if (!forPermaObjects && index->GetKeyPrimary())
        options |= ixPrimary;
    if (index->GetKeyUnique())
        options |= ixUnique;
    // The dictionary stores case sensitivity; the option is its negation.
    if (!index->GetKeyCaseSen())
        options |= ixCaseInsensitive;
    if (index->GetKeyDscndg())
        options |= ixDescending;
    return options;
}

// The list owns its entries; the two fixed ones come first.
std::vector<TFrameworkBaseClass>& FrameworkBaseClassList()
{
    // A function-local static, built on its first use, so a registration made during another
    // file's static initialization still finds it. Registrations append to this same vector.
    static std::vector<TFrameworkBaseClass> list{
        {QStringLiteral("TVtPermaObject"), QStringLiteral("TPermaObject"), QStringLiteral("VTPO"), 0},
        {QStringLiteral("TVtSelectObject"), QStringLiteral("TVtPermaObject"), QStringLiteral("VTSELECT"), 200}};
    return list;
}

}  // namespace

// --- framework base classes ----------------------------------------------------------------------

const std::vector<TFrameworkBaseClass>& FrameworkBaseClasses()
{
    return FrameworkBaseClassList();
}

void RegisterFrameworkBaseClass(const QString& baseClassName, const QString& inheritedClassName,
                                const QString& storageName, qint32 id)
{
    // Names are not checked for duplicates; a repeated entry is simply appended.
    FrameworkBaseClassList().push_back({baseClassName, inheritedClassName, storageName, id});
}

bool IsFrameworkBaseClass(const QString& className)
{
    // Only BaseClassName is compared; InheritedClassName and StorageName play no part.
    const auto& list = FrameworkBaseClasses();
    return std::any_of(list.begin(), list.end(),
                       [&](const TFrameworkBaseClass& entry) { return SameName(entry.BaseClassName, className); });
}

// --- physical definitions ------------------------------------------------------------------------

void DictTableToFieldDefs(TDictTable* table, TFieldDefs& fieldDefs, TStringList& defaultValues, bool forPermaObjects,
                          bool multilanguage, bool containersAsMemo, const TDictDefsWarningEvent& onWarning)
{
    TFieldDefsBuilder builder(table, fieldDefs, defaultValues, onWarning);
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        // Outside framework mode, references and containers are plain columns of their own type.
        // Inherited fields take the AppendColumn path in either mode.
        const bool own = forPermaObjects && !field->GetFldInherited();
        const int typeCode = field->FieldType();
        if (own && typeCode == TypeReference)
            builder.AppendReference(field);
        else if (own && typeCode == TypeContainer)
            builder.AppendContainer(field, containersAsMemo);
        else
            builder.AppendColumn(field, forPermaObjects, multilanguage);
    }
}

void DictTableToIndexDefs(TDictTable* table, const TFieldDefs& fieldDefs, TIndexDefs& indexDefs, bool forPermaObjects,
                          const TDictDefsWarningEvent& onWarning)
{
    // The built column names, upper-cased, from which PermaIndexFields recognises a reference key
    // by its CLASS and ID pair.
    QSet<QString> columns;
    for (int i = 0; i < fieldDefs.Count(); ++i)
        columns.insert(fieldDefs[i]->Name.toUpper());
    // The framework key is added first, named after the physical table; e.g. CUSTOMER gives
    // CUSTOMER_ID over CLASS;ID, primary and unique.
    if (forPermaObjects)
        indexDefs.Add(table->GetTabPhName().toUpper() + QStringLiteral("_ID"), ClassColumn + u';' + IdColumn,
                      TIndexOptions(ixPrimary) | ixUnique);
    for (int i = 0; i < table->DictIndexeCount(); ++i) {
        TDictIndex* index = table->GetDictIndexes(i);
        // Skipped because the CLASS;ID key above takes the place of the dictionary's primary key.
        if (forPermaObjects && index->GetKeyPrimary())
            continue;
        const QString keyFields = index->GetKeyFlds();
        const QStringList names = SplitFieldNames(keyFields);
        // An index without field names only warns and is left out; it does not stop the build.
        if (names.isEmpty()) {
            Warn(onWarning, WexgGlobal::MsgErrIndiceSenzaCampi()(table->GetTabPhName(), index->GetKeyLgName()));
            continue;
        }
        // The limit is checked on the dictionary names, before reference fields are doubled into
        // their CLASS and ID columns.
        if (names.size() > MaxIndexFields)
            RaiseDictionaryError(WexgGlobal::MsgErrTroppiCampiIndice()(table->GetTabPhName(), index->GetKeyLgName(),
                                                                       names.size(), MaxIndexFields));
        // Outside framework mode the key field text goes through exactly as written.
        indexDefs.Add(index->GetKeyLgName().toUpper(), forPermaObjects ? PermaIndexFields(names, columns) : keyFields,
                      IndexOptions(index, forPermaObjects));
    }
}

void GetDictTableDefs(TPermaConnector* connector, const QString& className, TFieldDefs& fieldDefs,
                      TIndexDefs& indexDefs, TStringList& defaultValues, bool forPermaObjects, bool multilanguage,
                      bool containersAsMemo, const TDictDefsWarningEvent& onWarning)
{
    TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(connector, className);
    // A missing table raises before either list is cleared.
    if (!table)
        RaiseDictionaryError(WexgGlobal::MsgErrTabellaNonEsiste()(className));
    fieldDefs.Clear();
    DictTableToFieldDefs(table.Get(), fieldDefs, defaultValues, forPermaObjects, multilanguage, containersAsMemo,
                         onWarning);
    // The index build runs after the field build, because it reads the finished fieldDefs to
    // recognise reference keys.
    indexDefs.Clear();
    DictTableToIndexDefs(table.Get(), fieldDefs, indexDefs, forPermaObjects, onWarning);
}

}  // namespace corvix
