/*
 * Keeps the class model's metadata: class metadatas, each with its own attribute metadatas, linked
 * into an inheritance chain by parent name, plus attribute maps built on demand and cached per
 * class. A class looks up its parent by name in its own collection on the first GetParent call. It
 * then records itself in that parent's children_ set, so that any change to parent, persistence,
 * storage name or attribute list drops the cached maps of the class and of every descendant. The
 * member map gathers attributes up the whole chain, keeping the first of each name. The storage
 * map stops at the nearest stored ancestor. The storage maps group attributes per stored class
 * table. Attribute metadata finds its attribute class through a process-wide table filled by
 * RegisterPermaAttributeClass.
 */
#include "PermaModel.h"

#include "AsciiText.h"
#include "PermaMessages.h"
#include "PermaRegistry.h"
#include "PermaValidators.h"
#include "Reflection.h"
#include "TextBytes.h"

#include <array>
#include <map>
#include <typeinfo>

namespace corvix {

namespace {

// Indexed by TPermaAttributeType and created on first use, so registering units may call in from
// their own static initialisation in any order; each entry starts null.
std::array<TClass, PermaAttributeTypeCount>& AttributeClasses()
{
    static std::array<TClass, PermaAttributeTypeCount> classes{};
    return classes;
}

// True when the class or any superclass has exactly that name (case-sensitive); a null class gives
// false.
bool DerivesFromClassNamed(TClass cls, const char* name)
{
    for (; cls; cls = cls->superClass())
        if (ClassNameOf(cls) == QLatin1String(name))
            return true;
    return false;
}

// QMetaEnum::valueToKey gives null for a value the enum lacks, which turns into an empty string
// here.
QString EnumText(const QMetaEnum& info, int value)
{
    return QString::fromLatin1(info.valueToKey(value));
}

}  // namespace

void RegisterPermaAttributeClass(TPermaAttributeType type, TClass cls)
{
    // atUnknown and out-of-range types are ignored, so slot 0 stays null; registering a type again
    // replaces its class.
    if (type > atUnknown && type < PermaAttributeTypeCount)
        AttributeClasses()[type] = cls;
}

TClass PermaAttributeClass(TPermaAttributeType type)
{
    // Slot 0 (atUnknown) is never filled, so it yields null like any type out of range.
    return type >= 0 && type < PermaAttributeTypeCount ? AttributeClasses()[type] : nullptr;
}

// TPermaMetadata

bool TPermaMetadata::IsEqualTo(const TPermaMetadata* other) const
{
    // Only the names decide, with A-Z folding; a null other is never equal.
    return other && SameTextAscii(GetName(), other->GetName());
}

TPermaMetadatas* TPermaMetadata::Collection() const
{
    return CheckedCast<TPermaMetadatas>(TCollectionItem::Collection(), true);
}

TPermaMetadatas::TPermaMetadatas(TPersistent* owner, TClass itemClass) : TPermaOwnedCollection(owner, itemClass)
{
    CheckObjectClass(itemClass, &TPermaMetadata::staticMetaObject);
}

// TPermaAttributeMap

int TPermaAttributeMap::AddUnique(TPermaAttributeMetadata* item)
{
    // A null item skips the name check and is appended; a duplicate name returns -1 and leaves the
    // list as it was.
    if (item && Find(item->GetName()))
        return -1;
    return Add(item);
}

TPermaAttributeMetadata* TPermaAttributeMap::Find(const QString& name) const
{
    // The map may hold null entries (see TUniqueAppender), so they are skipped.
    for (int i = 0; i < Count(); ++i) {
        TPermaAttributeMetadata* item = Items(i);
        if (item && SameTextAscii(item->GetName(), name))
            return item;
    }
    return nullptr;
}

bool TPermaAttributeMap::IsRootMap() const
{
    // Exact comparison, unlike Find: a map named "orders" is not the root when the table name is
    // "Orders".
    return classMetadata_ && name_ == classMetadata_->TableName();
}

// TPermaAttributeMaps

TPermaAttributeMap* TPermaAttributeMaps::Add()
{
    // The list receives the map while the unique_ptr still holds it, so a throwing Add frees it;
    // after that the list owns it.
    auto map = std::make_unique<TPermaAttributeMap>(classMetadata_);
    Add(map.get());
    return map.release();
}

// Lookup is A-Z folded, so "ORDERS" finds a map named "Orders"; a new map keeps the name as given.
TPermaAttributeMap* TPermaAttributeMaps::EnsureMap(const QString& name)
{
    TPermaAttributeMap* map = Find(name);
    if (!map) {
        map = Add();
        map->SetName(name);
    }
    return map;
}

TPermaAttributeMap* TPermaAttributeMaps::Find(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(Items(i)->GetName(), name))
            return Items(i);
    return nullptr;
}

