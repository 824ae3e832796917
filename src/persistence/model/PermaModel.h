#pragma once

// The class model: the metadata of every persistent class and of its attributes.

#include "PermaBase.h"
#include "PermaStreams.h"
#include "Published.h"

#include <QSet>
#include <QStringView>

#include <memory>

namespace corvix {

class TPermaAttributeMap;
class TPermaAttributeMaps;
class TPermaAttributeMetadata;
class TPermaAttributeMetadatas;
class TPermaClassMetadata;
class TPermaClassMetadatas;
class TPermaMetadatas;
class TPermaValidator;

// The framework's enumerations.
class TPermaEnums {
    Q_GADGET
public:
    enum TPermaStorageKind { skEmbedded, skExternal, skVirtual };
    Q_ENUM(TPermaStorageKind)
    enum TPermaAttributeCategory { acUnknown, acSimple, acElement, acContainer };
    Q_ENUM(TPermaAttributeCategory)
    enum TPermaPersistence { peEmbedded, peStored };
    Q_ENUM(TPermaPersistence)
    enum TPermaDataType {
        dtInteger,
        dtFloat,
        dtCurrency,
        dtBoolean,
        dtString,
        dtMemo,
        dtDateTime,
        dtBlob,
        dtDate,
        dtTime,
        dtEnum
    };
    Q_ENUM(TPermaDataType)
    enum TPermaAttributeType {
        atUnknown,
        atInteger,
        atFloat,
        atCurrency,
        atBoolean,
        atString,
        atDateTime,
        atBlob,
        atMemo,
        atGraphic,
        atPart,
        atReference,
        atParts,
        atReferences,
        atDate,
        atTime,
        atEnum
    };
    Q_ENUM(TPermaAttributeType)
    enum TPermaFieldOption { foRequired = 1, foIndexed = 2, foUnique = 4, foMultiLanguage = 8 };
    Q_DECLARE_FLAGS(TPermaFieldOptions, TPermaFieldOption)
    Q_FLAG(TPermaFieldOptions)
    enum TPermaLoadMode { lmKeysFirst, lmPartialBurst, lmFullBurst };
    Q_ENUM(TPermaLoadMode)
};

using TPermaStorageKind = TPermaEnums::TPermaStorageKind;
using TPermaAttributeCategory = TPermaEnums::TPermaAttributeCategory;
using TPermaPersistence = TPermaEnums::TPermaPersistence;
using TPermaDataType = TPermaEnums::TPermaDataType;
using TPermaAttributeType = TPermaEnums::TPermaAttributeType;
using TPermaFieldOption = TPermaEnums::TPermaFieldOption;
using TPermaFieldOptions = TPermaEnums::TPermaFieldOptions;
using TPermaLoadMode = TPermaEnums::TPermaLoadMode;
using enum TPermaEnums::TPermaStorageKind;
using enum TPermaEnums::TPermaAttributeCategory;
using enum TPermaEnums::TPermaPersistence;
using enum TPermaEnums::TPermaDataType;
using enum TPermaEnums::TPermaAttributeType;
using enum TPermaEnums::TPermaFieldOption;
using enum TPermaEnums::TPermaLoadMode;
Q_DECLARE_OPERATORS_FOR_FLAGS(TPermaFieldOptions)

constexpr int PermaAttributeTypeCount = atEnum + 1;

// The attribute class of each attribute type; the attributes' units fill it at start-up
// (atUnknown has none).
void RegisterPermaAttributeClass(TPermaAttributeType type, TClass cls);
TClass PermaAttributeClass(TPermaAttributeType type);

// Common base of the metadata items: equal when their names are (A-Z folded).
class TPermaMetadata : public TPermaCollectionItem {
    Q_GADGET
    CORVIX_CLASS
public:
    bool Equals(const TPermaMetadata* other) const { return IsEqualTo(other); }
    // The owning collection; one that is no TPermaMetadatas raises EInvalidCast.
    TPermaMetadatas* Collection() const;

protected:
    virtual bool IsEqualTo(const TPermaMetadata* other) const;
};

// A collection of metadata items, found by name (A-Z folded).
class TPermaMetadatas : public TPermaOwnedCollection {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaMetadatas(TPersistent* owner, TClass itemClass);

