/*
 * Declares the query base and the reference list. The query's public members forward to protected
 * virtual hooks whose defaults behave as an empty query that is never active. A concrete query
 * overrides the Internal hooks and GetActive; the base stores only the command text, the
 * connector, the result cap and the load modes. The reference list wraps an owned TObjectList
 * whose entries it creates itself.
 */
#pragma once

// The abstract query over the object query language and the list of object references.

#include "Component.h"
#include "PermaElements.h"

#include <QList>

#include <functional>
#include <memory>

namespace corvix {

class TParams;

// A command in the object query language, opened through a concrete query and read as a list
// of objects.
class TPermaQuery : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    // A query without owner bound to the connector.
    explicit TPermaQuery(TPermaConnector* connector);
    ~TPermaQuery() override;

    QString Command() const { return command_; }
    void SetCommand(const QString& value);
    // Goes through the virtual GetConnector, so a subclass can supply a connector other than the
    // one given at construction.
    TPermaConnector* Connector() const { return GetConnector(); }
    virtual TPermaConnector* GetConnector() const { return connector_; }
    int MaxCount() const { return maxCount_; }
    // 0 is the default and means no cap on ObjectCount.
    void SetMaxCount(int value) { maxCount_ = value; }
    TPermaLoadMode RequestedLoadMode() const { return requestedLoadMode_; }
    void SetRequestedLoadMode(TPermaLoadMode value) { requestedLoadMode_ = value; }
    TPermaLoadMode ActualLoadMode() const { return actualLoadMode_; }
    void SetActualLoadMode(TPermaLoadMode value) { actualLoadMode_ = value; }

    void Open();
    void Close() { InternalClose(); }
    bool Active() const { return GetActive(); }
    void SetActive(bool value);
    TPermaObjectClass ObjectClass() const { return GetObjectClass(); }
    QString ObjectClassName() const { return GetObjectClassName(); }
    // Capped by MaxCount; see GetObjectCount.
    int ObjectCount() { return GetObjectCount(); }
    int GetObjectCount();
    TObject* Objects(int index) { return GetObjects(index); }
    // Throws EPermaAccessError instead of returning null.
    TObject* GetObjects(int index);
    TParams* Params() const { return GetParams(); }
    void SetParams(TParams* value) { DoSetParams(value); }

    int AddObject(TObject* object) { return InternalAddObject(object); }
    void InsertObject(int index, TObject* object) { InternalInsertObject(index, object); }
    int IndexOfObject(TObject* object) { return InternalIndexOfObject(object); }
    int RemoveObject(TObject* object) { return InternalRemoveObject(object); }
    void ReleaseObject(TObject* object) { InternalReleaseObject(object); }
    void RefreshObjects() { InternalRefreshObjects(); }
    void ApplyChanges();
    bool HasChangedObject();
    bool HasObject(TObject* object);
    void GetObjectList(QList<TPermaObject*>& list);
    void FetchParams(const QString& commandText, TParams* params) { InternalFetchParams(params); }
    // The text used in the error for an object that cannot be retrieved.
    virtual QString InternalGetObjectReferenceId(int index);

protected:
    // Defaults: InternalAddObject, InternalIndexOfObject and InternalRemoveObject return -1.
    // InternalGetObjects and GetParams return null. Every object counts as loaded.
    virtual bool GetActive() const { return false; }
    virtual TPermaObjectClass GetObjectClass() const;
    virtual QString GetObjectClassName() const;
    virtual TParams* GetParams() const { return nullptr; }
    virtual int InternalAddObject(TObject* object) { return -1; }
    virtual void InternalClose() {}
    // The base collects every parameter named in the command text into params.
    virtual void InternalFetchParams(TParams* params);
    virtual int InternalGetObjectCount() { return 0; }
    virtual TObject* InternalGetObjects(int index) { return nullptr; }
    virtual int InternalIndexOfObject(TObject* object) { return -1; }
    virtual void InternalInsertObject(int index, TObject* object) {}
    virtual void InternalOpen() {}
    virtual void InternalRefreshObjects() {}
    virtual void InternalReleaseObject(TObject* object) {}
    virtual int InternalRemoveObject(TObject* object) { return -1; }
    // Objects reported as not loaded are skipped by ApplyChanges, HasChangedObject and HasObject,
    // but GetObjectList still fetches them.
    virtual bool IsObjectLoaded(int index) { return true; }
    virtual void DoSetParams(TParams* value) {}
    // Called by SetCommand when the text changes and by Open before InternalOpen.
    virtual void CommandChanged() {}

private:
    // Visits each loaded object of the result until visit answers true.
    template <class Visit>
    bool AnyLoadedObject(Visit visit);

    QString command_;
    TPermaConnector* connector_;
    // 0 means no limit.
    int maxCount_ = 0;
    // Both load modes start as lmKeysFirst; the base only stores them.
    TPermaLoadMode requestedLoadMode_ = lmKeysFirst;
    TPermaLoadMode actualLoadMode_ = lmKeysFirst;
};

// A list of object references that it owns.
class TPermaObjectReferenceList : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaObjectReferenceList(bool refOwnsInstance, TPermaConnector* connector, TPermaComplex* refOwner);
    ~TPermaObjectReferenceList() override;
    TPermaObjectReferenceList(const TPermaObjectReferenceList&) = delete;
    TPermaObjectReferenceList& operator=(const TPermaObjectReferenceList&) = delete;

    TPermaConnector* Connector() const { return connector_; }
    void SetConnector(TPermaConnector* value) { connector_ = value; }
    // Appends an empty reference.
    TPermaObjectReference* Add();
    // Returns the index of the new entry in the list.
    int Add(TPermaObject* item);
    void Insert(int index, TPermaObject* item);
    // Replaces the entry at index with a new reference to value.
    void SetItems(int index, TPermaObject* value);
    void Delete(int index);
    // Deletes in one pass the references at the indexes `reject` answers true for.
    void DeleteWhere(const std::function<bool(int index)>& reject);
    // Returns the index the item had, or -1 when it is absent.
    int Remove(TPermaObject* item);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // The reference's object, loaded when needed.
    TPermaObject* Items(int index) { return GetItems(index); }
    TPermaObject* GetItems(int index);
    TPermaObjectReference* RefItems(int index) const { return GetRefItems(index); }
    TPermaObjectReference* GetRefItems(int index) const;
    // needInstance limits the match to references that hold an instance.
    int IndexOf(TPermaObject* item, bool needInstance) const;
    int IndexOfInstance(TPermaObject* item) const { return IndexOf(item, true); }
    int IndexOfReference(TPermaObjectReference* objectReference) const;
    int Capacity() const;
    void SetCapacity(int value);
    int Count() const;

private:
    // Builds an entry in the list's mode: it owns the instance when refOwnsInstance_ is set, and
    // names the object by class name and id otherwise.
    std::unique_ptr<TPermaObjectReference> NewReference(TPermaObject* item) const;

    // Handed to each reference on dereference; SetConnector changes it for later reads.
    TPermaConnector* connector_;
    std::unique_ptr<TObjectList> list_;
    // Passed to every new reference as its owner.
    TPermaComplex* refOwner_;
    // Decides how NewReference records objects and how GetItems dereferences them.
    bool refOwnsInstance_;
};

}  // namespace corvix
