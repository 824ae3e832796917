// TDictTable: names, parts, help numbers, the name space check, the index by physical name and
// the field structure helpers.
#include "MDictionary.h"

#include "AsciiText.h"
#include "DictionaryObjects.h"
#include "Formats.h"
#include "PermaXMLBroker.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace corvix {

using namespace dictionary;

// --- the index by physical name ------------------------------------------------------------------

namespace {

// The stored tables of one connector by physical name: the name each one's file holds, and the
// current name of each one held in memory with a change not stored yet. Complete once every table
// file has been read through the connector.
//
// Two names are one key when their upper-case forms are equal. A name of ASCII characters only
// (every physical name SQL takes) is its own key, its text shared, hashed and compared folded in
// place; any other is keyed by its upper-case copy, which then has no letter a-z, so that the
// folding compares it as the upper-case forms would.
class TPhNameIndex {
public:
    // The Ids under one current name in the order of their file names: the first in place,
    // the others (rarely any) after it.
    struct TIds {
        QString First;
        QStringList Others;
    };

    void SetStored(const QString& id, const QString& name)
    {
        stored_.insert(id, Key(name));
        SetCurrent(id, name);
    }
    void SetCurrent(const QString& id, const QString& name)
    {
        TAnyCaseName key = Key(name);
        auto it = current_.find(id);
        if (it != current_.end()) {
            if (*it == key)
                return;
            Unlist(*it, id);
            *it = key;
        } else
            current_.insert(id, key);
        List(key, id);
    }
    // The instance in memory is gone: its file's name holds again.
    void Revert(const QString& id)
    {
        const auto it = stored_.constFind(id);
        if (it != stored_.constEnd())
            SetCurrent(id, it->Name);
    }
    void Remove(const QString& id)
    {
        stored_.remove(id);
        const auto it = current_.constFind(id);
        if (it == current_.constEnd())
            return;
        Unlist(*it, id);
        current_.erase(it);
    }
    // The Ids of that current name (none for an unknown name): a copy that shares the index's
    // texts, so that retrieving them may change the index.
    TIds Ids(const QString& name) const
    {
        // An ASCII name is looked up through its own characters, with no count taken on them.
        const TAnyCaseName key = Key(QString::fromRawData(name.constData(), name.size()));
        return byName_.value(key);
    }

    bool Complete = false;
    QString RootFolder;

private:
    static TAnyCaseName Key(const QString& name)
    {
        for (const QChar c : name)
            if (c.unicode() >= 0x80)
                return {name.toUpper()};
        return {name};
    }
    // File names in order: folded first, then as spelled.
    static bool Before(const QString& a, const QString& b)
    {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    }
    void List(const TAnyCaseName& key, const QString& id)
    {
        const auto it = byName_.find(key);
        if (it == byName_.end()) {
            byName_.insert(key, TIds{id, {}});
            return;
        }
        TIds& ids = *it;
        QString next = id;
        if (Before(next, ids.First))
            std::swap(next, ids.First);
        ids.Others.insert(std::lower_bound(ids.Others.cbegin(), ids.Others.cend(), next, Before), next);
    }
    void Unlist(const TAnyCaseName& key, const QString& id)
    {
        const auto it = byName_.find(key);
        if (it == byName_.end())
            return;
        if (it->First != id)
            it->Others.removeOne(id);
        else if (it->Others.isEmpty())
            byName_.erase(it);
        else
            it->First = it->Others.takeFirst();
    }