    TPermaMetadata* Items(int index) const { return static_cast<TPermaMetadata*>(TPermaCollection::Items(index)); }
    TPermaMetadata* operator[](int index) const { return Items(index); }
    TPermaMetadata* Find(const QString& name) const
    {
        return static_cast<TPermaMetadata*>(TPermaCollection::Find(name));
    }
};

// A named, ordered list of attribute metadatas that it does not own.
class TPermaAttributeMap : public TPermaNamedList {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaAttributeMap(TPermaClassMetadata* classMetadata = nullptr) : classMetadata_(classMetadata) {}

    TPermaClassMetadata* ClassMetadata() const { return classMetadata_; }
    QString GetName() const override { return name_; }
    void SetName(const QString& value) override { name_ = value; }

    int Add(TPermaAttributeMetadata* item) { return TList::Add(item); }
    // Appends the item unless one of the same name is there; its index, or -1.
    int AddUnique(TPermaAttributeMetadata* item);
    // The first item of that name (A-Z folded), or null.
    TPermaAttributeMetadata* Find(const QString& name) const;
    int IndexOf(TPermaAttributeMetadata* item) const { return TList::IndexOf(item); }
    void Insert(int index, TPermaAttributeMetadata* item) { TList::Insert(index, item); }
    int Remove(TPermaAttributeMetadata* item) { return TList::Remove(item); }
    TPermaAttributeMetadata* Items(int index) const
    {
        return static_cast<TPermaAttributeMetadata*>(TList::Items(index));
    }
    TPermaAttributeMetadata* GetItems(int index) const { return Items(index); }
    void SetItems(int index, TPermaAttributeMetadata* item) { TList::SetItems(index, item); }
    TPermaAttributeMetadata* operator[](int index) const { return Items(index); }
    // The name is the class metadata's table name (case-sensitive).
    bool IsRootMap() const;

private:
    TPermaClassMetadata* classMetadata_;
    QString name_;
};

// The attribute maps of one class, owned.
class TPermaAttributeMaps : public TObjectList {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaAttributeMaps(TPermaClassMetadata* classMetadata = nullptr) : classMetadata_(classMetadata) {}

    TPermaClassMetadata* ClassMetadata() const { return classMetadata_; }
    // A new, empty map for the same class metadata, appended.
    TPermaAttributeMap* Add();
    int Add(TPermaAttributeMap* item) { return TObjectList::Add(item); }
    // The map of that name (A-Z folded), made and named when missing.
    TPermaAttributeMap* EnsureMap(const QString& name);
    TPermaAttributeMap* Find(const QString& name) const;
    // The first map that holds an attribute of that name, or null.
    TPermaAttributeMap* FindMap(const QString& attributeName) const;
    int IndexOf(TPermaAttributeMap* item) const { return TObjectList::IndexOf(item); }
    void Insert(int index, TPermaAttributeMap* item) { TObjectList::Insert(index, item); }
    int Remove(TPermaAttributeMap* item) { return TObjectList::Remove(item); }
    TPermaAttributeMap* Items(int index) const { return static_cast<TPermaAttributeMap*>(TObjectList::Items(index)); }
    TPermaAttributeMap* operator[](int index) const { return Items(index); }
    // The first map named exactly as the class metadata's table, or null.
    TPermaAttributeMap* RootMap() const;

private:
    TPermaClassMetadata* classMetadata_;
};

// The metadata of one persistent class.
class TPermaClassMetadata : public TPermaMetadata {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PROPERTY(QString, DefaultContainerName, defaultContainerName_)
    CORVIX_PUBLISHED_GET(QString, ParentName)
    CORVIX_PUBLISHED(corvix::TPermaEnums::TPermaPersistence, Persistence)
    CORVIX_PUBLISHED(QString, StorageName)
public:
    TPermaClassMetadata();
    ~TPermaClassMetadata() override;

