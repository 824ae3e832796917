#pragma once

// Accessors: the subject of an object dataset (an object, a list, a collection, a query) seen as
// a list of objects addressed by index, and the registry that finds the accessor of a subject.
// An accessor that is limited, sorted or reports progress keeps a view: its own list of the
// subject's objects, built on first use and dropped by every reset.

#include "Events.h"
#include "Object.h"
#include "PermaObject.h"
#include "PermaObjectView.h"
#include "db/DB.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace corvix {

class TCollection;
class TList;
class TPermaConnector;
class TPermaContainer;
class TPermaObjectReference;
class TPermaQuery;

// amObject shows the subject itself as the one record, amContent the objects it holds.
enum TPermaAccessMode { amObject, amContent };
enum TPermaChangeType { ctAppearance, ctData };

using TPermaChangeEvent = TEvent<void(TObject* sender, TPermaChangeType changeType)>;
// compare: negative when object1 sorts before object2, 0 when equal, positive after.
using TPermaCompareObjectsEvent = TEvent<void(TObject* sender, TObject* object1, TObject* object2, int& compare)>;
using TPermaLimitObjectsEvent = TEvent<void(TObject* sender, TObject* object, bool& accept)>;

class TPermaAccessor;

// Makes an accessor of one class for a subject.
using TPermaAccessorFactory = std::function<std::unique_ptr<TPermaAccessor>(TObject* subject)>;

class TPermaAccessor : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaAccessor(TObject* subject) : subject_(subject) {}
    TPermaAccessor(const TPermaAccessor&) = delete;
    TPermaAccessor& operator=(const TPermaAccessor&) = delete;
    ~TPermaAccessor() override;

    // The class of the subjects this accessor class is made for.
    static TClass SubjectClass() { return &TObject::staticMetaObject; }

    int AddObject(TObject* object);
    int InsertObject(int index, TObject* object);
    int RemoveObject(TObject* object);
    void ReleaseObject(TObject* object) { InternalReleaseObject(object); }
    void ApplyChanges() { InternalApplyChanges(); }
    void Clear();
    // A new object of ObjectClass (a persistent one with one count for the caller).
    TObject* CreateObject() { return InternalCreateObject(); }
    TObject* Objects(int index);
    int IndexOfInstance(TObject* instance);
    int IndexOfObject(TObject* object);
    // Puts the object at its place in the view again (after a change of its sort key): its new
    // index, or -1 without a view, or the negative answer of the removal.
    int RepositionObject(TObject* object);
    // The index of the first object whose key paths (";" between them) match the values and that
    // the acceptance, when given, lets through.
    int FindObject(const QString& keyFields, const QVariant& keyValues, TLocateOptions options,
                   const std::function<bool(TObject*)>& accepts = {});

    void Refresh();
    void RefreshObjects() { InternalRefreshObjects(); }
    void RefreshView();
    void Reset() { DestroyView(); }
    void ChangedAppearance();
    void ChangedClass();
    void ChangedData() { DoChange(ctData); }
    void DisableChanges() { ++changesDisabledCount_; }
    void EnableChanges();
    bool ChangesDisabled() const { return changesDisabledCount_ > 0; }

    bool Altered() const;
    TPermaConnector* Connector() const { return GetConnector(); }
    bool InContent() const { return GetMode() == amContent; }
    bool IsChanged() { return InternalGetIsChanged(); }
    int ObjectCount() { return GetObjectCount(); }
    int TotalCount() { return InternalGetObjectCount(); }
    TObject* Subject() const;
    bool HasSubject() const { return subject_ != nullptr; }

    QString ContainerName() const { return containerName_; }
    void SetContainerName(const QString& value);
    bool Limited() const { return limited_; }
    void SetLimited(bool value);
    TPermaAccessMode Mode() const { return GetMode(); }
    void SetMode(TPermaAccessMode value);
    TClass ObjectClass();
    void SetObjectClass(TClass value);
    QString ObjectClassName() const;
    void SetObjectClassName(const QString& value);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    const TPermaChangeEvent& OnChange() const { return onChange_; }
    void SetOnChange(TPermaChangeEvent value) { onChange_ = std::move(value); }
    const TPermaCompareObjectsEvent& OnCompare() const { return onCompare_; }
    void SetOnCompare(TPermaCompareObjectsEvent value);
    const TPermaLimitObjectsEvent& OnLimit() const { return onLimit_; }
    void SetOnLimit(TPermaLimitObjectsEvent value);
    const TPermaProgressEvent& OnProgress() const { return onProgress_; }
    void SetOnProgress(TPermaProgressEvent value);