    QHash<QString, TAnyCaseName> stored_;
    QHash<QString, TAnyCaseName> current_;
    QHash<TAnyCaseName, TIds> byName_;
};

QHash<const TPermaConnector*, std::shared_ptr<TPhNameIndex>>& PhNameIndexes()
{
    static QHash<const TPermaConnector*, std::shared_ptr<TPhNameIndex>> indexes;
    return indexes;
}

// The connector's index, made (and dropped with the connector) on first use; null for none.
TPhNameIndex* PhNameIndex(TPermaConnector* connector)
{
    if (!connector)
        return nullptr;
    auto& indexes = PhNameIndexes();
    auto it = indexes.find(connector);
    if (it == indexes.end()) {
        it = indexes.insert(connector, std::make_shared<TPhNameIndex>());
        QObject::connect(connector, &QObject::destroyed, [connector] { PhNameIndexes().remove(connector); });
    }
    return it->get();
}

QString RepositoryRoot(TPermaConnector* connector)
{
    auto* xml = qobject_cast<TPermaXMLConnector*>(connector);
    return xml && xml->HasConnection() ? xml->Accessor()->RootFolder() : QString();
}

}  // namespace

// Records the physical name read from the table's file under its persistent Id, and only for a
// persistent table with a connector. If the table was last recorded under another Id, that entry
// is removed first, so one table never holds two entries in the index.
void TDictTable::IndexStoredName()
{
    TPhNameIndex* index = PhNameIndex(Connector());
    if (!index || !IsPersistent())
        return;
    if (!indexedId_.isEmpty() && indexedId_ != PersistentId())
        index->Remove(indexedId_);
    indexedId_ = PersistentId();
    index->SetStored(indexedId_, GetTabPhName());
}

// The Ids found by name are retrieved and their names checked again: only a table whose physical
// name still matches, under SameName, is returned. The first Id is tried first, then the others in
// their order.
TDictTable* TDictTable::RetrieveByPhName(TPermaConnector* connector, const QString& name)
{
    TPhNameIndex* index = PhNameIndex(connector);
    const QString root = RepositoryRoot(connector);
    // The walk runs on the first lookup and again whenever the connector's repository root differs
    // from the one the index was built for. A connector that is not an XML connector, or has no
    // connection, gives an empty root.
    if (!index->Complete || index->RootFolder != root) {
        // Reading every table records those not in memory yet; those in memory are known.
        ForEachStored<TDictTable>(connector, [index](TDictTable* table) {
            // Tables already recorded (non-empty indexedId_) are skipped, so the current name
            // recorded for an instance in memory is not replaced by the name its file holds.
            if (table->indexedId_.isEmpty())
                table->IndexStoredName();
            return false;
        });
        index->Complete = true;
        index->RootFolder = root;
    }
    // A copy is taken because each retrieval below can run AfterRetrieve, which records names and
    // may change the lists in the index.
    const TPhNameIndex::TIds ids = index->Ids(name);
    if (ids.First.isEmpty())
        return nullptr;
    const auto named = [connector, &name](const QString& id) {
        TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(connector, id);
        return table && SameName(table->GetTabPhName(), name) ? table.Release() : nullptr;
    };
    if (TDictTable* table = named(ids.First))
        return table;
    for (const QString& id : ids.Others)
        if (TDictTable* table = named(id))
            return table;
    return nullptr;
}

// --- names ---------------------------------------------------------------------------------------

void TDictTable::SetTabLgName(const QString& value)
{
    // The name is trimmed before comparing, so "TClienti " equal to the current "TClienti" returns
    // at once, with no validation and no derived values.
    const QString name = value.trimmed();
    if (name == GetTabLgName())
        return;
    // Any Exception from the class-name check leaves as an EDictionaryError with the same message
    // text.
    try {
        ValidateClassName(name);
    } catch (const Exception& e) {
        throw EDictionaryError(e.Message());
    }
    // The name must be free across every name kind of the dictionary; the table itself is passed
    // so its own current name does not clash.
    VerificaDuplicazioneNome(Connector(), name, this);
    const QString vtBase = QStringLiteral("TVtPermaObject");
    // The default parent applies only to a non-empty name, with PermaObjectSupport on, no parent
    // set yet, and a name other than TVtPermaObject itself.
    const bool defaultParent =
        !name.isEmpty() && Settings().PermaObjectSupport && GetParentClassName().isEmpty() && !SameName(name, vtBase);
    // Everything that can refuse runs before anything changes.
    if (defaultParent && !RetrieveStored<TDictTable>(Connector(), vtBase))
        RaiseDictionaryError(WexgGlobal::MsgErrClasseNonTrovata()(vtBase));
    TabLgName_->SetValue(name);
    if (!name.isEmpty()) {
        // Derived values drop the first character of the name and fill only empty fields. For
        // "TClienti", rest is "Clienti": that becomes the physical name (through
        // UnderscoredStorageName when StorageWithUnderscores is on), and the description too.
        const QString rest = name.mid(1);
        if (GetTabPhName().isEmpty())
            SetTabPhName(Settings().StorageWithUnderscores ? UnderscoredStorageName(rest) : rest);
        if (GetDescription().isEmpty())
            SetDescription(rest);
        if (defaultParent)
            SetParentClassName(vtBase);
    }
    // The Id follows the logical name, and is set even when the name is empty.
    SetId(name);
}

