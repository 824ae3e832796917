#pragma once

// The containers: ordered lists of objects held by an attribute, owned parts or references.

#include "PermaElements.h"

#include <functional>
#include <memory>

namespace corvix {

class TPermaObjectReferenceList;

// Orders two objects of a container; Holder is the container's owner.
using TPermaSortCompare = std::function<int(TPermaObject* holder, TPermaObject* obj1, TPermaObject* obj2)>;

// The base of the containers: checked indexes, content-change notifications of the owner.
// Parts take over the count the caller hands in with Add, Insert and Items[i]; references take
// a count of their own and the caller keeps its count.
class TPermaContainer : public TPermaComplex {
    Q_GADGET
    CORVIX_CLASS
public:
    int Add(TPermaObject* object);
    int AddReference(const QString& objectClassName, const QString& objectId);
    void Insert(int index, TPermaObject* object);
    // The object at index, loaded when needed; nil for a reference whose object is missing.
    TPermaObject* Items(int index) { return GetItems(index); }
    TPermaObject* GetItems(int index);
    void SetItems(int index, TPermaObject* object);
    void Delete(int index);
    int Remove(TPermaObject* object);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    int IndexOf(TPermaObject* object);
    int IndexOfInstance(TPermaObject* instance);
    bool HasItem(int index);
    int ChangeCount();
    virtual int Count() const = 0;
    bool isExmbedded() const;
    bool isExternal() const;
    bool isVirtual() const;
    void Sort(const TPermaSortCompare& compare);
    virtual void LoadObjectsFromStream(TStream* stream);
    virtual void SaveObjectsToStream(TStream* stream);

    void ValidateObject(TPermaObject* object) override;
    bool AttachObject(TPermaObject* object) override;
    bool DetachObject(TPermaObject* object) override;
    bool GetIsDefault() const override { return Count() == 0; }
    void Reset() override { Clear(); }

protected:
    void CheckIndex(int index) const;
    // Whether Add takes over the caller's count (parts) or takes one of its own (references).
    virtual bool TakesOverCount() const = 0;
    // Adds an object made for the container: its one count stays with the container.
    void AddMade(TPermaObject* object);
    // Clear, then every object of source in order: the object itself when share, else a clone on
    // this attribute's connector.
    void AssignItems(TPermaContainer* source, bool share);
    virtual TPermaObject* GetLoadedItem(int index) { return GetItems(index); }
    virtual int InternalAdd(TPermaObject* object) = 0;
    virtual int InternalAddReference(const QString& objectClassName, const QString& objectId) = 0;
    virtual void InternalInsert(int index, TPermaObject* object) = 0;
    virtual TPermaObject* InternalGetItems(int index) = 0;
    virtual void InternalSetItems(int index, TPermaObject* object) = 0;
    virtual void InternalDelete(int index) = 0;
    virtual void InternalClear() = 0;
    virtual void InternalExchange(int index1, int index2) = 0;
    virtual void InternalMove(int curIndex, int newIndex) = 0;
    virtual int InternalIndexOf(TPermaObject* object) = 0;
    virtual int InternalIndexOfInstance(TPermaObject* instance) = 0;
};

// Owned part objects, embedded or through owning references (external storage).
class TPermaParts : public TPermaContainer {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atParts;
    TPermaParts();
    ~TPermaParts() override;

    bool GetAllowOwned() const override { return allowOwned_; }
    void SetAllowOwned(bool value) { allowOwned_ = value; }
    int Count() const override;
    void DestroyObject(int index);
    bool DestroyObject(TPermaObject* object);
    bool GetIsChanged() const override;
    void Unchanged() override;
    void Assign(const TPersistent* source) override;
    void ValidateObject(TPermaObject* object) override;

protected:
    bool TakesOverCount() const override { return true; }
    TPermaObject* GetLoadedItem(int index) override;
    int InternalAdd(TPermaObject* object) override;
    int InternalAddReference(const QString& objectClassName, const QString& objectId) override;
    void InternalInsert(int index, TPermaObject* object) override;
    TPermaObject* InternalGetItems(int index) override;
    void InternalSetItems(int index, TPermaObject* object) override;
    void InternalDelete(int index) override;
    void InternalClear() override;
    void InternalExchange(int index1, int index2) override;
    void InternalMove(int curIndex, int newIndex) override;
    int InternalIndexOf(TPermaObject* object) override;
    int InternalIndexOfInstance(TPermaObject* instance) override;
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;

private:
    // Embedded storage (the metadata is required).
    bool IsEmbeddedList() const;
    TList* Objects() const;
    TPermaObjectReferenceList* References() const;
    // Gives the object this container's owner as owner context.
    void Adopt(TPermaObject* object);
    void ReleaseItem(int index);

    bool allowOwned_ = false;
    // Embedded storage: the objects, one count each; external storage: owning references.
    mutable std::unique_ptr<TList> objects_;
    mutable std::unique_ptr<TPermaObjectReferenceList> references_;
};

// Referenced objects, each held by an owning reference.
class TPermaReferences : public TPermaContainer {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atReferences;
    TPermaReferences();
    ~TPermaReferences() override;

    bool GetAllowOwned() const override { return allowOwned_; }
    void SetAllowOwned(bool value) { allowOwned_ = value; }
    TPermaConnector* GetConnector() const override;
    void SetConnector(TPermaConnector* value);
    int Count() const override;
    TPermaObjectReference* RefItems(int index) const;
    void DestroyObject(int index);
    bool DestroyObject(TPermaObject* object);
    void LoadReferencesFromStream(TStream* stream);
    void SaveReferencesToStream(TStream* stream);
    void Assign(const TPersistent* source) override;
    void ValidateObject(TPermaObject* object) override;

protected:
    bool TakesOverCount() const override { return false; }
    TPermaObject* GetLoadedItem(int index) override;
    int InternalAdd(TPermaObject* object) override;
    int InternalAddReference(const QString& objectClassName, const QString& objectId) override;
    void InternalInsert(int index, TPermaObject* object) override;
    TPermaObject* InternalGetItems(int index) override;
    void InternalSetItems(int index, TPermaObject* object) override;
    void InternalDelete(int index) override;
    void InternalClear() override;
    void InternalExchange(int index1, int index2) override;
    void InternalMove(int curIndex, int newIndex) override;
    int InternalIndexOf(TPermaObject* object) override;
    int InternalIndexOfInstance(TPermaObject* instance) override;
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;

private:
    TPermaObjectReferenceList* List() const;

    bool allowOwned_ = false;
    TPermaConnector* connector_ = nullptr;
    mutable std::unique_ptr<TPermaObjectReferenceList> list_;
};

// Registers the classes above with the class registry and the attribute-type table.
void RegisterPermaContainerClasses();

}  // namespace corvix
