/*
 * Describes a relational scheme as tables that own lazily made collections of field and index
 * descriptions; a scheme owns its table collection and the catalog that fills it. A model catalog
 * fills the tables from the storage maps of a class model, passing each map to a local builder
 * that adds one class table per map plus the link tables that externally stored containers name.
 * Field and index descriptions compare through IsEqualTo, folding names and field lists over A-Z,
 * and copy through Assign, so a described table can be matched against or copied from another.
 */
#include "PermaScheme.h"

#include "AsciiText.h"
#include "PermaRegistry.h"

namespace corvix {

namespace {

// The owner of the collection that holds the item, cast to T; null when the item is in no
// collection or its collection is owned by an object of another type.
template <class T>
T* OwnerAs(const TPermaMetadata* item)
{
    TPermaMetadatas* collection = item->Collection();
    return collection ? dynamic_cast<T*>(collection->GetOwner()) : nullptr;
}

const QString ClassField = QStringLiteral("Class");
const QString IdField = QStringLiteral("Id");
// The size of every class-name column, whether in a class table, an object key or a link table.
constexpr int ClassNameSize = 32;

// Adds the tables of the collected storage maps and the link tables of their containers.
class TModelTableBuilder {
public:
    TModelTableBuilder(const TPermaScheme& scheme, TPermaTableMetadatas* tables) : scheme_(scheme), tables_(tables) {}

    // Every class table starts with Class, Id and UpdateCount, keyed by an unnamed primary unique
    // index on "Class;Id", and then gets the fields of each attribute in map order.
    void AddClassTable(TPermaAttributeMap* map)
    {
        TPermaTableMetadata* table = AddTable(map->GetName());
        TPermaFieldMetadatas* fields = table->FieldMetadatas();
        fields->AddFieldMetadata(ClassField, dtString, foRequired | foIndexed, ClassNameSize);
        fields->AddFieldMetadata(IdField, scheme_.IdDataType(), foRequired | foIndexed, scheme_.IdSize());
        fields->AddFieldMetadata(QStringLiteral("UpdateCount"), dtInteger, {}, 0);
        table->IndexMetadatas()->AddIndexMetadata({}, QStringLiteral("Class;Id"), ixPrimary | ixUnique);
        for (int i = 0; i < map->Count(); ++i)
            AddAttribute(table, map->Items(i));
    }

private:
    // Every table name, class or link, is recorded folded over A-Z, so a later link table named
    // like any table already added is not added again.
    TPermaTableMetadata* AddTable(const QString& name)
    {
        names_.insert(FoldAsciiText(name));
        TPermaTableMetadata* table = tables_->Add();
        table->SetName(name);
        return table;
    }

    // References and external parts become two object key fields, and embedded parts and
    // containers one plain field without an index. External containers add no column to the class
    // table, only their link table. Parts and containers of any other storage kind add nothing at
    // all.
    void AddAttribute(TPermaTableMetadata* table, TPermaAttributeMetadata* attribute)
    {
        const TPermaStorageKind kind = attribute->StorageKind();
        switch (attribute->AttributeType()) {
        case atReference: AddObjectKeyFields(table, attribute); break;
        case atPart:
            if (kind == skEmbedded)
                AddPlainField(table, attribute, {});
            else if (kind == skExternal)
                AddObjectKeyFields(table, attribute);
            break;
        case atParts:
        case atReferences:
            if (kind == skEmbedded)
                AddPlainField(table, attribute, {});
            else if (kind == skExternal)
                AddLinkTable(attribute->ExternalStorageName());
            break;
        default: AddPlainField(table, attribute, IndexAttribute(table, attribute)); break;
        }
    }

    // The index of an indexed attribute, and the field options of the attribute. A required
    // attribute stays required when it is indexed as well.
    static TPermaFieldOptions IndexAttribute(TPermaTableMetadata* table, TPermaAttributeMetadata* attribute)
    {
        // Starts as empty flags, so an attribute that is not indexed still picks up the required
        // and localized options below.
        TPermaFieldOptions options;
        if (attribute->IsIndexed()) {
            const QString fieldName = attribute->GetFieldName();
            // Without its own index name the index is named after table and field, e.g. table
            // "Person" and field "Name" give "PersonName".
            const QString indexName =
                attribute->GetHasIndexName() ? attribute->IndexName() : table->GetName() + fieldName;
            if (attribute->IsUnique()) {
                table->IndexMetadatas()->AddIndexMetadata(indexName, fieldName, ixUnique);
                options = foIndexed | foUnique;
            } else {
                table->IndexMetadatas()->AddIndexMetadata(indexName, fieldName, {});
                options = foIndexed;
            }
        }
        if (attribute->IsRequired())
            options |= foRequired;
        if (attribute->IsLocalized())
            options |= foMultiLanguage;
        return options;
    }