void TDictTable::SetTabPhName(const QString& value)
{
    // The physical name reaches SQL unquoted.
    CheckSqlName(value);
    // The check runs on the text as given; StorageCase is applied only to the stored value.
    TabPhName_->SetValue(StorageCase(value));
}

void TDictTable::AttributeChanged(TPermaAttribute* attribute)
{
    TVtPermaObject::AttributeChanged(attribute);
    // A change of the physical name on an indexed table is entered as its current name, so a
    // lookup by physical name finds the table under a name not stored yet.
    if (attribute == TabPhName_)
        if (TPhNameIndex* index = indexedId_.isEmpty() ? nullptr : PhNameIndex(Connector()))
            index->SetCurrent(indexedId_, GetTabPhName());
}

void TDictTable::SetParentClassName(const QString& value)
{
    // An empty value and TPermaObject are accepted without a lookup; any other parent must be a
    // stored table, or the error is raised and the value is left unchanged.
    if (!value.isEmpty() && !SameName(value, QStringLiteral("TPermaObject")) &&
        !RetrieveStored<TDictTable>(Connector(), value))
        RaiseDictionaryError(WexgGlobal::MsgErrClasseNonTrovata()(value));
    ParentClassName_->SetValue(value);
}

void TDictTable::SetModuleName(const QString& value)
{
    ModuleName_->SetValue(value.toUpper());
}

void TDictTable::SetTabCache(bool value)
{
    // Turning the cache on turns the in-memory flag off, and the reverse below; turning either off
    // leaves the other as it is.
    TabCache_->SetValue(value);
    if (value)
        TabInMem_->SetValue(false);
}

void TDictTable::SetTabInMem(bool value)
{
    TabInMem_->SetValue(value);
    if (value)
        TabCache_->SetValue(false);
}

TTableType TDictTable::GetTableType() const
{
    const bool cache = GetTabCache();
    const bool inMem = GetTabInMem();
    // Only one flag set picks its own type; both off, or both on, give ttArchivio.
    if (cache && !inMem)
        return ttTabellaInCache;
    if (inMem && !cache)
        return ttTabellaDiSistema;
    return ttArchivio;
}

// --- finders -------------------------------------------------------------------------------------

namespace {

// Linear scan in container order; the first item whose name matches under SameName is returned,
// and null when none does.
template <class Item, class Name>
Item* FindPart(TPermaContainer* parts, const QString& name, Name itemName)
{
    for (int i = 0; i < parts->Count(); ++i) {
        auto* item = CheckedCast<Item>(parts->Items(i));
        if (SameName(itemName(item), name))
            return item;
    }
    return nullptr;
}

}  // namespace

TDictField* TDictTable::GetFieldByPhName(const QString& name)
{
    return FindPart<TDictField>(DictFields_, name, [](TDictField* f) { return f->GetFldPhName(); });
}

TDictField* TDictTable::GetFieldByName(const QString& name)
{
    return FindPart<TDictField>(DictFields_, name, [](TDictField* f) { return f->GetFldLgName(); });
}

TDictIndex* TDictTable::GetIndexByName(const QString& name)
{
    return FindPart<TDictIndex>(DictIndexes_, name, [](TDictIndex* i) { return i->GetKeyLgName(); });
}