protected:
    virtual void DoChange(TPermaChangeType changeType);
    virtual void DestroyView();
    virtual TPermaConnector* GetConnector() const { return nullptr; }
    virtual TPermaAccessMode GetMode() const { return mode_; }
    virtual int GetObjectCount();
    // The view, built on first use.
    void BuildView();
    virtual int InternalAddObject(TObject* object) { return -1; }
    int AppendToView(TObject* object);
    // The reference a view node holds to its object (none in a plain accessor).
    virtual TPermaObjectReference* ViewReferenceTo(TObject* object) { return nullptr; }
    virtual void InternalApplyChanges() {}
    virtual void InternalClear() {}
    virtual TObject* InternalCreateObject();
    virtual bool InternalGetIsChanged() { return false; }
    virtual TClass InternalGetObjectClass() const { return &TObject::staticMetaObject; }
    virtual QString InternalGetObjectClassName() const { return {}; }
    virtual int InternalGetObjectCount() { return 1; }
    virtual TObject* InternalGetObjects(int index) { return subject_; }
    virtual TObject* GetViewObject(int index);
    virtual int InternalIndexOfInstance(TObject* instance) { return InternalIndexOfObject(instance); }
    virtual int InternalIndexOfObject(TObject* object) { return object == subject_ ? 0 : -1; }
    void InsertInView(int index, TObject* object);
    virtual int InternalInsertObject(int index, TObject* object) { return -1; }
    virtual void InternalRefreshObjects() {}
    virtual void InternalReleaseObject(TObject* object) {}
    int RemoveFromView(TObject* object) { return view_.Remove(object); }
    virtual int InternalRemoveObject(TObject* object) { return -1; }
    int ViewIndexOfObject(TObject* object) { return view_.IndexOf(object); }
    int ViewCount() const { return view_.Count(); }
    const TPermaObjectView& View() const { return view_; }

    int AddToView(TObject* object);
    // Puts an accepted object into the view at index, or at its sorted place; its index, or -1
    // when it was refused.
    int InsertIntoView(int index, TObject* object);
    bool ViewBuilt() const { return viewBuilt_; }

    TObject* subject_ = nullptr;

private:
    int SortedPosition(TObject* object);

    TClass cachedClass_ = nullptr;
    int changesDisabledCount_ = 0;
    QString containerName_;
    bool limited_ = false;
    TPermaAccessMode mode_ = amObject;
    TClass objectClass_ = nullptr;
    QString objectClassName_;
    bool sorted_ = false;
    TPermaChangeEvent onChange_;
    TPermaCompareObjectsEvent onCompare_;
    TPermaLimitObjectsEvent onLimit_;
    TPermaProgressEvent onProgress_;
    bool viewBuilt_ = false;
    TPermaObjectView view_;
};