    void AddPlainField(TPermaTableMetadata* table, TPermaAttributeMetadata* attribute, TPermaFieldOptions options)
    {
        // The column type goes through the scheme, so the same attribute type can map to a
        // different data type when the scheme streams blobs as XML.
        table->FieldMetadatas()->AddFieldMetadata(attribute->GetFieldName(),
                                                  scheme_.AttributeTypeToDataType(attribute->AttributeType()), options,
                                                  attribute->Size());
    }

    // The class and id of the object an attribute refers to.
    void AddObjectKeyFields(TPermaTableMetadata* table, TPermaAttributeMetadata* attribute)
    {
        const QString fieldName = attribute->GetFieldName();
        TPermaFieldMetadatas* fields = table->FieldMetadatas();
        // For attribute field "Owner" this adds "OwnerClass" (string, 32) and "OwnerId" with the
        // scheme's id type and size; neither is required or indexed.
        fields->AddFieldMetadata(fieldName + ClassField, scheme_.AttributeTypeToDataType(atString), {}, ClassNameSize);
        fields->AddFieldMetadata(fieldName + IdField, scheme_.IdDataType(), {}, scheme_.IdSize());
    }

    // Containers that name the same link table share it.
    void AddLinkTable(const QString& name)
    {
        // The name is folded over A-Z the way AddTable stores it, so "Links" and "LINKS" count as
        // the same table.
        if (names_.contains(FoldAsciiText(name)))
            return;
        TPermaTableMetadata* table = AddTable(name);
        TPermaFieldMetadatas* fields = table->FieldMetadatas();
        fields->AddFieldMetadata(IdField, scheme_.IdDataType(), foRequired | foIndexed, scheme_.IdSize());
        fields->AddFieldMetadata(QStringLiteral("ParentClass"), dtString, {}, ClassNameSize);
        fields->AddFieldMetadata(QStringLiteral("ParentId"), scheme_.IdDataType(), {}, scheme_.IdSize());
        fields->AddFieldMetadata(QStringLiteral("ChildClass"), dtString, {}, ClassNameSize);
        fields->AddFieldMetadata(QStringLiteral("ChildId"), scheme_.IdDataType(), {}, scheme_.IdSize());
        // The sequence field carries a size of 32, unlike UpdateCount, which is added with size 0.
        fields->AddFieldMetadata(QStringLiteral("SequenceNo"), dtInteger, {}, 32);
        TPermaIndexMetadatas* indexes = table->IndexMetadatas();
        indexes->AddIndexMetadata({}, IdField, ixPrimary | ixUnique);
        // A link table named "Links" gets the parent index "Links_PL" over "ParentClass;ParentId"
        // beside its unnamed primary index on Id.
        indexes->AddIndexMetadata(name + QStringLiteral("_PL"), QStringLiteral("ParentClass;ParentId"), {});
    }