TDictRelation* TDictTable::GetRelationByName(const QString& name)
{
    return FindPart<TDictRelation>(DictRelations_, name, [](TDictRelation* r) { return r->GetRelName(); });
}

TDictTrigger* TDictTable::GetTriggerByName(const QString& name)
{
    return FindPart<TDictTrigger>(DictTriggers_, name, [](TDictTrigger* t) { return t->GetTrgName(); });
}

TDictLayout* TDictTable::GetLayoutByName(const QString& name)
{
    return FindPart<TDictLayout>(DictLayouts_, name, [](TDictLayout* l) { return l->GetLayLgName(); });
}

TDictIndex* TDictTable::GetPrimaryKey()
{
    // The first index flagged primary is the key; null when none is flagged.
    for (int i = 0; i < DictIndexeCount(); ++i)
        if (GetDictIndexes(i)->GetKeyPrimary())
            return GetDictIndexes(i);
    return nullptr;
}

// --- help numbers and field order ----------------------------------------------------------------

void TDictTable::CalcIdHelp()
{
    // Fields compute their own help numbers; indexes, relations and triggers receive their
    // position in their list.
    for (int i = 0; i < DictFieldCount(); ++i)
        GetDictFields(i)->CalcIdHelp();
    for (int i = 0; i < DictIndexeCount(); ++i)
        GetDictIndexes(i)->CalcIdHelp(i);
    for (int i = 0; i < DictRelationCount(); ++i)
        GetDictRelations(i)->CalcIdHelp(i);
    for (int i = 0; i < DictTriggerCount(); ++i)
        GetDictTriggers(i)->CalcIdHelp(i);
}

void TDictTable::AzzeraIdHelpDettagli()
{
    for (int i = 0; i < DictFieldCount(); ++i)
        GetDictFields(i)->SetId_help(0);
    for (int i = 0; i < DictIndexeCount(); ++i)
        GetDictIndexes(i)->SetId_Help(0);
    for (int i = 0; i < DictRelationCount(); ++i)
        GetDictRelations(i)->SetId_Help(0);
    for (int i = 0; i < DictTriggerCount(); ++i)
        GetDictTriggers(i)->SetId_Help(0);
}

// Zero when the table has no fields, so a caller adding a field after the last gets a positive
// number.
int TDictTable::GetLastFieldNumber()
{
    int last = 0;
    for (int i = 0; i < DictFieldCount(); ++i)
        last = std::max(last, GetDictFields(i)->GetFldNumFld());
    return last;
}

// Reading through FldNumFld_->Value() takes the number as stored. Sorting by it orders the fields
// by number; the comparator's sign decides, so 5, 30, 12 sort as 5, 12, 30.
void TDictTable::SortFields()
{
    // The stored numbers, read before the sort (reading one recomputes it from the position).
    QHash<TPermaObject*, int> numbers;
    for (int i = 0; i < DictFieldCount(); ++i)
        numbers.insert(DictFields_->Items(i), GetDictFields(i)->FldNumFld_->Value());
    DictFields_->Sort(
        [&numbers](TPermaObject*, TPermaObject* a, TPermaObject* b) { return numbers.value(a) - numbers.value(b); });
}

// After the sort each field is numbered step times its position. With step 10, numbers 5, 12, 30
// become 10, 20, 30. The table is stored only when at least one number changed.
void TDictTable::RinumeraCampi(int step)
{
    SortFields();
    bool changed = false;
    for (int i = 0; i < DictFieldCount(); ++i) {
        TVtPermaInteger* number = GetDictFields(i)->FldNumFld_;
        if (number->Value() != step * (i + 1)) {
            number->SetValue(step * (i + 1));
            changed = true;
        }
    }
    if (changed)
        Store(caFail);
}

