// A derived class's copies of its parent's fields and layouts, refreshed when the class is stored,
// and the root class's two fixed fields.
#include "MDictionary.h"

#include "DictionaryObjects.h"
#include "Object.h"

#include <vector>

namespace corvix {

using namespace dictionary;

namespace {

bool IsRootClass(const QString& className)
{
    return SameName(className, QStringLiteral("TVtPermaObject"));
}

// The parent of the table with one count held; empty when the table has none that is stored (a
// table named as its own parent inherits nothing from itself).
TPermaHolder<TDictTable> RetrieveParent(TDictTable* table)
{
    const QString parentName = table->GetParentClassName();
    if (parentName.isEmpty())
        return {};
    TPermaHolder<TDictTable> parent = RetrieveStored<TDictTable>(table->Connector(), parentName);
    if (parent.Get() == table)
        return {};
    return parent;
}

// The lookup of the reference's Id on the connector; empty for no reference.
template <class T>
TPermaHolder<T> RetrieveLookup(TPermaConnector* connector, TVtPermaReference* reference)
{
    return reference->HasReference() ? RetrieveStored<T>(connector, reference->ObjectId()) : TPermaHolder<T>();
}

}  // namespace

// --- TDictField ----------------------------------------------------------------------------------

void TDictField::AssignInheritedProperties(TDictField* source, bool lNew)
{
    SetFldPhName(source->GetFldPhName());
    if (lNew) {
        SetDescription2(source->GetDescription2());
        SetFldEditCap(source->GetFldEditCap());
        SetFldEditCap2(source->GetFldEditCap2());
        SetFldColTit(source->GetFldColTit());
        SetFldColTit2(source->GetFldColTit2());
        SetDescription(source->GetDescription());
        SetNote(source->GetNote());
        SetFldLkClass(source->GetFldLkClass());
        SetFldLkTable(source->GetFldLkTable());
    }
    SetFldLgName(source->GetFldLgName());
    // The lookups are those of this field's repository; the type goes first, so that the values
    // below replace what the type's setter clears or defaults.
    TPermaConnector* connector = OwnerTable() ? OwnerTable()->Connector() : Connector();
    SetFldType(RetrieveLookup<TDictFieldType>(connector, source->FldType_).Get());
    SetFldKind(RetrieveLookup<TDictFieldKind>(connector, source->FldKind_).Get());
    SetFldDec(source->GetFldDec());
    SetFldPrcsn(source->GetFldPrcsn());
    SetFldDflVal(source->GetFldDflVal());
    SetFldDspFmt(source->GetFldDspFmt());
    SetFldEdtMask(source->GetFldEdtMask());
    // A display width that followed both lengths is the parent's again after the length change.
    const bool widthFollowsLength = GetFldDispWidth() == GetFldLen() && GetFldDispWidth() == source->GetFldDispWidth();
    SetFldLen(source->GetFldLen());
    if (widthFollowsLength)
        SetFldDispWidth(source->GetFldDispWidth());
    SetFldMaxVal(source->GetFldMaxVal());
    SetFldMinVal(source->GetFldMinVal());
    if (lNew) {
        SetFldContainer(source->GetFldContainer());
        SetFldRdOnly(source->GetFldRdOnly());
        SetFldRqd(source->GetFldRqd());
        SetFldRqdVal(source->GetFldRqdVal());
        SetFldHidden(source->GetFldHidden());
        SetFldLocalized(source->GetFldLocalized());
    }
    SetFldInherited(true);
}

// --- TDictTable ----------------------------------------------------------------------------------

void TDictTable::AddCustomField(const QString& nomeCampo, const QString& nomeproprieta, const QString& fieldDesc,
                                int lunghezza, bool isInherited)
{
    TPermaHolder<TDictField> field = CreateNew<TDictField>(Connector());
    field->SetFldLgName(nomeproprieta);
    field->SetFldPhName(nomeCampo);
    field->SetFldLen(lunghezza);
    field->SetDescription(fieldDesc);
    field->SetFldRqd(true);
    field->SetFldInherited(isInherited);
    AddDictField(field.Get());
    field.Release();
}

bool TDictTable::isInheritedField(TDictTable* parent, TDictField* field)
{
    const QString name = field->GetFldLgName();
    for (int i = 0; i < parent->DictFieldCount(); ++i)
        if (parent->GetDictFields(i)->GetFldLgName() == name)
            return true;
    return false;
}

void TDictTable::UpdateInheritedFields()
{
    if (IsRootClass(GetTabLgName())) {
        if (DictFieldCount() == 0) {
            AddCustomField(QStringLiteral("ID"), QStringLiteral("Id"), WexgGlobal::MsgStrCodice(), 32, true);
            AddCustomField(QStringLiteral("DX"), QStringLiteral("Description"), QStringLiteral("Description"), 200,
                           false);
        }
        return;
    }
    TPermaHolder<TDictTable> parent = RetrieveParent(this);
    if (!parent)
        return;
    // A refused copy fails the store, which restores the values of the fields it held before;
    // the fields made here go again.
    std::vector<TDictField*> made;
    auto undo = Finally([&] {
        for (TDictField* field : made)
            RemoveDictField(field);
    });
    for (int i = 0; i < parent->DictFieldCount(); ++i) {
        TDictField* source = parent->GetDictFields(i);
        if (TDictField* field = GetFieldByName(source->GetFldLgName())) {
            field->AssignInheritedProperties(source, false);
            continue;
        }
        TPermaHolder<TDictField> created = CreateNew<TDictField>(Connector());
        TDictField* field = created.Get();
        // The parent's position, or the end when the child has fewer fields before it.
        const int position = source->GetFldNumFld() - 1;
        if (position >= DictFieldCount())
            AddDictField(created.Release());
        else
            InsertDictField(position, created.Release());
        made.push_back(field);
        field->AssignInheritedProperties(source, true);
    }
    undo.Dismiss();
    for (int i = 0; i < DictFieldCount(); ++i)
        GetDictFields(i)->SetFldInherited(isInheritedField(parent.Get(), GetDictFields(i)));
}

void TDictTable::UpdateInheritedLayouts()
{
    if (DictLayoutCount() > 0)
        return;
    TPermaHolder<TDictTable> parent = RetrieveParent(this);
    if (!parent || parent->DictLayoutCount() == 0)
        return;
    DictLayouts_->Assign(parent->DictLayouts_);
    const QString parentPrefix = parent->GetTabLgName() + u'_';
    for (int i = 0; i < DictLayoutCount(); ++i) {
        TDictLayout* layout = GetDictLayouts(i);
        if (SameName(layout->GetLayLgName(), parentPrefix + layout->GetLayObject()))
            layout->SetLayLgName(GetTabLgName() + u'_' + layout->GetLayObject());
    }
}

}  // namespace corvix