// The order of the maps decides the answer when several hold the same attribute name.
TPermaAttributeMap* TPermaAttributeMaps::FindMap(const QString& attributeName) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Find(attributeName))
            return Items(i);
    return nullptr;
}

TPermaAttributeMap* TPermaAttributeMaps::RootMap() const
{
    if (!classMetadata_)
        return nullptr;
    // Read once outside the loop; the comparison is exact, unlike Find.
    const QString tableName = classMetadata_->TableName();
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->GetName() == tableName)
            return Items(i);
    return nullptr;
}

// TPermaClassMetadata

TPermaClassMetadata::TPermaClassMetadata() = default;

TPermaClassMetadata::~TPermaClassMetadata()
{
    // The classes that derive from this one keep its name and forget its attributes.
    DropCaches();
    // Caches are dropped while the children are still linked, so theirs go too. The set is copied
    // because each DetachParent removes the child from children_ through AttachParent, which would
    // break the iteration.
    const QSet<TPermaClassMetadata*> children = children_;
    for (TPermaClassMetadata* child : children)
        child->DetachParent();
    // Removes this class from its parent's set, so the parent keeps no pointer to a destroyed
    // class.
    if (parent_)
        parent_->children_.remove(this);
    parent_ = nullptr;
    // The list is reset here, while memberMap_, children_ and the other members still exist. Any
    // Notify raised during its Clear calls DropCaches on this class and must find them alive.
    attributeMetadatas_.reset();
}

void TPermaClassMetadata::Assign(const TPersistent* source)
{
    TPermaMetadata::Assign(source);
    // A source of another class copies only the base part.
    auto* other = dynamic_cast<const TPermaClassMetadata*>(source);
    if (!other)
        return;
    defaultContainerName_ = other->defaultContainerName_;
    // The setters are used so that changes drop the caches and reset the resolved parent.
    SetStorageName(other->storageName_);
    SetPersistence(other->persistence_);
    // The source's parent name is taken, not its parent pointer; the parent is resolved later
    // within this item's own collection.
    SetParentName(other->GetParentName());
    // An empty source clears an existing list but does not create one.
    if (other->HasAttributeMetadatas())
        GetAttributeMetadatas()->Assign(other->attributeMetadatas_.get());
    else if (attributeMetadatas_)
        attributeMetadatas_->Clear();
}

TPermaAttributeMetadatas* TPermaClassMetadata::GetAttributeMetadatas()
{
    // Created on first access; HasAttributeMetadatas does not create it, so it is cheaper to call
    // first.
    if (!attributeMetadatas_)
        attributeMetadatas_ = std::make_unique<TPermaAttributeMetadatas>(this);
    return attributeMetadatas_.get();
}

bool TPermaClassMetadata::HasAttributeMetadatas() const
{
    return attributeMetadatas_ && attributeMetadatas_->Count() > 0;
}

TPermaClassMetadatas* TPermaClassMetadata::Collection() const
{
    return CheckedCast<TPermaClassMetadatas>(TCollectionItem::Collection(), true);
}

void TPermaClassMetadata::SetCollection(TCollection* value)
{
    // Staying in the same collection keeps the resolved parent.
    if (value == TCollectionItem::Collection())
        return;
    // The resolved parent belongs to the old collection; DetachParent keeps its name so GetParent
    // can resolve it again in the new one.
    DetachParent();
    TCollectionItem::SetCollection(value);
}

QString TPermaClassMetadata::GetParentName() const
{
    // The resolved parent's current name wins, so a renamed parent is followed.
    return parent_ ? parent_->GetName() : parentName_;
}

void TPermaClassMetadata::SetParentName(const QString& value)
{
    // Compared with the effective name, so setting the name of the already-resolved parent is a
    // no-op.
    if (value == GetParentName())
        return;
    // Drops the resolved link; the next GetParent looks up the new name.
    AttachParent(nullptr);
    parentName_ = value;
    DropCaches();
}