void TDictTable::GetAttributeMasterAttr(const QString& masterClass, const QString& detailClass,
                                        const QString& masterField, QString& attributeMasterAttr,
                                        QString& attributeMasterField)
{
    // Both outputs are cleared first, so a missing class or no matching field leaves them empty.
    attributeMasterAttr.clear();
    attributeMasterField.clear();
    TPermaHolder<TDictTable> master = RetrieveStored<TDictTable>(Connector(), masterClass);
    TPermaHolder<TDictTable> detail = RetrieveStored<TDictTable>(Connector(), detailClass);
    if (!master || !detail)
        return;
    // The first detail field whose container is masterField and whose lookup table is the master's
    // physical name gives both outputs.
    for (int i = 0; i < detail->DictFieldCount(); ++i) {
        TDictField* field = detail->GetDictFields(i);
        const QString container = field->GetFldContainer();
        if (!container.isEmpty() && SameName(container, masterField) &&
            SameName(field->GetFldLkTable(), master->GetTabPhName())) {
            attributeMasterAttr = field->GetFldLgName();
            attributeMasterField = field->GetFldPhName();
            return;
        }
    }
}

QString TDictTable::GetContainerOfReference(const QString& masterClass, const QString& containerField,
                                            const QString& detailClass)
{
    TPermaHolder<TDictTable> master = RetrieveStored<TDictTable>(Connector(), masterClass);
    if (!master)
        return {};
    TDictField* field = master->GetFieldByPhName(containerField);
    // An empty string when the master is missing, no field has that physical name, or the field
    // looks up a different class.
    return field && SameName(field->GetFldLkClass(), detailClass) ? field->GetFldLgName() : QString();
}

// --- the name space ------------------------------------------------------------------------------

namespace {

// The message is made only when the name is taken: the check visits every name of the
// dictionary, and making a message looks its text up.
using TNameUsedMessage = TMessageFormat<QString> (*)();

// The message object is fetched and formatted only here, on a clash.
[[noreturn]] void RaiseNameUsed(TNameUsedMessage message, const QString& name)
{
    throw EPermaError(message()(name));
}

template <class Item>
void CheckParts(TPermaContainer* parts, const QString& name, TPermaObject* object, QString (Item::*itemName)() const,
                TNameUsedMessage message)
{
    // The container admits items of its class only.
    const int count = parts->Count();
    for (int i = 0; i < count; ++i) {
        auto* item = static_cast<Item*>(parts->Items(i));
        // The object being named is skipped, so renaming an index or trigger to its own current
        // name passes.
        if (item != object && SameName((item->*itemName)(), name))
            RaiseNameUsed(message, name);
    }
}

template <class T>
void CheckStored(TPermaConnector* connector, const QString& name, TPermaObject* object,
                 QString (T::*objectName)() const, TNameUsedMessage message)
{
    ForEachStoredOrLive<T>(connector, [&](T* stored) {
        if (stored != object && SameName((stored->*objectName)(), name))
            RaiseNameUsed(message, name);
        return false;
    });
}

}  // namespace

// The first clash found raises its own message and stops the check; tables and their indexes,
// relations and triggers are checked first, then stored procedures, views and scripts.
void TDictTable::VerificaDuplicazioneNome(TPermaConnector* connector, const QString& name, TPermaObject* object)
{
    using namespace WexgGlobal;
    // The objects held in memory are the instances a query answers: when every stored object of a
    // class is held, the walk goes over them without listing the files.
    ForEachStoredOrLive<TDictTable>(connector, [&](TDictTable* table) {
        if (table != object && SameName(table->GetTabLgName(), name))
            RaiseNameUsed(MsgErrNomeTabellaEsistente, name);
        CheckParts<TDictIndex>(table->DictIndexes_, name, object, &TDictIndex::GetKeyLgName, MsgErrNomeIndiceEsistente);
        CheckParts<TDictRelation>(table->DictRelations_, name, object, &TDictRelation::GetRelName,
                                  MsgErrNomeRelazioneEsistente);
        CheckParts<TDictTrigger>(table->DictTriggers_, name, object, &TDictTrigger::GetTrgName,
                                 MsgErrNomeTriggerEsistente);
        return false;
    });
    CheckStored<TDictStoredProc>(connector, name, object, &TDictStoredProc::GetSpLgName, MsgErrNomeStoredProcEsistente);
    CheckStored<TDictView>(connector, name, object, &TDictView::GetViLgName, MsgErrNomeVistaEsistente);
    CheckStored<TDictScript>(connector, name, object, &TDictScript::GetScLgName, MsgErrNomeScriptEsistente);
}

