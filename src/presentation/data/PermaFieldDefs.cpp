/*
 * Builds dataset field definitions from a class's published properties and from the model's
 * attribute metadata, and sets up fields from that metadata. Dotted field names resolve to the
 * metadata of the class at the end of the path, searched also in persistent base classes. Build
 * clears the recursion guard, adds an optional Self definition, and expands the class. Object
 * properties pass a guard keyed by class and property, each property kind maps to a field type,
 * and nested classes expand only with foThorough below MaxFieldPathDepth. Parts and references
 * members become dataset fields. AddDef alone filters names, skips duplicates and sets sizes, with
 * IncludeField, AddClassFieldDef and InitFieldDef steering the result.
 */
#include "PermaFieldDefs.h"

#include "PermaModel.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaUtils.h"
#include "Reflection.h"

namespace corvix {

namespace {

bool IsPersistentClass(TClass cls)
{
    // A null class counts as not persistent.
    return cls && ClassInheritsFrom(cls, PermaObjectRootClass());
}

TPermaAttributeMetadata* MemberOf(TClass cls, const QString& name)
{
    if (!IsPersistentClass(cls))
        return nullptr;
    // Looked up by class name; null when the model has no metadata for it.
    TPermaClassMetadata* metadata = FindModelClassMetadata(ClassNameOf(cls));
    return metadata ? metadata->MemberMap()->Find(name) : nullptr;
}

bool IsStringKind(TTypeKind kind)
{
    return kind == tkString || kind == tkLString || kind == tkWString || kind == tkUString;
}

}  // namespace

// --- metadata ---------------------------------------------------------------------------------

TPermaAttributeMetadata* FindAttributeMetadataByPath(TClass cls, const QString& path, TObject** instance)
{
    // For "Owner.Name", the path "Owner" is resolved as a class property and "Name" is looked up
    // in that class. Without a dot, dot is -1 and mid(0) is the whole path.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const TPropInfo* prop = ResolvePathProperty(cls, path.left(dot), instance);
        if (!prop || prop->Kind != tkClass)
            return nullptr;
        cls = prop->PropClass;
    }
    return MemberOf(cls, path.mid(dot + 1));
}

TPermaAttributeMetadata* FieldAttributeMetadata(TClass objectClass, const QString& fieldName)
{
    // Walks up while the class is persistent, so an attribute declared for a base class is found
    // from a subclass.
    for (TClass cls = objectClass; IsPersistentClass(cls); cls = cls->superClass())
        if (TPermaAttributeMetadata* metadata = FindAttributeMetadataByPath(cls, fieldName))
            return metadata;
    return nullptr;
}

TFieldChars ValidCharsFromString(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    TFieldChars chars;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // "a..z" sets a through z inclusive; a range needs four bytes, so a trailing "a.." sets
        // its three characters one by one. With last below c, the range sets nothing.
        if (i + 3 < bytes.size() && bytes[i + 1] == '.' && bytes[i + 2] == '.') {
            const auto last = static_cast<unsigned char>(bytes[i + 3]);
            for (unsigned int ch = c; ch <= last; ++ch)
                chars.set(ch);
            // With the loop's ++i this moves past the range's last character.
            i += 3;
            continue;
        }
        chars.set(c);
    }
    return chars;
}

void SetupFieldFromMetadata(TObject* object, TField* field)
{
    if (!object || !field || !IsPersistentClass(object->ClassType()))
        return;
    TObject* instance = object;
    TPermaAttributeMetadata* metadata = FindAttributeMetadataByPath(object->ClassType(), field->FieldName(), &instance);
    if (!metadata)
        return;
    // The mask is set only when it differs from the metadata's.
    if (field->EditMask() != metadata->EditMask())
        field->SetEditMask(metadata->EditMask());
    // An empty valid-characters string leaves the field's own set.
    if (!metadata->GetValidCharsString().isEmpty())
        field->SetValidChars(ValidCharsFromString(metadata->GetValidCharsString()));
}