// A persistent object, or in content mode the objects of its container named ContainerName.
// The accessor holds one count on its subject; its view holds a reference to each object. An
// object added or inserted through it keeps the caller's count: the container holds its own.
class TPermaObjectAccessor : public TPermaAccessor {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaObjectAccessor(TObject* subject);
    ~TPermaObjectAccessor() override;
    static TClass SubjectClass();
    TPermaObject* Subject() const;
    // The container shown in content mode.
    TPermaContainer* Container() const;

protected:
    TPermaConnector* GetConnector() const override;
    int InternalAddObject(TObject* object) override;
    TPermaObjectReference* ViewReferenceTo(TObject* object) override;
    void InternalApplyChanges() override;
    void InternalClear() override;
    bool InternalGetIsChanged() override;
    QString InternalGetObjectClassName() const override;
    int InternalGetObjectCount() override;
    TObject* InternalGetObjects(int index) override;
    TObject* GetViewObject(int index) override;
    int InternalIndexOfInstance(TObject* instance) override;
    int InternalIndexOfObject(TObject* object) override;
    int InternalInsertObject(int index, TObject* object) override;
    int InternalRemoveObject(TObject* object) override;

private:
    static TPermaObject* Persistent(TObject* object, const QString& expectedClassName);
};

// A plain list of objects; in object mode the list itself is the one object.
class TPermaListAccessor : public TPermaAccessor {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaAccessor::TPermaAccessor;
    static TClass SubjectClass();
    TList* Subject() const;

protected:
    int InternalAddObject(TObject* object) override;
    void InternalClear() override;
    int InternalGetObjectCount() override;
    TObject* InternalGetObjects(int index) override;
    int InternalIndexOfObject(TObject* object) override;
    int InternalInsertObject(int index, TObject* object) override;
    int InternalRemoveObject(TObject* object) override;
};

// The items of a collection, whatever the mode.
class TPermaCollectionAccessor : public TPermaAccessor {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaAccessor::TPermaAccessor;
    static TClass SubjectClass();
    TCollection* Subject() const;

protected:
    int InternalAddObject(TObject* object) override;
    void InternalClear() override;
    TObject* InternalCreateObject() override;
    TClass InternalGetObjectClass() const override;
    int InternalGetObjectCount() override;
    TObject* InternalGetObjects(int index) override;
    int InternalIndexOfObject(TObject* object) override;
    int InternalInsertObject(int index, TObject* object) override;
    int InternalRemoveObject(TObject* object) override;
};

// The objects a query answers; always in content mode.
class TPermaQueryAccessor : public TPermaAccessor {
    Q_GADGET
    CORVIX_CLASS
public:
    using TPermaAccessor::TPermaAccessor;
    static TClass SubjectClass();
    TPermaQuery* Subject() const;

protected:
    TPermaConnector* GetConnector() const override;
    TPermaAccessMode GetMode() const override { return amContent; }
    int InternalAddObject(TObject* object) override;
    void InternalApplyChanges() override;
    bool InternalGetIsChanged() override;
    QString InternalGetObjectClassName() const override;
    int InternalGetObjectCount() override;
    TObject* InternalGetObjects(int index) override;
    int InternalIndexOfObject(TObject* object) override;
    int InternalInsertObject(int index, TObject* object) override;
    void InternalRefreshObjects() override;
    void InternalReleaseObject(TObject* object) override;
    int InternalRemoveObject(TObject* object) override;
};

// Appends an accessor class, for subjects of subjectClass, to the registry.
void RegisterAccessorClass(TClass accessorClass, TClass subjectClass, TPermaAccessorFactory factory);
template <class T>
void RegisterAccessorClassOf()
{
    RegisterAccessorClass(&T::staticMetaObject, T::SubjectClass(),
                          [](TObject* subject) { return std::make_unique<T>(subject); });
}
// The accessor class of a subject class: going up from the class through its ancestors, the
// first registered accessor class made for exactly that class. A class with no registered
// ancestor (a component) gets the accessor of the root class. Null for a null class.
TClass FindAccessorClass(TClass subjectClass);
// As FindAccessorClass; EPermaError "Classe di accesso non trovata per la classe %s " when none.
TClass AccessorClassFor(TClass subjectClass);
// A new accessor of a registered accessor class for the subject.
std::unique_ptr<TPermaAccessor> CreateAccessorOf(TClass accessorClass, TObject* subject);

// Empties the registry, then registers the accessor classes of the library: the base accessor,
// then those of queries, persistent objects, lists and collections.
void InitializePermaAccessors();

}  // namespace corvix