int TDictTable::GetTablesCount(TPermaConnector* connector)
{
    return StoredCount<TDictTable>(connector);
}

// --- field structures ----------------------------------------------------------------------------

void TDictTable::GetCampiTabella(TPermaConnector* connector, const QString& tableName, TObjectList* campiTabella,
                                 bool getBlobs)
{
    // A missing table throws rather than returning an empty list.
    TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(connector, tableName);
    if (!table)
        throw EPermaError(WexgGlobal::MsgErrTabellaNonEsiste()(tableName));
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        const int type = field->FieldType();
        // When getBlobs is false, fields with any of the five listed type codes get no definition.
        if (!getBlobs && (type == 15 || type == 16 || type == 17 || type == 18 || type == 39))
            continue;
        // The definition is held by unique_ptr until the list takes it, so an exception from
        // SetFieldDef frees it.
        auto fieldDef = std::make_unique<AFieldDef>();
        field->SetFieldDef(fieldDef.get(), false);
        campiTabella->Add(fieldDef.release());
    }
}

QString TDictTable::GetCampiTabellaStr(TObjectList* campiTabella)
{
    QStringList names;
    // Names joined with ';', for example "ID;NOME"; an empty list gives an empty string.
    for (int i = 0; i < campiTabella->Count(); ++i)
        names << CheckedCast<AFieldDef>(campiTabella->Items(i))->Name;
    return names.join(u';');
}

bool TDictTable::CheckStruttureIdentiche(TObjectList* fieldDefs1, TObjectList* fieldDefs2, QString& errorString)
{
    // A count mismatch adds a single line and compares no fields.
    if (fieldDefs1->Count() != fieldDefs2->Count()) {
        errorString += WexgGlobal::MsgErrStoricoTotCampi() + QStringLiteral("\r\n");
        return false;
    }
    // Pairs are compared by position; the first pair that differs stops the loop, after all its
    // differences are written.
    for (int i = 0; i < fieldDefs1->Count(); ++i)
        if (!CheckFieldDefIdentico(CheckedCast<AFieldDef>(fieldDefs1->Items(i)),
                                   CheckedCast<AFieldDef>(fieldDefs2->Items(i)), errorString))
            return false;
    return true;
}

bool TDictTable::CheckFieldDefIdentico(const AFieldDef* fieldDef1, const AFieldDef* fieldDef2, QString& errorString)
{
    bool same = true;
    // Each difference appends one line naming both fields, so one pair can add up to four lines.
    const auto differs = [&](const char* text) {
        errorString += Format(QString::fromUtf8(text), {fieldDef1->Name, fieldDef2->Name}) + QStringLiteral("\r\n");
        same = false;
    };
    if (!SameName(fieldDef1->Name, fieldDef2->Name))
        differs("Nome di campi diversi: %s e %s");
    if (fieldDef1->DataType != fieldDef2->DataType)
        differs("Tipo di campo diverso tra %s e %s");
    if (fieldDef1->Size != fieldDef2->Size)
        differs("Lunghezza campo diversa tra %s e %s");
    if (fieldDef1->Precision != fieldDef2->Precision)
        differs("Precisione campo diversa tra %s e %s");
    return same;
}

QString TDictTable::GetCampiChiave(TPermaConnector* connector, const QString& tableName)
{
    TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(connector, tableName);
    TDictIndex* key = table ? table->GetPrimaryKey() : nullptr;
    // Empty when the table is missing or has no primary key.
    return key ? key->GetKeyFlds() : QString();
}