void TPermaClassMetadata::SetPersistence(TPermaPersistence value)
{
    if (value == persistence_)
        return;
    persistence_ = value;
    // Persistence decides IsStored, which decides StorageMap and where descendants' storage chains
    // stop.
    DropCaches();
}

void TPermaClassMetadata::SetStorageName(const QString& value)
{
    if (value == storageName_)
        return;
    storageName_ = value;
    DropCaches();
}

TPermaClassMetadata* TPermaClassMetadata::GetParent()
{
    // Resolution happens only once a name is set and no parent is linked. A name matching this
    // class is ignored. A name not found stays unresolved and is looked up again on every call.
    if (!parent_ && !parentName_.isEmpty()) {
        if (TPermaClassMetadatas* classes = Collection()) {
            TPermaClassMetadata* found = classes->Find(parentName_);
            if (found && found != this)
                AttachParent(found);
        }
    }
    return parent_;
}

void TPermaClassMetadata::SetParent(TPermaClassMetadata* value)
{
    if (value == parent_)
        return;
    // Passing this class clears the parent. The name is cleared because GetParentName now reads
    // the linked parent's name.
    AttachParent(value == this ? nullptr : value);
    parentName_.clear();
    DropCaches();
}

void TPermaClassMetadata::AttachParent(TPermaClassMetadata* value)
{
    if (value == parent_)
        return;
    // Both sides are kept in step: the old parent forgets this child, the new parent records it.
    if (parent_)
        parent_->children_.remove(this);
    parent_ = value;
    if (parent_)
        parent_->children_.insert(this);
    // Runs after the link changes, so descendants reached through children_ drop their caches too.
    DropCaches();
}

void TPermaClassMetadata::DetachParent()
{
    if (!parent_)
        return;
    // Captured before unlinking. A child of "TOrder" moved to another collection keeps parentName_
    // "TOrder" and resolves it there.
    const QString name = parent_->GetName();
    AttachParent(nullptr);
    parentName_ = name;
}

bool TPermaClassMetadata::IsEmpty() const
{
    // Only the defaults count: embedded, no attributes, no storage name. The name, parent and
    // default container are not checked.
    return persistence_ == peEmbedded && !HasAttributeMetadatas() && storageName_.isEmpty();
}

QString TPermaClassMetadata::GetTableName() const
{
    if (!storageName_.isEmpty())
        return storageName_;
    return StripClassPrefix(GetName());
}

void TPermaClassMetadata::SetTableName(const QString& value)
{
    // Adding the class prefix to the value and getting the class name back clears the storage
    // name, leaving GetTableName to derive it. Any other value is stored.
    if (AddClassPrefix(value) != GetName())
        SetStorageName(value);
    else
        SetStorageName({});
}

void TPermaClassMetadata::DropCaches()
{
    memberMap_.reset();
    storageMap_.reset();
    storageMaps_.reset();
    if (children_.isEmpty())
        return;
    // Walks every descendant without recursion. done starts with this class and stops both
    // repeated visits and cycles in the children links.
    QSet<TPermaClassMetadata*> pending = children_;
    QSet<TPermaClassMetadata*> done{this};
    while (!pending.isEmpty()) {
        TPermaClassMetadata* child = *pending.begin();
        pending.erase(pending.begin());
        if (done.contains(child))
            continue;
        done.insert(child);
        child->memberMap_.reset();
        child->storageMap_.reset();
        child->storageMaps_.reset();
        pending.unite(child->children_);
    }
}

namespace {

// Appends attributes to a map unless one of the same name (A-Z folded) is there, knowing the names
// by hash so that filling a map takes linear time.
class TUniqueAppender {
public:
    // Seeded with the names already in the map, so earlier entries are never duplicated.
    explicit TUniqueAppender(TPermaAttributeMap* map) : map_(map)
    {
        for (int i = 0; i < map->Count(); ++i)
            if (map->Items(i))
                names_.insert(FoldAsciiText(map->Items(i)->GetName()));
    }
    void Append(TPermaAttributeMetadata* attribute)
    {
        // A null attribute skips the name check and is appended as it is.
        if (attribute) {
            const QString name = FoldAsciiText(attribute->GetName());
            if (names_.contains(name))
                return;
            names_.insert(name);
        }
        map_->Add(attribute);
    }

private:
    TPermaAttributeMap* map_;
    QSet<QString> names_;
};

}  // namespace