void InitFieldFromMetadata(TClass objectClass, TField* field)
{
    TPermaAttributeMetadata* metadata = FieldAttributeMetadata(objectClass, field->FieldName());
    // Every string field gets a display width: the metadata's when non-zero, else
    // DefaultStringDisplayWidth.
    if (field->DataType() == ftString || field->DataType() == ftWideString)
        field->SetDisplayWidth(metadata && metadata->DisplayWidth() != 0 ? metadata->DisplayWidth()
                                                                         : DefaultStringDisplayWidth);
    // Every BCD field is shown as currency.
    if (auto* bcd = dynamic_cast<TBCDField*>(field))
        bcd->SetCurrency(true);
    if (metadata && !metadata->DisplayLabel().isEmpty())
        field->SetDisplayLabel(metadata->DisplayLabel());
}

// --- TPermaFieldDefBuilder --------------------------------------------------------------------

void TPermaFieldDefBuilder::Build(TClass objectClass, bool keepOrder)
{
    // Cleared so a repeated Build does not inherit keys from an earlier one.
    guard_.clear();
    objectClass_ = objectClass;
    if (Options.testFlag(foObjects))
        AddDef(QStringLiteral("Self"), ftLargeint, false);
    ExpandClass(QString(), objectClass, 0);
    // Sorted by name unless the property order is asked for.
    if (!keepOrder)
        fieldDefs_->SortByName();
}

bool TPermaFieldDefBuilder::Includes(const QString& name, bool defaultAnswer) const
{
    // Without a callback the caller's default decides, which differs: true in AddDef, false for
    // re-expansion.
    return IncludeField ? IncludeField(name, defaultAnswer) : defaultAnswer;
}

TPermaAttributeMetadata* TPermaFieldDefBuilder::MetadataOf(TClass cls, const QString& name) const
{
    return MemberOf(cls, name);
}

void TPermaFieldDefBuilder::ExpandClass(const QString& prefix, TClass cls, int depth)
{
    if (!cls)
        return;
    const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char('.');
    for (const TPropInfo* prop : GetPropList(cls)) {
        if (prop->Kind == tkClass)
            AddObjectProperty(p, prop, cls, depth);
        else
            AddProperty(p, prop, cls, depth);
    }
    AddContainerFields(p, cls);
}

void TPermaFieldDefBuilder::AddObjectProperty(const QString& prefix, const TPropInfo* prop, TClass cls, int depth)
{
    const QString name = prefix + prop->Name;
    // Qualified by class, so the same property reached through different paths shares one key.
    const QString key = ClassNameOf(cls) + QLatin1Char('.') + prop->Name;
    // The callback can define the field itself and stop the expansion by returning true.
    if (AddClassFieldDef && AddClassFieldDef(name))
        return;
    // A property already expanded further up the chain goes on only when asked for, and never
    // beyond the depth cap.
    if (guard_.contains(key) && (depth >= MaxFieldPathDepth || !Includes(name, false)))
        return;
    guard_.append(key);
    // The key leaves the guard on return, so it holds only the current expansion chain; sibling
    // paths can expand the same property again.
    const auto leave = Finally([&] { guard_.removeOne(key); });
    AddProperty(prefix, prop, cls, depth);
}