QString TDictTable::GetCampiChiaveAsString(TPermaConnector* connector, const QString& tableName,
                                           const QString& tableAlias, const QString& operatoreConcatenazione)
{
    TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(connector, tableName);
    TDictIndex* key = table ? table->GetPrimaryKey() : nullptr;
    if (!key)
        return {};
    QStringList terms;
    // Key fields are matched by physical name after trimming; parts with no matching field are
    // skipped. The alias is prefixed as given, so it must carry its own separator.
    for (const QString& part : key->GetKeyFlds().split(u';')) {
        TDictField* field = table->GetFieldByPhName(part.trimmed());
        if (!field)
            continue;
        const QString term = tableAlias + field->GetFldPhName();
        switch (field->FieldType()) {
        // For key "ID;NOME" with alias "T.", operator "+", ID of type 2 and NOME of type 1 with
        // length 30, the result is "CAST(T.ID AS CHAR(10))+CAST(T.NOME AS CHAR(30))".
        case 1: terms << QStringLiteral("CAST(%1 AS CHAR(%2))").arg(term).arg(field->GetFldLen()); break;
        case 2:
        case 3:
        case 4:
        case 25:
        case 10: terms << QStringLiteral("CAST(%1 AS CHAR(10))").arg(term); break;
        case 5: terms << QStringLiteral("CAST(%1 AS CHAR(1))").arg(term); break;
        case 9:
        case 11: terms << QStringLiteral("CONVERT(CHAR(10),%1,102)").arg(term); break;
        default: terms << QStringLiteral("CAST(%1 AS CHAR(20))").arg(term); break;
        }
    }
    return terms.join(operatoreConcatenazione);
}

// --- part lists ----------------------------------------------------------------------------------

CORVIX_VT_PART_LIST_IMPL(TDictTable, TDictField, DictField, DictFields, DictFields)
CORVIX_VT_PART_LIST_IMPL(TDictTable, TDictIndex, DictIndex, DictIndexes, DictIndexes)
CORVIX_VT_PART_LIST_IMPL(TDictTable, TDictLayout, DictLayout, DictLayouts, DictLayouts)
CORVIX_VT_PART_LIST_IMPL(TDictTable, TDictRelation, DictRelation, DictRelations, DictRelations)
CORVIX_VT_PART_LIST_IMPL(TDictTable, TDictTrigger, DictTrigger, DictTriggers, DictTriggers)

// --- hooks ---------------------------------------------------------------------------------------

void TDictTable::CheckValues(TStringList* errorList)
{
    // Only the lines this call adds, from index first on, are reordered.
    const int first = errorList->Count();
    // The base's first line, when the Id is empty, is the Id's.
    const bool idLine = Id().isEmpty();
    TVtPermaObject::CheckValues(errorList);
    CheckAttributeValues(this, errorList);
    // The Id is made from the class name: a class without a name is told so by the line of the
    // class name, the field the user fills, first; not by the Id's, which no control shows.
    const QString unnamed = RequiredAttributeLine(this, QStringLiteral("TabLgName"));
    // Searches for the required-attribute line of TabLgName among the new lines; without one, the
    // list stays as the checks left it.
    int nameLine = first;
    while (nameLine < errorList->Count() && errorList->Strings(nameLine) != unnamed)
        ++nameLine;
    if (nameLine == errorList->Count())
        return;
    // Worked case: first is 2, the Id line is at 2 and the name line at 4. The Id line is deleted,
    // the name line moves to 3, then to 2, so it leads this table's errors.
    if (idLine) {
        errorList->Delete(first);
        --nameLine;
    }
    errorList->Move(nameLine, first);
}

void TDictTable::AfterContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                                    TPermaObject* object)
{
    TVtPermaObject::AfterContentChange(container, changeType, index, object);
    // Reading the number of a newly added field is done for its effect, since reading recomputes
    // the number from the position.
    if (container == DictFields_ && changeType == ctAdd)
        if (auto* field = dynamic_cast<TDictField*>(object))
            field->GetFldNumFld();
}

void TDictTable::AfterCreateAttributes()
{
    TVtPermaObject::AfterCreateAttributes();
    // Both names required; CheckValues relies on the TabLgName line this produces.
    TabLgName_->SetRequired(true);
    TabPhName_->SetRequired(true);
}