// The first attribute of each name, from this class up its parents.
void TPermaClassMetadata::CollectAttributes(TPermaAttributeMap* map, bool storageOnly)
{
    TUniqueAppender appender(map);
    QSet<TPermaClassMetadata*> visited;
    // visited stops a cycle in the parents, such as A's parent being B while B's parent is A.
    for (TPermaClassMetadata* cls = this; cls && !visited.contains(cls); cls = cls->GetParent()) {
        visited.insert(cls);
        // With storageOnly, the walk stops at the first stored ancestor, whose attributes go to
        // its own table. For stored TOrder with embedded parent TDoc and stored grandparent TBase,
        // only the attributes of TOrder and TDoc are collected.
        if (cls != this && storageOnly && cls->IsStored())
            break;
        // Checked first so that walking does not create empty attribute lists.
        if (!cls->HasAttributeMetadatas())
            continue;
        TPermaAttributeMetadatas* attributes = cls->GetAttributeMetadatas();
        for (int i = 0; i < attributes->Count(); ++i)
            appender.Append(attributes->Items(i));
    }
}

TPermaAttributeMap* TPermaClassMetadata::GetMemberMap()
{
    if (!memberMap_) {
        auto map = std::make_unique<TPermaAttributeMap>(this);
        // The cache is set only after the map is filled and stays until DropCaches resets it.
        CollectAttributes(map.get(), false);
        memberMap_ = std::move(map);
    }
    return memberMap_.get();
}

TPermaAttributeMap* TPermaClassMetadata::StorageMap()
{
    if (!IsStored())
        return nullptr;
    if (!storageMap_) {
        auto map = std::make_unique<TPermaAttributeMap>(this);
        // Named after the table so that IsRootMap and RootMap recognise it.
        map->SetName(TableName());
        CollectAttributes(map.get(), true);
        storageMap_ = std::move(map);
    }
    return storageMap_.get();
}

TPermaAttributeMaps* TPermaClassMetadata::StorageMaps()
{
    if (!IsStored())
        return nullptr;
    if (!storageMaps_) {
        auto maps = std::make_unique<TPermaAttributeMaps>(this);
        std::map<TPermaAttributeMap*, TUniqueAppender> appenders;
        QSet<TPermaClassMetadata*> visited;
        // Goes from this class up, one map per stored class. Embedded ancestors are skipped
        // because their attributes are already in the storage map of the nearest stored class
        // below them.
        for (TPermaClassMetadata* cls = this; cls && !visited.contains(cls); cls = cls->GetParent()) {
            visited.insert(cls);
            if (!cls->IsStored())
                continue;
            // The lookup is A-Z folded, so two stored classes whose table names differ only in
            // case share one map.
            TPermaAttributeMap* map = maps->EnsureMap(cls->TableName());
            // One appender per map, so names seen for one class stay known when a later class
            // shares the map; the appender is built only on the first use of its map.
            TUniqueAppender& appender = appenders.try_emplace(map, map).first->second;
            // Never null here, because cls was checked to be stored.
            TPermaAttributeMap* own = cls->StorageMap();
            for (int i = 0; i < own->Count(); ++i)
                appender.Append(own->Items(i));
        }
        storageMaps_ = std::move(maps);
    }
    return storageMaps_.get();
}

// TPermaClassMetadatas

TPermaClassMetadatas::TPermaClassMetadatas(TPersistent* owner)
    : TPermaMetadatas(owner, CollectionItemClass<TPermaClassMetadata>())
{}

TPermaClassMetadata* TPermaClassMetadatas::Add()
{
    return static_cast<TPermaClassMetadata*>(TCollection::Add());
}

// TPermaAttributeMetadata

TPermaAttributeMetadata::TPermaAttributeMetadata() = default;
TPermaAttributeMetadata::~TPermaAttributeMetadata() = default;