void TPermaFieldDefBuilder::AddProperty(const QString& prefix, const TPropInfo* prop, TClass cls, int depth)
{
    const QString name = prefix + prop->Name;
    const bool readOnly = !prop->Writable;
    TPermaAttributeMetadata* metadata = MetadataOf(cls, prop->Name);
    switch (prop->Kind) {
    case tkInteger: AddDef(name, ftInteger, readOnly); return;
    case tkClass:
        if (Options.testFlag(foObjects))
            AddDef(name, ftLargeint, readOnly);
        // depth grows by one per nested class, bounding recursion even when a class refers to
        // itself.
        if (Options.testFlag(foThorough) && depth < MaxFieldPathDepth)
            ExpandClass(name, prop->PropClass, depth + 1);
        return;
    case tkEnumeration:
        if (metadata) {
            const TPermaAttributeType type = metadata->AttributeType();
            // Without metadata only a Bool property becomes ftBoolean; with it, atBoolean maps to
            // ftBoolean, atEnum to ftInteger and the rest to text.
            AddDef(name, type == atBoolean ? ftBoolean : type == atEnum ? ftInteger : TextType(), readOnly);
        } else {
            AddDef(name, prop->Property.metaType().id() == QMetaType::Bool ? ftBoolean : TextType(), readOnly);
        }
        return;
    case tkFloat: {
        const QByteArray type = prop->TypeName;
        // The type name is checked before the float type, so TTime and TDate never become BCD or
        // date-time.
        if (type == "TTime")
            AddDef(name, ftTime, readOnly);
        else if (type == "TDate")
            AddDef(name, ftDate, readOnly);
        else if (prop->FloatType == TFloatType::ftCurr)
            AddDef(name, ftBCD, readOnly);
        else if (prop->IsDateTime)
            AddDef(name, ftDateTime, readOnly);
        else
            AddDef(name, ftFloat, readOnly);
        return;
    }
    case tkSet: AddDef(name, TextType(), readOnly); return;
    default: break;
    }
    // Kinds not handled above and not strings produce no definition.
    if (!IsStringKind(prop->Kind))
        return;
    const TPermaAttributeType type = metadata ? metadata->AttributeType() : atUnknown;
    if (type == atBlob)
        AddDef(name, ftBlob, readOnly);
    else if (type == atMemo)
        AddDef(name, UseUnicode ? ftWideMemo : ftMemo, readOnly);
    else if (type == atGraphic)
        AddDef(name, ftGraphic, readOnly);
    else
        AddDef(name, TextType(), readOnly);
}

void TPermaFieldDefBuilder::AddContainerFields(const QString& prefix, TClass cls)
{
    // A nested builder adds container fields only with foRecurseNesting.
    if (!IsPersistentClass(cls) || (Nested && !Options.testFlag(foRecurseNesting)))
        return;
    TPermaClassMetadata* metadata = FindModelClassMetadata(ClassNameOf(cls));
    if (!metadata)
        return;
    TPermaAttributeMap* members = metadata->MemberMap();
    for (int i = 0; i < members->Count(); ++i) {
        TPermaAttributeMetadata* member = members->Items(i);
        if (member->AttributeType() == atParts || member->AttributeType() == atReferences)
            AddDef(prefix + member->GetName(), ftDataSet, false);
    }
}

void TPermaFieldDefBuilder::AddDef(const QString& name, TFieldType type, bool readOnly, int size)
{
    // Excluded or already defined names add nothing, so the first definition of a name wins.
    if (!Includes(name, true) || fieldDefs_->IndexOf(name) >= 0)
        return;
    TFieldDef* def = fieldDefs_->AddFieldDef();
    def->Name = name;
    def->DataType = type;
    // Read after the add, so field numbers count from 1 in definition order.
    def->FieldNo = fieldDefs_->Count();
    if (size != 0)
        def->Size = size;
    if (type == ftBCD) {
        // Money keeps its four decimals.
        def->Precision = BcdFieldPrecision;
        def->Size = BcdFieldScale;
    }
    if (readOnly)
        def->Attributes |= faReadonly;
    if (type == ftString || type == ftWideString) {
        TPermaAttributeMetadata* metadata = FieldAttributeMetadata(objectClass_, name);
        // The size comes from the builder's root class and the full dotted name, else
        // DefaultStringFieldSize; it overrides any size passed in.
        def->Size = metadata && metadata->Size() != 0 ? metadata->Size() : DefaultStringFieldSize;
    }
    // Runs last, so the callback can override anything set above.
    if (InitFieldDef)
        InitFieldDef(def);
}

}  // namespace corvix