void TDictTable::CheckLoadedNames()
{
    CheckLoadedName(this, QStringLiteral("TabPhName"), GetTabPhName());
    // Each part is checked under a path such as "DictFields[2].FldPhName", from the list name, the
    // position and the attribute.
    const auto check = [this](const char* part, int i, const char* field, const QString& name) {
        CheckLoadedName(this, QStringLiteral("%1[%2].%3").arg(QLatin1String(part)).arg(i).arg(QLatin1String(field)),
                        name);
    };
    for (int i = 0; i < DictFieldCount(); ++i)
        check("DictFields", i, "FldPhName", GetDictFields(i)->GetFldPhName());
    for (int i = 0; i < DictIndexeCount(); ++i)
        check("DictIndexes", i, "KeyLgName", GetDictIndexes(i)->GetKeyLgName());
    for (int i = 0; i < DictRelationCount(); ++i)
        check("DictRelations", i, "RelName", GetDictRelations(i)->GetRelName());
    for (int i = 0; i < DictTriggerCount(); ++i)
        check("DictTriggers", i, "TrgName", GetDictTriggers(i)->GetTrgName());
}

void TDictTable::AfterRefresh()
{
    TVtPermaObject::AfterRefresh();
    CheckLoadedNames();
    // Loaded names are checked before the stored name is entered in the index.
    IndexStoredName();
}

void TDictTable::AfterRetrieve()
{
    TVtPermaObject::AfterRetrieve();
    CheckLoadedNames();
    IndexStoredName();
    NoteLive(this);
}

void TDictTable::AfterStore()
{
    TVtPermaObject::AfterStore();
    // After storing, the written physical name becomes the stored name, which Revert returns to.
    IndexStoredName();
    NoteLive(this);
    ModuleMemberAfterStore(this);
}

void TDictTable::BeforeDispose()
{
    TVtPermaObject::BeforeDispose();
    ModuleMemberBeforeDispose(this);
}

void TDictTable::AfterDispose()
{
    TVtPermaObject::AfterDispose();
    NoteDisposed(this);
    // The entry is removed and indexedId_ cleared, so Finalize has nothing to revert for a
    // disposed table.
    if (!indexedId_.isEmpty())
        if (TPhNameIndex* index = PhNameIndex(Connector()))
            index->Remove(indexedId_);
    indexedId_.clear();
    ModuleMemberAfterDispose(this);
}

void TDictTable::BeforeCreateAttributes()
{
    TVtPermaObject::BeforeCreateAttributes();
    MakeAttributeObjects();
}

void TDictTable::BeforeStore()
{
    TVtPermaObject::BeforeStore();
    // Inherited fields and layouts are brought up to date before the fields are checked.
    UpdateInheritedFields();
    UpdateInheritedLayouts();
    // Storing the table runs no hook of its parts: the fields' reference check runs here, all
    // before anything is written.
    for (int i = 0; i < DictFieldCount(); ++i)
        if (GetDictFields(i)->MultiValueReferenceMissing())
            RaiseDictionaryError(WexgGlobal::MsgErrReferenceRequired());
    for (int i = 0; i < DictFieldCount(); ++i)
        GetDictFields(i)->CheckMultiValueReference();
    SetUpdateTimeStamp(0);
    ModuleMemberBeforeStore(this);
}

void TDictTable::Finalize()
{
    NoteGone(this);
    // A change of the physical name that was never stored goes with the instance.
    if (!indexedId_.isEmpty() && !IsAbandoned())
        if (TPhNameIndex* index = PhNameIndexes().value(Connector()).get())
            index->Revert(indexedId_);
    TVtPermaObject::Finalize();
}

void TDictTable::RestoreState()
{
    TVtPermaObject::RestoreState();
    ModuleMemberChangeFailed(this);
}

QString TDictTable::GetCaption() const
{
    // Logical name and description joined by '|', for example "TClienti|Clienti".
    return GetTabLgName() + u'|' + GetDescription();
}

}  // namespace corvix