void TPermaAttributeMetadata::Assign(const TPersistent* source)
{
    TPermaMetadata::Assign(source);
    // One of the same class without asking what it derives from.
    const auto* other = source && typeid(*source) == typeid(*this)
                            ? static_cast<const TPermaAttributeMetadata*>(source)
                            : dynamic_cast<const TPermaAttributeMetadata*>(source);
    if (!other)
        return;
    attributeType_ = other->attributeType_;
    ShareText(defaultValue_, other->defaultValue_);
    useNull_ = other->useNull_;
    displayWidth_ = other->displayWidth_;
    ShareText(displayLabel_, other->displayLabel_);
    ShareText(editMask_, other->editMask_);
    isIndexed_ = other->isIndexed_;
    isRequired_ = other->isRequired_;
    isLocalized_ = other->isLocalized_;
    isUnique_ = other->isUnique_;
    ShareText(indexName_, other->indexName_);
    ShareText(objectClassName_, other->objectClassName_);
    size_ = other->size_;
    ShareText(storageName_, other->storageName_);
    // Goes through the setter so that a different character set drops this item's cached
    // validator; the source's validator is never copied.
    SetValidCharsString(other->validCharsString_);
    storageKind_ = other->storageKind_;
    ShareText(externalStorageName_, other->externalStorageName_);
    ShareText(enumName_, other->enumName_);
}

TPermaAttributeMetadatas* TPermaAttributeMetadata::Collection() const
{
    // A class metadata's attribute list is one without asking what it derives from.
    TCollection* collection = TCollectionItem::Collection();
    if (collection && typeid(*collection) == typeid(TPermaAttributeMetadatas))
        return static_cast<TPermaAttributeMetadatas*>(collection);
    return CheckedCast<TPermaAttributeMetadatas>(collection, true);
}

void TPermaAttributeMetadata::SetValidCharsString(const QString& value)
{
    // Mostly both empty, or the same characters shared: equal without comparing them.
    if (value.size() == validCharsString_.size() &&
        (value.isEmpty() || value.constData() == validCharsString_.constData() || value == validCharsString_))
        return;
    // The validator was built from the old characters, so GetValidator must build it again.
    validator_.reset();
    validCharsString_ = value;
}

TClass TPermaAttributeMetadata::GetAttributeClass() const
{
    return PermaAttributeClass(attributeType_);
}

void TPermaAttributeMetadata::SetAttributeClass(TClass value)
{
    attributeType_ = atUnknown;
    if (!value)
        return;
    // Linear search; if one class is registered for two types, the lower type wins. An
    // unregistered or null class leaves atUnknown.
    for (int type = atUnknown + 1; type < PermaAttributeTypeCount; ++type)
        if (AttributeClasses()[type] == value) {
            attributeType_ = static_cast<TPermaAttributeType>(type);
            return;
        }
}

QString TPermaAttributeMetadata::GetAttributeClassName() const
{
    return ClassNameOf(GetAttributeClass());
}

void TPermaAttributeMetadata::SetAttributeClassName(const QString& value)
{
    attributeType_ = atUnknown;
    // Class names are compared A-Z folded. An unknown name silently leaves atUnknown, unlike
    // SetAttributeTypeName, which throws.
    for (int type = atUnknown + 1; type < PermaAttributeTypeCount; ++type) {
        const TClass cls = AttributeClasses()[type];
        if (cls && SameTextAscii(ClassNameOf(cls), value)) {
            attributeType_ = static_cast<TPermaAttributeType>(type);
            return;
        }
    }
}

QString TPermaAttributeMetadata::GetAttributeTypeName() const
{
    // The names without their "at", made once: each attribute written asks for its own.
    static const std::array<QString, PermaAttributeTypeCount> names = [] {
        std::array<QString, PermaAttributeTypeCount> made;
        for (int type = 0; type < PermaAttributeTypeCount; ++type)
            made[size_t(type)] = EnumText(QMetaEnum::fromType<TPermaAttributeType>(), type).mid(2);
        return made;
    }();
    if (attributeType_ >= 0 && attributeType_ < PermaAttributeTypeCount)
        return names[size_t(attributeType_)];
    // A value outside the enum gives an empty key, so the result is empty.
    return EnumText(QMetaEnum::fromType<TPermaAttributeType>(), attributeType_).mid(2);
}

void TPermaAttributeMetadata::SetAttributeTypeName(const QString& value)
{
    // An empty name keeps the current type.
    if (value.isEmpty())
        return;
    // The prefix is added back: "Integer" is looked up as "atInteger".
    const qint64 type = GetEnumValue(QMetaEnum::fromType<TPermaAttributeType>(), QStringLiteral("at") + value);
    // A negative result means no such enum key; the type stays unchanged and EPermaError names the
    // value.
    if (type < 0)
        throw EPermaError(PermaMessage(permamsg::SUnsupportedType, value));
    attributeType_ = static_cast<TPermaAttributeType>(type);
}