    void Assign(const TPersistent* source) override;

    // The default container's name read in place, without a copy.
    QStringView DefaultContainerNameView() const { return defaultContainerName_; }

    TPermaAttributeMetadatas* AttributeMetadatas() { return GetAttributeMetadatas(); }
    TPermaAttributeMetadatas* GetAttributeMetadatas();
    bool HasAttributeMetadatas() const;
    TPermaClassMetadatas* Collection() const;
    // Drops the resolved parent, then moves the item.
    void SetCollection(TCollection* value);

    QString GetParentName() const;
    void SetParentName(const QString& value);
    TPermaPersistence Persistence() const { return persistence_; }
    void SetPersistence(TPermaPersistence value);
    QString StorageName() const { return storageName_; }
    void SetStorageName(const QString& value);

    TPermaClassMetadata* Parent() { return GetParent(); }
    TPermaClassMetadata* GetParent();
    void SetParent(TPermaClassMetadata* value);
    bool IsStored() const { return GetIsStored(); }
    bool GetIsStored() const { return persistence_ == peStored; }
    bool IsEmpty() const;
    QString TableName() const { return GetTableName(); }
    QString GetTableName() const;
    void SetTableName(const QString& value);

    // Caches built on first use; the storage maps are null for a class that is not stored.
    TPermaAttributeMap* MemberMap() { return GetMemberMap(); }
    TPermaAttributeMap* GetMemberMap();
    TPermaAttributeMap* StorageMap();
    TPermaAttributeMaps* StorageMaps();
    // Drops the cached maps of this class and of every class that derives from it.
    void DropCaches();

    void ReadContent(TPermaReader* reader) override;
    void WriteContent(TPermaWriter* writer) override;

private:
    void AttachParent(TPermaClassMetadata* value);
    void DetachParent();
    void CollectAttributes(TPermaAttributeMap* map, bool storageOnly);

    std::unique_ptr<TPermaAttributeMetadatas> attributeMetadatas_;
    std::unique_ptr<TPermaAttributeMap> memberMap_;
    TPermaClassMetadata* parent_ = nullptr;
    QString parentName_;
    TPermaPersistence persistence_ = peEmbedded;
    std::unique_ptr<TPermaAttributeMap> storageMap_;
    std::unique_ptr<TPermaAttributeMaps> storageMaps_;
    QString storageName_;
    // The classes whose resolved parent is this one.
    QSet<TPermaClassMetadata*> children_;
};

// The class metadatas of a model.
class TPermaClassMetadatas : public TPermaMetadatas {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaClassMetadatas(TPersistent* owner = nullptr);