    // May refer to a scheme local to the calling InitTableMetadatas; the builder does not outlive
    // that call.
    const TPermaScheme& scheme_;
    TPermaTableMetadatas* tables_;
    QSet<QString> names_;
};

}  // namespace

// TPermaFieldMetadata

TPermaTableMetadata* TPermaFieldMetadata::TableMetadata() const
{
    return OwnerAs<TPermaTableMetadata>(this);
}

bool TPermaFieldMetadata::DataTypesEqual(const TPermaFieldMetadata* other) const
{
    // The check runs both ways, so a field whose alternate types include the other's main type
    // matches even when the other lists no alternates; a null other never matches.
    return other && (dataType_ == other->dataType_ || other->alternateDataTypes_.contains(dataType_) ||
                     alternateDataTypes_.contains(other->dataType_));
}

bool TPermaFieldMetadata::IsEqualTo(const TPermaMetadata* other) const
{
    auto* field = dynamic_cast<const TPermaFieldMetadata*>(other);
    // Size counts only for string fields: two integer fields sized 0 and 4 are equal, while
    // strings sized 32 and 40 are not.
    return TPermaMetadata::IsEqualTo(other) && field && DataTypesEqual(field) &&
           (dataType_ != dtString || size_ == field->size_);
}

void TPermaFieldMetadata::Assign(const TPersistent* source)
{
    // The base part is copied from any source; the field's own members are copied only when the
    // source is a field description.
    TPermaMetadata::Assign(source);
    if (auto* other = dynamic_cast<const TPermaFieldMetadata*>(source)) {
        dataType_ = other->dataType_;
        alternateDataTypes_ = other->alternateDataTypes_;
        options_ = other->options_;
        size_ = other->size_;
    }
}

// TPermaIndexMetadata

TPermaTableMetadata* TPermaIndexMetadata::TableMetadata() const
{
    return OwnerAs<TPermaTableMetadata>(this);
}

bool TPermaIndexMetadata::IsFieldIndexed(const TPermaFieldMetadata* fieldMetadata) const
{
    if (!fieldMetadata)
        return false;
    // Each name is trimmed before the case-folded compare, so the list "Class; Id" covers a field
    // named "id".
    const QStringList names = fields_.split(QLatin1Char(';'));
    for (const QString& name : names)
        if (SameTextAscii(name.trimmed(), fieldMetadata->GetName()))
            return true;
    return false;
}

bool TPermaIndexMetadata::IsEqualTo(const TPermaMetadata* other) const
{
    auto* index = dynamic_cast<const TPermaIndexMetadata*>(other);
    // Unlike IsFieldIndexed, the field lists are compared whole, so "Class;Id" and "Class; Id"
    // count as different indexes.
    return TPermaMetadata::IsEqualTo(other) && index && options_ == index->options_ &&
           SameTextAscii(fields_, index->fields_);
}

void TPermaIndexMetadata::Assign(const TPersistent* source)
{
    TPermaMetadata::Assign(source);
    if (auto* other = dynamic_cast<const TPermaIndexMetadata*>(source)) {
        fields_ = other->fields_;
        options_ = other->options_;
    }
}

// TPermaFieldMetadatas

TPermaFieldMetadatas::TPermaFieldMetadatas(TPermaTableMetadata* owner)
    : TPermaMetadatas(owner, CollectionItemClass<TPermaFieldMetadata>())
{}

TPermaFieldMetadata* TPermaFieldMetadatas::Add()
{
    // The base constructor was given the field item class, so TCollection::Add makes the type this
    // cast assumes.
    return static_cast<TPermaFieldMetadata*>(TCollection::Add());
}

TPermaFieldMetadata* TPermaFieldMetadatas::AddFieldMetadata(const QString& name, TPermaDataType dataType,
                                                            TPermaFieldOptions options, int size)
{
    // No check for an existing name is made; adding the same name twice gives two fields.
    TPermaFieldMetadata* field = Add();
    field->SetName(name);
    field->SetDataType(dataType);
    field->SetOptions(options);
    field->SetSize(size);
    return field;
}

TPermaTableMetadata* TPermaFieldMetadatas::Owner() const
{
    // The owner given at construction may be null, in which case this returns null.
    return static_cast<TPermaTableMetadata*>(GetOwner());
}

// TPermaIndexMetadatas

TPermaIndexMetadatas::TPermaIndexMetadatas(TPermaTableMetadata* owner)
    : TPermaMetadatas(owner, CollectionItemClass<TPermaIndexMetadata>())
{}

TPermaIndexMetadata* TPermaIndexMetadatas::Add()
{
    return static_cast<TPermaIndexMetadata*>(TCollection::Add());
}

TPermaIndexMetadata* TPermaIndexMetadatas::AddIndexMetadata(const QString& name, const QString& fields,
                                                            TIndexOptions options)
{
    TPermaIndexMetadata* index = Add();
    index->SetName(name);
    index->SetFields(fields);
    index->SetOptions(options);
    return index;
}

TPermaTableMetadata* TPermaIndexMetadatas::Owner() const
{
    return static_cast<TPermaTableMetadata*>(GetOwner());
}

bool TPermaIndexMetadatas::IsFieldIndexed(const TPermaFieldMetadata* fieldMetadata) const
{
    // True when any index of the table lists the field; false for a null field or a table without
    // indexes.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->IsFieldIndexed(fieldMetadata))
            return true;
    return false;
}

// TPermaTableMetadata

TPermaTableMetadata::TPermaTableMetadata() = default;
TPermaTableMetadata::~TPermaTableMetadata() = default;

TPermaFieldMetadatas* TPermaTableMetadata::FieldMetadatas()
{
    // Made with this table as owner, which lets a field's TableMetadata find its way back here.
    if (!fieldMetadatas_)
        fieldMetadatas_ = std::make_unique<TPermaFieldMetadatas>(this);
    return fieldMetadatas_.get();
}

TPermaIndexMetadatas* TPermaTableMetadata::IndexMetadatas()
{
    if (!indexMetadatas_)
        indexMetadatas_ = std::make_unique<TPermaIndexMetadatas>(this);
    return indexMetadatas_.get();
}

TPermaScheme* TPermaTableMetadata::Scheme() const
{
    return OwnerAs<TPermaScheme>(this);
}

TPermaFieldMetadata* TPermaTableMetadata::FindFieldMetadata(const QString& name) const
{
    // Looking up never creates the collection; a table that has no fields yet gives null.
    return fieldMetadatas_ ? fieldMetadatas_->Find(name) : nullptr;
}

TPermaIndexMetadata* TPermaTableMetadata::FindIndexMetadata(const QString& name) const
{
    return indexMetadatas_ ? indexMetadatas_->Find(name) : nullptr;
}

void TPermaTableMetadata::Assign(const TPersistent* source)
{
    TPermaMetadata::Assign(source);
    auto* other = dynamic_cast<const TPermaTableMetadata*>(source);
    // Returning on self-assignment keeps the Clear calls below from emptying the very collections
    // that would be copied.
    if (!other || other == this)
        return;
    FieldMetadatas()->Clear();
    IndexMetadatas()->Clear();
    // Each item is copied with Assign into a new item of this table, so the two tables share no
    // descriptions afterwards.
    for (int i = 0; i < other->FieldMetadataCount(); ++i)
        FieldMetadatas()->Add()->Assign(other->fieldMetadatas_->Items(i));
    for (int i = 0; i < other->IndexMetadataCount(); ++i)
        IndexMetadatas()->Add()->Assign(other->indexMetadatas_->Items(i));
}

// TPermaTableMetadatas

TPermaTableMetadatas::TPermaTableMetadatas(TPersistent* owner)
    : TPermaMetadatas(owner, CollectionItemClass<TPermaTableMetadata>())
{}

TPermaTableMetadata* TPermaTableMetadatas::Add()
{
    return static_cast<TPermaTableMetadata*>(TCollection::Add());
}

// TPermaScheme

TPermaScheme::TPermaScheme() = default;

TPermaScheme::~TPermaScheme()
{
    // The catalog is freed explicitly before the tables; by member order alone the table
    // collection would be destroyed first.
    catalog_.reset();
    tableMetadatas_.reset();
}

void TPermaScheme::SetCatalog(std::unique_ptr<TPermaCatalog> value)
{
    // Assigning frees the previous catalog; a null value leaves the scheme without one and the
    // tables as they are.
    catalog_ = std::move(value);
    if (!catalog_)
        return;
    // Warnings of the catalog reach the scheme's handler with the scheme, not the catalog, as
    // sender.
    catalog_->OnWarning = [this](TObject*, const QString& text) {
        if (OnWarning)
            OnWarning(this, text);
    };
    // The catalog adds to the current collection; nothing here clears it first.
    catalog_->InitTableMetadatas(TableMetadataCollection());
}

TPermaTableMetadatas* TPermaScheme::TableMetadataCollection()
{
    if (!tableMetadatas_)
        tableMetadatas_ = std::make_unique<TPermaTableMetadatas>(this);
    return tableMetadatas_.get();
}

TPermaTableMetadata* TPermaScheme::FindTableMetadata(const QString& name) const
{
    return tableMetadatas_ ? tableMetadatas_->Find(name) : nullptr;
}

TPermaDataType TPermaScheme::AttributeTypeToDataType(TPermaAttributeType attributeType) const
{
    // Only the XML stream format is passed on as a flag; every other blob format maps as binary
    // does.
    return DataTypeForAttributeType(attributeType, blobStreamFormat_ == sfXML);
}

// TPermaCatalog

TPermaCatalogFeatures TPermaCatalog::Features() const
{
    // The base catalog reports all three reading features; subclasses override this to report
    // fewer.
    return cfReadTableInfo | cfReadColumnInfo | cfReadIndexInfo;
}

void TPermaCatalog::Warning(const QString& text)
{
    if (OnWarning)
        OnWarning(this, text);
}

// TPermaModelCatalog

void TPermaModelCatalog::InitTableMetadatas(TPermaTableMetadatas* tableMetadatas)
{
    // Does nothing without a model or a target collection.
    if (!model_ || !tableMetadatas)
        return;
    // Without an owning scheme a default-constructed one supplies the id type and size (string,
    // 32) and binary blob streaming.
    const TPermaScheme defaults;
    TModelTableBuilder builder(Scheme() ? *Scheme() : defaults, tableMetadatas);
    // The maps cover the model's class list, one per table, and are freed when this call returns.
    const std::unique_ptr<TPermaAttributeMaps> maps = BuildStorageMaps(model_->ClassMetadatas());
    for (int i = 0; i < maps->Count(); ++i)
        builder.AddClassTable(maps->Items(i));
}

}  // namespace corvix