TPermaAttributeCategory TPermaAttributeMetadata::GetCategory() const
{
    const TClass cls = GetAttributeClass();
    if (!cls)
        return acUnknown;
    // Checked before the container test, so a class with both names in its ancestry counts as an
    // element.
    if (DerivesFromClassNamed(cls, "TPermaElement"))
        return acElement;
    if (DerivesFromClassNamed(cls, "TPermaContainer"))
        return acContainer;
    return acSimple;
}

TPermaClassMetadata* TPermaAttributeMetadata::ClassMetadata() const
{
    TPermaAttributeMetadatas* attributes = Collection();
    // Null when the item is in no collection.
    return attributes ? attributes->Owner() : nullptr;
}

QString TPermaAttributeMetadata::ClassMetadataName() const
{
    TPermaClassMetadata* cls = ClassMetadata();
    // Error messages still get a class name, the not-assigned text, when the item has no owner.
    return cls ? cls->GetName() : PermaMessage(permamsg::SNotAssigned);
}

QString TPermaAttributeMetadata::TableName() const
{
    TPermaClassMetadata* cls = ClassMetadata();
    return cls ? cls->TableName() : QString();
}

QString TPermaAttributeMetadata::GetFieldName() const
{
    // An empty storage name means the field is named after the attribute.
    return storageName_.isEmpty() ? GetName() : storageName_;
}

void TPermaAttributeMetadata::SetFieldName(const QString& value)
{
    // A value equal to the attribute name (exact) clears the storage name, so the field later
    // follows a rename.
    storageName_ = value != GetName() ? value : QString();
}

bool TPermaAttributeMetadata::GetIsDefault() const
{
    TPermaClassMetadata* cls = ClassMetadata();
    // Compared exactly with the class's default container name.
    return cls && cls->DefaultContainerName() == GetName();
}

void TPermaAttributeMetadata::SetIsDefault(bool value)
{
    TPermaClassMetadata* cls = ClassMetadata();
    // Setting false clears the default container only when this attribute is the default.
    if (value == GetIsDefault() || !cls)
        return;
    cls->SetDefaultContainerName(value ? GetName() : QString());
}

TPermaClassMetadata* TPermaAttributeMetadata::ObjectClassMetadata() const
{
    return FindModelClassMetadata(objectClassName_);
}

TPermaValidator* TPermaAttributeMetadata::GetValidator()
{
    // Built once and kept until SetValidCharsString changes the characters. A null result leaves
    // the cache empty, so the next call tries again.
    if (!validator_)
        validator_ = ValidatorFactory().CreateValidator(this);
    return validator_.get();
}

std::unique_ptr<TPermaAbstractAttribute> TPermaAttributeMetadata::CreateAttribute(TPermaAbstractObject* object)
{
    return AttributeInfo().Create(object, this);
}

const TPermaAbstractAttributeInfo& TPermaAttributeMetadata::AttributeInfo()
{
    const TClass cls = GetAttributeClass();
    if (!cls)
        throw EPermaError(PermaMessage(permamsg::SUnsupportedType, GetAttributeTypeName()));
    // Every object of the class asks for the same information: looked up again only when the
    // class or the registry changed.
    const unsigned generation = PermaClassRegistryGeneration();
    // The cache is refreshed when the attribute class or the registry generation changes, or when
    // nothing is cached.
    if (!attributeInfo_ || attributeInfoClass_ != cls || attributeInfoGeneration_ != generation) {
        // The cast gives null when the class information is not attribute information. That null
        // is cached but triggers the throw below and a fresh lookup next time.
        attributeInfo_ = dynamic_cast<const TPermaAbstractAttributeInfo*>(&PermaClassInfo(cls));
        attributeInfoClass_ = cls;
        attributeInfoGeneration_ = generation;
    }
    if (!attributeInfo_)
        throw EPermaError(PermaMessage(permamsg::SUnsupportedType, GetAttributeTypeName()));
    return *attributeInfo_;
}