    TPermaClassMetadata* Add();
    TPermaClassMetadata* Items(int index) const
    {
        return static_cast<TPermaClassMetadata*>(TPermaMetadatas::Items(index));
    }
    TPermaClassMetadata* operator[](int index) const { return Items(index); }
    TPermaClassMetadata* Find(const QString& name) const
    {
        return static_cast<TPermaClassMetadata*>(TPermaMetadatas::Find(name));
    }
};

// The metadata of one attribute of a persistent class.
class TPermaAttributeMetadata : public TPermaMetadata {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PROPERTY_DEFAULT(corvix::TPermaEnums::TPermaAttributeType, AttributeType, attributeType_, atUnknown)
    CORVIX_PUBLISHED_GET(QString, AttributeTypeName, STORED false)
    CORVIX_PUBLISHED_READONLY(TPermaClassMetadata*, ClassMetadata)
    CORVIX_PROPERTY(QString, DefaultValue, defaultValue_)
    CORVIX_PROPERTY_DEFAULT(bool, UseNull, useNull_, false)
    CORVIX_PROPERTY_DEFAULT(int, DisplayWidth, displayWidth_, 0)
    CORVIX_PROPERTY(QString, DisplayLabel, displayLabel_)
    CORVIX_PROPERTY(QString, EditMask, editMask_)
    CORVIX_PROPERTY(QString, ExternalStorageName, externalStorageName_)
    CORVIX_PROPERTY_DEFAULT(corvix::TPermaEnums::TPermaStorageKind, StorageKind, storageKind_, skEmbedded)
    CORVIX_PROPERTY(bool, IsIndexed, isIndexed_)
    CORVIX_PROPERTY(bool, IsRequired, isRequired_)
    CORVIX_PROPERTY_DEFAULT(bool, IsLocalized, isLocalized_, false)
    CORVIX_PROPERTY(bool, IsUnique, isUnique_)
    CORVIX_PROPERTY(QString, IndexName, indexName_)
    CORVIX_PROPERTY(QString, ObjectClassName, objectClassName_)
    CORVIX_PROPERTY_DEFAULT(int, Size, size_, 0)
    CORVIX_PROPERTY(QString, StorageName, storageName_)
    CORVIX_PUBLISHED_GET(QString, ValidCharsString)
    CORVIX_PROPERTY(QString, EnumName, enumName_)
public:
    TPermaAttributeMetadata();
    ~TPermaAttributeMetadata() override;

    // Every field but the cached validator.
    void Assign(const TPersistent* source) override;
    TPermaAttributeMetadatas* Collection() const;

    // f(name, value) for every text setting, its value read in place (a const QString&), not
    // copied: for a caller that looks at them all.
    template <typename F>
    void ForEachTextSetting(F&& f) const
    {
        f(QLatin1StringView("ObjectClassName"), objectClassName_);
        f(QLatin1StringView("EnumName"), enumName_);
        f(QLatin1StringView("StorageName"), storageName_);
        f(QLatin1StringView("ExternalStorageName"), externalStorageName_);
        f(QLatin1StringView("DefaultValue"), defaultValue_);
        f(QLatin1StringView("EditMask"), editMask_);
        f(QLatin1StringView("ValidCharsString"), validCharsString_);
        f(QLatin1StringView("DisplayLabel"), displayLabel_);
        f(QLatin1StringView("IndexName"), indexName_);
    }

    QString GetValidCharsString() const { return validCharsString_; }
    // A different value drops the cached validator.
    void SetValidCharsString(const QString& value);

    // The attribute-type table's class of AttributeType (null for atUnknown).
    TClass AttributeClass() const { return GetAttributeClass(); }
    TClass GetAttributeClass() const;
    // The type of exactly that class; any other class gives atUnknown.
    void SetAttributeClass(TClass value);
    QString GetAttributeClassName() const;
    void SetAttributeClassName(const QString& value);
    QString GetAttributeTypeName() const;
    void SetAttributeTypeName(const QString& value);
    TPermaAttributeCategory Category() const { return GetCategory(); }
    TPermaAttributeCategory GetCategory() const;
    TPermaClassMetadata* ClassMetadata() const;
    QString ClassMetadataName() const;
    QString TableName() const;
    QString GetFieldName() const;
    void SetFieldName(const QString& value);
    bool GetHasValidChars() const { return !validCharsString_.isEmpty(); }
    bool GetHasDisplayLabel() const { return !displayLabel_.isEmpty(); }
    bool GetHasIndexName() const { return !indexName_.isEmpty(); }
    bool GetIsDefault() const;
    void SetIsDefault(bool value);
    // The registered persistent class of ObjectClassName; the root persistent class when empty
    // (defined with the persistent class registry, PermaObjectClasses.cpp).
    TClass GetObjectClass() const;
    TPermaClassMetadata* ObjectClassMetadata() const;