bool TPermaAttributeMetadata::IsAttributeClass(TClass cls) const
{
    const TClass own = GetAttributeClass();
    // No attribute class means false.
    return own && ClassInheritsFrom(own, cls);
}

void TPermaAttributeMetadata::CheckAttributeClass(TClass cls) const
{
    // A null class is accepted without a check.
    if (!cls || IsAttributeClass(cls))
        return;
    throw EPermaError(PermaMessage(permamsg::SUnexpectedAttributeClass, GetAttributeClassName(), GetName(),
                                   ClassMetadataName(), ClassNameOf(cls)));
}

void TPermaAttributeMetadata::CheckCategory(TPermaAttributeCategory category) const
{
    const TPermaAttributeCategory actual = GetCategory();
    if (actual == category)
        return;
    const QMetaEnum info = QMetaEnum::fromType<TPermaAttributeCategory>();
    // The categories appear by their enum keys, such as "acSimple" and "acElement".
    throw EPermaError(PermaMessage(permamsg::SUnexpectedAttributeCategory, EnumText(info, actual),
                                   GetAttributeClassName(), GetName(), ClassMetadataName(), EnumText(info, category)));
}

void TPermaAttributeMetadata::CheckIsIndexed() const
{
    if (isIndexed_)
        return;
    throw EPermaError(
        PermaMessage(permamsg::SAttributeNotIndexed, GetAttributeClassName(), GetName(), ClassMetadataName()));
}

void TPermaAttributeMetadata::ValidateAttribute(TPermaAbstractAttribute* attribute, const QString& value)
{
    GetValidator()->Validate(attribute, value);
}

// TPermaAttributeMetadatas

TPermaAttributeMetadatas::TPermaAttributeMetadatas(TPermaClassMetadata* owner)
    : TPermaMetadatas(owner, CollectionItemClass<TPermaAttributeMetadata>())
{}

TPermaAttributeMetadatas::~TPermaAttributeMetadatas()
{
    // Cleared here so that any Notify that Clear raises still reaches this class's override; once
    // a base destructor runs, it would not.
    Clear();
}

TPermaAttributeMetadata* TPermaAttributeMetadatas::Add()
{
    return static_cast<TPermaAttributeMetadata*>(TCollection::Add());
}

TPermaClassMetadata* TPermaAttributeMetadatas::Owner() const
{
    return static_cast<TPermaClassMetadata*>(GetOwner());
}

void TPermaAttributeMetadatas::Assign(const TPersistent* source)
{
    // Assigning the list to itself does nothing.
    if (dynamic_cast<const TCollection*>(source) == this)
        return;
    // The collection's own assignment: the owner is not the source's.
    TPermaCollection::Assign(source);
}

void TPermaAttributeMetadatas::Notify(TCollectionItem* item, TCollectionNotification action)
{
    // Neither the item nor the action is inspected: any change drops the caches of the class and
    // of its descendants.
    if (TPermaClassMetadata* owner = Owner())
        owner->DropCaches();
}

// TPermaModel

TPermaModel::TPermaModel() = default;
TPermaModel::~TPermaModel() = default;

TPermaClassMetadatas* TPermaModel::GetClassMetadatas()
{
    // Created on first access.
    if (!classMetadatas_)
        classMetadatas_ = std::make_unique<TPermaClassMetadatas>();
    return classMetadatas_.get();
}

void TPermaModel::ReplaceClassMetadatas(TPermaClassMetadatas* source)
{
    TPermaClassMetadatas* target = GetClassMetadatas();
    if (source == target)
        return;
    // The current items go first.
    target->Clear();
    WithinUpdate(*target, [&] {
        // Item 0 is taken each time because SetCollection removes it from source. Each moved class
        // keeps its parent name and resolves it again within target.
        while (source && source->Count() > 0)
            source->Items(0)->SetCollection(target);
    });
}

void TPermaModel::MergeFrom(TPermaClassMetadatas* source)
{
    TPermaClassMetadatas* target = GetClassMetadatas();
    // Classes are matched by name through Find. Target classes absent from source are kept, and
    // each match is overwritten through TPermaClassMetadata::Assign.
    for (int i = 0; source && i < source->Count(); ++i) {
        TPermaClassMetadata* from = source->Items(i);
        TPermaClassMetadata* to = target->Find(from->GetName());
        if (!to)
            to = target->Add();
        to->Assign(from);
    }
}

}  // namespace corvix