    // The validator made from this metadata on first use (a TPermaValidator), or null.
    TPermaValidator* GetValidator();
    std::unique_ptr<TPermaAbstractAttribute> CreateAttribute(TPermaAbstractObject* object);
    // The class information CreateAttribute makes the attribute by; EPermaError for a type it
    // cannot make.
    const TPermaAbstractAttributeInfo& AttributeInfo();
    bool IsAttributeClass(TClass cls) const;
    void CheckAttributeClass(TClass cls) const;
    void CheckCategory(TPermaAttributeCategory category) const;
    void CheckIsIndexed() const;
    // Raises EPermaValidationError when the validator refuses the value.
    void ValidateAttribute(TPermaAbstractAttribute* attribute, const QString& value);

private:
    QString validCharsString_;
    std::unique_ptr<TPermaValidator> validator_;
    // The class information CreateAttribute last found, for the class and registry it was found in.
    const TPermaAbstractAttributeInfo* attributeInfo_ = nullptr;
    TClass attributeInfoClass_ = nullptr;
    unsigned attributeInfoGeneration_ = 0;
};

// The attribute metadatas of one class metadata. Every change drops the cached maps of the
// class and of its descendants.
class TPermaAttributeMetadatas : public TPermaMetadatas {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaAttributeMetadatas(TPermaClassMetadata* owner = nullptr);
    ~TPermaAttributeMetadatas() override;

    TPermaAttributeMetadata* Add();
    TPermaAttributeMetadata* Items(int index) const
    {
        return static_cast<TPermaAttributeMetadata*>(TPermaMetadatas::Items(index));
    }
    TPermaAttributeMetadata* operator[](int index) const { return Items(index); }
    TPermaAttributeMetadata* Find(const QString& name) const
    {
        return static_cast<TPermaAttributeMetadata*>(TPermaMetadatas::Find(name));
    }
    TPermaClassMetadata* Owner() const;
    // A copy of the source's items; the owner stays.
    void Assign(const TPersistent* source) override;

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override;
};

// The class model: every class metadata of the process or of a model file.
class TPermaModel : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaModel();
    ~TPermaModel() override;

    TPermaClassMetadatas* ClassMetadatas() { return GetClassMetadatas(); }
    TPermaClassMetadatas* GetClassMetadatas();
    // Loading reads a whole new class list first and only then replaces the old one, so a
    // failure leaves the model as it was. The stream must hold a TPermaClassMetadatas.
    void LoadFromStream(TStream* stream, TPermaStreamFormat format = sfBinary);
    void SaveToStream(TStream* stream, TPermaStreamFormat format = sfBinary);
    void LoadFromFile(const QString& fileName, TPermaStreamFormat format = sfBinary);
    // Writes a temporary file that replaces fileName once complete.
    void SaveToFile(const QString& fileName, TPermaStreamFormat format = sfBinary);
    // A .res file: the empty entry, then the RCDATA entry "PERMAOBJECTS.MODEL" with the class list.
    void LoadFromResFile(const QString& fileName);
    void SaveToResFile(const QString& fileName);
    // Assigns each class of the file to the one of the same name, adding those missing.
    void MergeFromResFile(const QString& fileName);

    // Moves the items of the other list here in place of the current ones.
    void ReplaceClassMetadatas(TPermaClassMetadatas* source);
    // Assigns each class of the source to the one of the same name, adding those missing.
    void MergeFrom(TPermaClassMetadatas* source);

private:
    std::unique_ptr<TPermaClassMetadatas> classMetadatas_;
};

// Registers the metadata classes for the object streams.
void RegisterPermaModelClasses();
// Reads the program's model resource (the Qt resource ":/RCDATA/<RESNAME>", one namespace for
// the program and every library linked in) into the model; false, and the model untouched, when
// there is no such resource.
bool LoadModelResource(TPermaModel* model, const QString& resName = QStringLiteral("PermaObjects.Model"));
// Start-up: registers the metadata classes and loads the process model from the resource.
void InitializePermaModel();

}  // namespace corvix
