#pragma once

// The persistent object: identity, attributes held in member fields, reference count, change
// tracking, owner of a part object, hooks, its piece of the object streams and the storage
// operations (PermaObjectStorage.cpp).

#include "AsciiText.h"
#include "Events.h"
#include "PermaMessages.h"
#include "PermaModel.h"
#include "Published.h"

#include <QHash>
#include <QScopeGuard>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvix {

class TParams;
class TPermaAttribute;
class TPermaComplex;
class TPermaConnector;
class TPermaContainer;
class TPermaObject;
class TPermaObjectInfo;
class TPermaObjectStore;

// The framework's object enumerations.
class TPermaObjectEnums {
    Q_GADGET
public:
    enum TPermaOperationType { otNone, otCreate, otStore, otRetrieve, otRefresh, otDispose };
    Q_ENUM(TPermaOperationType)
    enum TPermaErrorAction { eaRetry, eaIgnore, eaError, eaRevert, eaCancel };
    Q_ENUM(TPermaErrorAction)
    enum TPermaConflictAction { caIgnore, caFail };
    Q_ENUM(TPermaConflictAction)
    enum TPermaObjectNotification { onChanged, onCreated, onDisposed, onRefreshed, onRetrieved, onStored };
    Q_ENUM(TPermaObjectNotification)
    enum TPermaContentChangeType { ctAdd, ctAddRef, ctRemove, ctReplace, ctClear };
    Q_ENUM(TPermaContentChangeType)
};

using TPermaOperationType = TPermaObjectEnums::TPermaOperationType;
using TPermaErrorAction = TPermaObjectEnums::TPermaErrorAction;
using TPermaConflictAction = TPermaObjectEnums::TPermaConflictAction;
using TPermaObjectNotification = TPermaObjectEnums::TPermaObjectNotification;
using TPermaContentChangeType = TPermaObjectEnums::TPermaContentChangeType;
using enum TPermaObjectEnums::TPermaOperationType;
using enum TPermaObjectEnums::TPermaErrorAction;
using enum TPermaObjectEnums::TPermaConflictAction;
using enum TPermaObjectEnums::TPermaObjectNotification;
using enum TPermaObjectEnums::TPermaContentChangeType;

// A class reference of the persistent classes.
using TPermaObjectClass = TClass;

// The handler of one event of an object, held only while one is set: an object without a
// handler for it (most have none) pays one pointer. Set it to a callable or to nullptr; test it,
// then call it, as a std::function.
template <class F>
class TPermaHandlerSlot {
public:
    TPermaHandlerSlot() = default;
    TPermaHandlerSlot& operator=(std::nullptr_t)
    {
        call_.reset();
        return *this;
    }
    template <class C>
    TPermaHandlerSlot& operator=(C&& callable)
    {
        F call(std::forward<C>(callable));
        call_ = call ? std::make_unique<F>(std::move(call)) : nullptr;
        return *this;
    }
    explicit operator bool() const { return call_ != nullptr; }
    template <class... Args>
    decltype(auto) operator()(Args&&... args) const
    {
        return (*call_)(std::forward<Args>(args)...);
    }

private:
    std::unique_ptr<F> call_;
};

using TPermaNotifyEvent = std::function<void(TPermaObject* sender)>;
using TPermaContentChangeEvent =
    std::function<void(TPermaObject* sender, TPermaContainer* container, TPermaContentChangeType changeType, int index,
                       TPermaObject* object)>;
using TPermaAttributeChangeEvent = std::function<void(TPermaObject* sender, TPermaAttribute* attribute)>;
using TPermaIdChangeEvent = std::function<void(TPermaObject* sender, const QString& idValue)>;
using TPermaErrorEvent = std::function<void(TObject* sender, TPermaOperationType operationType, const Exception& e,
                                            TPermaErrorAction& action)>;
// A handler that knows whether it is the same handler as another (see Events.h).
using TPermaProgressEvent = TEvent<void(TObject* sender, int count, bool& continueOn)>;
// Called with an attribute, the container it belongs to (or null) and its item position
// (0 for the container itself and for attributes outside containers).
using TPermaAttributeProc = std::function<void(TPermaAttribute* attribute, TPermaContainer* container, int index)>;

// What a storage operation saves and restores.
class TPermaObjectState : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    // Another state gives its three fields; anything else goes to the inherited assignment.
    void Assign(const TPersistent* source) override;

    bool IsChanged = false;
    QString PersistentId;
    qint32 UpdateCount = 0;
};

// A member of a persistent class that holds one attribute (the attribute name + "_"). The
// class's info keeps a table of them, filled by the class's static DeclareAttributeFields.
struct TPermaAttributeField {
    // The class of the member's declared type.
    TClass FieldClass = nullptr;
    std::function<TPermaAttribute*(TPermaObject*)> Get;
    // Stores an attribute of FieldClass (or a descendant; the caller checks).
    std::function<void(TPermaObject*, TPermaAttribute*)> Set;
};

// The attribute fields of one class, by name without the prefix (A-Z folded).
class TPermaAttributeFieldTable {
public:
    template <class TObj, class TAttr>
    void Add(const QString& attributeName, TAttr* TObj::*member)
    {
        Add(attributeName, TPermaAttributeField{
                               &TAttr::staticMetaObject,
                               [member](TPermaObject* o) -> TPermaAttribute* { return static_cast<TObj*>(o)->*member; },
                               [member](TPermaObject* o, TPermaAttribute* a) {
                                   static_cast<TObj*>(o)->*member = static_cast<TAttr*>(a);
                               }});
    }
    void Add(const QString& attributeName, TPermaAttributeField field);
    const TPermaAttributeField* Find(const QString& attributeName) const;
    bool IsEmpty() const { return fields_.isEmpty(); }

private:
    QHash<TAnyCaseName, TPermaAttributeField> fields_;
};

// The attribute fields of a persistent class, each spelled once as (attribute class, name):
//     CORVIX_ATTRIBUTES(TTestPerson, (TPermaString, Name), (TPermaInteger, Age))
// declares the public members TPermaString* Name_ and TPermaInteger* Age_ (null until the object
// makes its attributes) and the class's DeclareAttributeFields that lists them. It leaves the
// access private.
#ifdef Q_MOC_RUN
#define CORVIX_ATTRIBUTES(Class, ...)
#else
#define CORVIX_ATTRIBUTES(Class, ...)                                              \
public:                                                                            \
    CORVIX_FOR_EACH(CORVIX_ATTRIBUTE_MEMBER_, Class, __VA_ARGS__)                  \
    static void DeclareAttributeFields(::corvix::TPermaAttributeFieldTable& table) \
    {                                                                              \
        CORVIX_FOR_EACH(CORVIX_ATTRIBUTE_ENTRY_, Class, __VA_ARGS__)               \
    }                                                                              \
                                                                                   \
private:
#endif
#define CORVIX_ATTRIBUTE_MEMBER_(Class, field) CORVIX_ATTRIBUTE_MEMBER_I_(CORVIX_UNPAREN(field))
#define CORVIX_ATTRIBUTE_MEMBER_I_(...) CORVIX_ATTRIBUTE_MEMBER_II_(__VA_ARGS__)
#define CORVIX_ATTRIBUTE_MEMBER_II_(Type, Name) Type* Name##_ = nullptr;
#define CORVIX_ATTRIBUTE_ENTRY_(Class, field) CORVIX_ATTRIBUTE_ENTRY_I_(Class, CORVIX_UNPAREN(field))
#define CORVIX_ATTRIBUTE_ENTRY_I_(...) CORVIX_ATTRIBUTE_ENTRY_II_(__VA_ARGS__)
#define CORVIX_ATTRIBUTE_ENTRY_II_(Class, Type, Name) table.Add(QStringLiteral(#Name), &Class::Name##_);

// One attribute field of one object, found by AttributeFieldAddress; empty when none.
class TPermaAttributeFieldRef {
public:
    TPermaAttributeFieldRef() = default;
    TPermaAttributeFieldRef(TPermaObject* object, const TPermaAttributeField* field) : object_(object), field_(field) {}

    explicit operator bool() const { return object_ && field_; }
    TClass FieldClass() const { return field_->FieldClass; }
    TPermaAttribute* Get() const { return field_->Get(object_); }
    // Raises EInvalidCast when the attribute is not of the field's class.
    void Set(TPermaAttribute* attribute) const;

private:
    TPermaObject* object_ = nullptr;
    const TPermaAttributeField* field_ = nullptr;
};

struct TPermaSideRecords;

// The block of an object's attributes starts with this head: how its attributes find their
// owner and their side records.
struct TPermaAttributeBlockHead {
    TPermaObject* Owner = nullptr;
    // Made when an attribute of the block first keeps a side record; freed with the attributes.
    TPermaSideRecords* SideRecords = nullptr;
};

// Frees the side records of a block's head (PermaAttributes.cpp).
void FreeSideRecords(TPermaAttributeBlockHead& head);

// Base class of every persistent class. Objects are reference counted: creation gives the
// creator one count; AddRef takes another; Release gives one back and never destroys; Free gives
// one back and destroys the object when none is left. Never delete one directly.
class TPermaObject : public TPermaAbstractObject {
    Q_GADGET
    CORVIX_CLASS

public:
    // Attribute fields of a class (none here); a class with attributes hides this with its own.
    static void DeclareAttributeFields(TPermaAttributeFieldTable& table) {}
    // The class operations of T (see TPermaObjectInfoOf); a class with its own info class hides
    // this with its own.
    template <class T>
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo();

    // --- construction, identity ---------------------------------------------------------
    // A new object of cls on the connector (the default connector when null).
    static TPermaObject* Create(TPermaObjectClass cls, TPermaConnector* connector = nullptr);
    // A copy of this object made by its class's Clone, on connector or this object's own.
    TPermaObject* Clone(TPermaConnector* connector = nullptr);
    // The class's info (walking up to the nearest registered class).
    const TPermaObjectInfo& ClassInfo() const;
    TPermaClassMetadata* Metadata() const;
    QString ReformatID(const QString& id) const;

    QString Id() const { return GetId(); }
    virtual QString GetId() const { return id_; }
    virtual void SetId(const QString& value);
    QString PersistentId() const { return GetPersistentId(); }
    QString GetPersistentId() const;
    bool IsPersistent() const { return GetIsPersistent(); }
    bool GetIsPersistent() const { return !GetPersistentId().isEmpty(); }
    bool IsIdChanged() const { return GetIsIdChanged(); }
    bool GetIsIdChanged() const { return GetId() != GetPersistentId(); }
    int UpdateCount() const;
    void CheckId();
    QString GetNamePath() const override;
    bool EqualsSignature(const QString& objectClassName, const QString& objectId) const;
    bool EqualsPersistentSignature(const QString& objectClassName, const QString& objectId) const;
    QString Caption() const { return GetCaption(); }
    QString ClassId() const { return ClassName(); }
    bool IsDefault() const;

    TPermaConnector* Connector() const { return GetConnector(); }
    // The connector checked to be a TPermaConnector (null for an abandoned object).
    TPermaConnector* GetConnector() const;
    bool IsAbandoned() const { return Connector() == nullptr; }
    // Stores the connector and forgets the cached object store.
    virtual void SetConnector(TComponent* connector);
    TPermaObjectStore* GetObjectStore();

    // --- reference counting ---------------------------------------------------------------
    int AddRef();
    int Release() { return DoRelease(); }
    // Gives back one count; destroys the object when none is left.
    void Free();
    int RefCount() const { return refCount_; }
    // The reference-counted interface: _AddRef and _Release (which destroys at 0).
    int IntfAddRef() { return AddRef(); }
    int IntfRelease();

    // --- attributes and containers --------------------------------------------------------
    TPermaAttribute* AttributeByName(const QString& attributeName);
    TPermaAttribute* FindAttribute(const QString& attributeName);
    TPermaContainer* FindContainer(const QString& containerName = {});
    TPermaContainer* ContainerByName(const QString& containerName = {});
    TPermaContainer* FindDefaultContainer();
    TPermaContainer* GetDefaultContainer();
    bool HasDefaultContainer() { return FindDefaultContainer() != nullptr; }
    int AddObject(TPermaObject* object);
    void ClearObjects();
    void DeleteObject(int index);
    int IndexOfObject(TPermaObject* object);
    void InsertObject(int index, TPermaObject* object);
    int RemoveObject(TPermaObject* object);
    TPermaObject* Objects(int index);
    void SetObjects(int index, TPermaObject* object);
    int ObjectCount();
    int ObjectChangeCount();
    TPermaObjectClass ObjectClass() { return GetObjectClass(); }
    void ResetAttributes();
    virtual void ForEachAttribute(const TPermaAttributeProc& proc);
    // Calls the Q_INVOKABLE method QString <methodName>(TParams*) of the object's class; for a
    // class without it the text "Metodo '%s' non trovato per la classe %s".
    QString Invoke(const QString& methodName, TParams* params);

    // --- change tracking ------------------------------------------------------------------
    void Changed() { DoChange(); }
    void Unchanged() { DoUnchanged(); }
    void DisableChanges() { ++changesDisabledCount_; }
    void EnableChanges();
    bool ChangesDisabled() const { return changesDisabledCount_ != 0; }
    bool IsChanged() const { return GetIsChanged(); }
    virtual bool GetIsChanged() const;
    void SetIsChanged(bool value);
    int ChangeCount() const { return changeCount_; }
    bool InUpdate() const { return inUpdate_; }
    void SetInUpdate(bool value) { inUpdate_ = value; }

    // --- owner of a part object -----------------------------------------------------------
    TPermaObject* Owner() const { return owner_; }
    TPermaComplex* OwnerAttribute() const { return ownerAttribute_; }
    bool IsOwned() const { return owner_ != nullptr; }
    void SetOwnerLink(TPermaObject* owner, TPermaComplex* ownerAttribute);
    void ClearOwnerLink() { SetOwnerLink(nullptr, nullptr); }
    // The reference attributes that point to this object (created on first use; not owned).
    TList* GetRefByList();
    TPermaComplex* RefBy(int index);
    int RefByCount() const;

    // --- streams ---------------------------------------------------------------------------
    void Assign(const TPersistent* source) override;
    void ReadContent(TPermaReader* reader) override;
    void WriteContent(TPermaWriter* writer) override;
    // Reads its XML element, whose start tag was read, straight into the attributes as
    // ReadContent reads the binary form; info is that of the class the element names.
    void ReadXmlContent(TPermaXMLObjectReader* reader, const TPermaObjectInfo& info);
    // Writes what WriteContent writes as the XML element's content: the Id element (none for an
    // empty Id), then the element of each attribute written, in the same order.
    void WriteXmlContent(TPermaXMLProducer* producer);

    // --- storage (PermaObjectStorage.cpp) -------------------------------------------------
    void Store(TPermaConflictAction conflictAction = caFail);
    void Dispose(TPermaConflictAction conflictAction = caFail);
    void Refresh();
    virtual bool CanStore() { return true; }
    virtual bool CanDispose();
    bool IsOperationAllowed(TPermaOperationType operationType) { return VerifyOperation(operationType) == 0; }
    void HandleError(TPermaOperationType operationType, const Exception& e, TPermaErrorAction& action);
    virtual void SaveState();
    virtual void ApplyState();
    virtual void RestoreState();
    // From the object store and the broker.
    void SetPersistentId(const QString& value);
    void SetUpdateCount(int value);

    // --- from attributes, containers and part attributes ----------------------------------
    virtual void DoAttributeChanged(TPermaAttribute* attribute);
    void DoBeforeContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                               TPermaObject* object);
    void DoAfterContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                              TPermaObject* object);
    void DoOwnedObjectChanged(TPermaObject* object);
    // A part object asks its owner to dispose it (PermaObjectStorage.cpp).
    void DisposeOwnedObject(TPermaObject* object, TPermaConflictAction conflictAction);

    // --- events ---------------------------------------------------------------------------
    TPermaHandlerSlot<TPermaNotifyEvent> OnBeforeDispose;
    TPermaHandlerSlot<TPermaContentChangeEvent> OnAfterContentChange;
    TPermaHandlerSlot<TPermaAttributeChangeEvent> OnAttributeChanged;
    TPermaHandlerSlot<TPermaContentChangeEvent> OnBeforeContentChange;
    TPermaHandlerSlot<TPermaNotifyEvent> OnChange;
    TPermaHandlerSlot<TPermaErrorEvent> OnError;
    TPermaHandlerSlot<TPermaIdChangeEvent> OnIdChanged;

public:
    // A bare instance: made by the class's factory; Create prepares it.
    TPermaObject();
    TPermaObject* AsPermaObject() override { return this; }

protected:
    ~TPermaObject() override;
    TPermaObject(const TPermaObject&) = delete;
    TPermaObject& operator=(const TPermaObject&) = delete;

    // Hooks (empty here).
    virtual void AfterAddRef() {}
    virtual void AfterAssign() {}
    virtual void AfterContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                                    TPermaObject* object)
    {}
    virtual void AfterCreate() {}
    virtual void AfterCreateAttributes() {}
    virtual void AfterDispose() {}
    virtual void AfterRefresh() {}
    virtual void AfterRetrieve() {}
    virtual void AfterStore() {}
    virtual void AttributeChanged(TPermaAttribute* attribute) {}
    virtual void BeforeAssign() {}
    virtual void BeforeContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                                     TPermaObject* object)
    {}
    virtual void BeforeCreateAttributes() {}
    virtual void BeforeDispose() {}
    virtual void BeforeRelease() {}
    virtual void BeforeRefresh() {}
    virtual void BeforeStore() {}
    virtual void FinalizeUnstored() {}
    virtual void Finalize() {}
    virtual void Initialize() {}
    virtual void OwnedObjectChanged(TPermaObject* object) {}
    virtual void OwnerChanged(TPermaObject* oldOwner, TPermaComplex* oldOwnerAttribute) {}
    // The release of one count by Free: gives it back and destroys the object at 0.
    virtual void FreeInstance();
    virtual void DefaultHandleError(TPermaOperationType operationType, const Exception& e, TPermaErrorAction& action) {}
    // 0 go on, 1 skip, 2 silent abort, 3 refuse.
    virtual int VerifyOperation(TPermaOperationType operationType) { return 0; }

    // The bytes the attributes this class makes of their declared classes take in the object's
    // attribute block (AttributeRoom of each); none here.
    virtual std::size_t AttributeBlockSize() const { return 0; }
    // Takes room for AttributeBlockSize() bytes of attributes at once, when it is not taken yet.
    void ReserveAttributeBlock();
    // A new attribute of class T made in the attribute block while it has room, else on the heap;
    // either way the object frees it with its other attributes once it has adopted it.
    template <class T>
    T* MakeBlockAttribute()
    {
        static_assert(AttributeRoom<T>() <= T::MaxBlockRoom);
        void* place = TakeAttributeRoom(AttributeRoom<T>());
        if (!place)
            return new T();
        T* attribute = nullptr;
        try {
            attribute = new (place) T();
        } catch (...) {
            attributeBlockUsed_ -= static_cast<std::uint32_t>(AttributeRoom<T>());
            throw;
        }
        attribute->MarkInObjectBlock(AttributeRoom<T>(), static_cast<std::byte*>(place) - attributeBlock_.get());
        return attribute;
    }
    // The room one attribute of class T takes in the block: its size rounded to a pointer's
    // alignment, which every attribute class keeps (the block itself starts at the strictest).
    template <class T>
    static constexpr std::size_t AttributeRoom()
    {
        constexpr std::size_t align = alignof(void*);
        static_assert(alignof(T) <= align);
        return (sizeof(T) + align - 1) / align * align;
    }

    virtual QString GenerateId();
    virtual QString GetCaption() const { return GetId(); }
    virtual TPermaObjectClass GetObjectClass();
    TPermaAttributeFieldRef AttributeFieldAddress(const QString& attributeName);
    // FindAttribute with the class's info found already (once for a walk over every member).
    TPermaAttribute* AttributeOf(const TPermaObjectInfo& info, const QString& attributeName);
    virtual void GetDetailsStatementValues(QString& fromClause, QString& sequenceNoFieldName, QString& orderByClause);

    // Steps of creation, change and destruction.
    void PrepareInstance();
    void CreateAttributes();
    // Clears the fields of the attributes this object owns and frees them.
    void DestroyAttributes();
    bool OwnsAttribute(TPermaAttribute* attribute) const;
    void DoAfterCreate();
    void DoAfterRetrieve();
    void DoAfterStore();
    void DoAfterDispose();
    void DoAfterRefresh();
    void DoBeforeDispose();
    void DoChange();
    void DoUnchanged();
    int DoRelease();
    // TearDown, then the memory.
    void Destroy();
    void TearDown();
    // Notifies the process-wide notifier list.
    void NotifyObject(TPermaObjectNotification notification);
    void WriteAttributes(TPermaWriter* writer);
    // Calls write(attribute, tag) with each attribute WriteAttributes writes, in its order; tag is
    // the bytes of its XML element name when they are known (TMemberField::XmlTag), else empty.
    template <class Write>
    void ForEachWrittenAttribute(Write&& write);
    // Calls visit(metadata, field) for each member of the class model in its order, with the
    // member's attribute field in the class (null when none): what FindAttributeField answers,
    // looked up once for the objects of a class while the member's name and the registry stay.
    // A visit that takes a third argument is also given the class info's entry the field was
    // found in (null when the field was looked up by the name).
    template <class Visit>
    void ForEachMemberField(const TPermaObjectInfo& info, TPermaAttributeMap* members, Visit&& visit);
    void ReadAttributes(TPermaReader* reader);

    // Storage steps (PermaObjectStorage.cpp).
    void RunGuardedUpdate(TPermaOperationType operationType, TPermaConflictAction conflictAction,
                          void (TPermaObject::*operation)(TPermaConflictAction));
    void DoStore(TPermaConflictAction conflictAction);
    void DoDispose(TPermaConflictAction conflictAction);
    void DoRefresh();
    TPermaObjectState* State();
    TPermaObjectState* SavedState();

private:
    friend class TPermaObjectInfo;
    template <class T>
    friend class TPermaHolder;

    // The members go from the widest to the narrowest, so that a large folder's objects pay for no
    // padding between them.
    QString id_;
    TPermaContainer* defaultContainer_ = nullptr;
    TPermaObjectStore* objectStore_ = nullptr;
    TPermaObject* owner_ = nullptr;
    TPermaComplex* ownerAttribute_ = nullptr;
    std::unique_ptr<TList> refBy_;
    std::unique_ptr<TPermaObjectState> savedState_;
    std::unique_ptr<TPermaObjectState> state_;
    int changeCount_ = 0;
    int changesDisabledCount_ = 0;
    int refCount_ = 0;
    int saveStateLevel_ = 0;
    // Frees an attribute made on the heap.
    struct TAttributeDelete {
        void operator()(TPermaAttribute* attribute) const;
    };
    struct TBlockDelete {
        void operator()(std::byte* block) const { ::operator delete(block); }
    };
    static constexpr std::size_t HeadRoom = sizeof(TPermaAttributeBlockHead);
    // Room in the attribute block for size bytes, or null when there is no block or it is full.
    void* TakeAttributeRoom(std::size_t size);
    // Takes room for that many bytes of attributes at once, when no block is taken yet.
    void ReserveAttributeBlock(std::size_t attributes);
    // The room the attribute of that member takes in the block (0 when made on the heap).
    static std::size_t PlacedRoomOf(TPermaAttributeMetadata* metadata);
    // Makes the member's attribute in the block, given its owner and metadata, and sets the
    // field to it; false, with nothing made, when the block has no room for it.
    bool MakePlacedAttribute(TPermaAttributeMetadata* metadata, const TPermaAttributeFieldRef& field);
    // One allocation for the attributes made of their declared classes; it outlives them, as
    // it is declared before the list that frees them. Its head (TPermaAttributeBlockHead) tells
    // its attributes their owner and keeps their side records; they follow it.
    std::unique_ptr<std::byte, TBlockDelete> attributeBlock_;
    std::uint32_t attributeBlockSize_ = 0;
    std::uint32_t attributeBlockUsed_ = 0;
    // The attributes this object took over from the heap; those of the block are its own from
    // the start and are found by walking it. The fields only point to them.
    std::vector<std::unique_ptr<TPermaAttribute, TAttributeDelete>> attributes_;
    bool inUpdate_ = false;
    bool InAttributeBlock(const TPermaAttribute* attribute) const;
    // Destroys the attributes of the block, in the order they were made, and those of the list.
    void FreeOwnedAttributes();
};

// Holds one count of a persistent object and gives it back (Free) when it goes.
template <class T>
class TPermaHolder {
public:
    TPermaHolder() = default;
    // Takes over the count the caller holds on object.
    explicit TPermaHolder(T* object) : object_(object) {}
    TPermaHolder(TPermaHolder&& other) noexcept : object_(other.Release()) {}
    TPermaHolder& operator=(TPermaHolder&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~TPermaHolder() { Reset(); }

    // A holder with a count of its own (AddRef) on object.
    static TPermaHolder Share(T* object)
    {
        if (object)
            object->AddRef();
        return TPermaHolder(object);
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the count to the caller.
    T* Release()
    {
        T* object = object_;
        object_ = nullptr;
        return object;
    }
    void Reset(T* object = nullptr)
    {
        T* old = object_;
        object_ = object;
        if (old)
            old->Free();
    }

private:
    T* object_ = nullptr;
};

// The class operations of a persistent class: its factory, virtual constructors, metadata, Id
// form, XML conversion of its content and the table of its attribute fields.
class TPermaObjectInfo : public TPermaAbstractObjectInfo {
public:
    explicit TPermaObjectInfo(TClass cls);

    // A new instance of the class, nothing prepared (null for an abstract class).
    virtual TPermaObject* NewInstance() const = 0;
    // arg: null or the connector (a TComponent); any other component raises EPermaError.
    TPersistent* MakeInstance(void* arg) const override;
    // A new object (count 1) on the connector, the default connector when null.
    virtual TPermaObject* Create(TPermaConnector* connector) const;
    // A new object assigned from source (and given its Id unless source is owned).
    virtual TPermaObject* Clone(TPermaObject* source, TPermaConnector* connector) const;
    // The stored object with this id, the cached one, a new one or null (PermaObjectStorage.cpp).
    TPermaAbstractObject* Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TComponent* connector,
                                   TPermaAbstractObjectData* objectData) const override;
    // Refreshes every cached object of the class (PermaObjectStorage.cpp).
    virtual void RefreshAll(TPermaConnector* connector, const TPermaProgressEvent& progress) const;
    // The class metadata of the class's name in the process model, added when missing.
    virtual TPermaClassMetadata* Metadata() const;
    virtual QString ReformatID(const QString& id) const { return id; }
    virtual QString GetSerializedIdPropertyName() const { return QStringLiteral("Id"); }

    void XmlToBinaryContent(TPermaTextToBinaryConverter* converter) const override;
    void BinaryToXmlContent(TPermaBinaryToTextConverter* converter) const override;
    bool ReadsXml() const override { return true; }
    void ReadXmlContent(TPermaXMLObjectReader* reader, TPersistent* obj) const override;
    bool WritesXml(TPersistent* obj) const override;
    void WriteXmlContent(TPermaXMLProducer* producer, TPersistent* obj) const override;
    // One attribute value of the binary form, from the converter's reader to its producer.
    static void BinaryToXmlValue(TPermaBinaryToTextConverter* converter);

    TPermaAttributeFieldTable& AttributeFields() { return fields_; }
    // Whether the class or an ancestor declares attribute fields.
    bool HasAttributeFields() const;
    // The field of that name in this class or the nearest registered ancestor that has one.
    const TPermaAttributeField* FindAttributeField(const QString& attributeName) const;

    // The attribute field of one member of the class model (null when the class has none), with
    // the name it was found by.
    struct TMemberField {
        // The name's own text when it owns it (so that text stays alive and unchanged while kept
        // here, and the same text is told at once), else a copy of it.
        QString Name;
        const TPermaAttributeField* Field = nullptr;
        // The bytes of the element name its attribute is written under in the XML form, when
        // each is 7-bit (TPermaAttribute::AsciiXmlTag); empty otherwise.
        QByteArray XmlTag;
        // Whether this is the field of a member of that name.
        bool IsFor(const QString& name) const
        {
            return Name.size() == name.size() && (Name.constData() == name.constData() || Name == name);
        }
    };
    // The fields of the members, by their places, found at one registration generation.
    struct TMemberFields {
        unsigned Generation = 0;
        std::vector<TMemberField> Entries;
        // The room the attributes of the members with a field take in an object's block, as
        // their types stood when found: what an object reserves before making them.
        std::size_t PlacedRoom = 0;
    };
    // The fields of the members, as found once for the class since the last registration; made
    // again when remake is set or when they were found for another count of members. A member
    // renamed since is told by its entry's name (TMemberField::IsFor).
    std::shared_ptr<const TMemberFields> MemberFields(TPermaAttributeMap* members, bool remake) const;

protected:
    // The connector resolved as Create takes it (the default; "Connettore non assegnato").
    static TPermaConnector* ResolveObjectConnector(TComponent* connector);
    // A bare instance on the connector resolved as Create takes it, nothing prepared;
    // EAbstractError for an abstract class.
    TPermaObject* NewInstanceOn(TComponent* connector) const;

private:
    TPermaAttributeFieldTable fields_;
    // The metadata last found, while the model's class list is at the version it was found at.
    mutable TPermaClassMetadata* metadata_ = nullptr;
    mutable quint64 metadataVersion_ = 0;
    // What MemberFields answers: replaced whole, so a walk keeps the table it took while a
    // visit of one member makes it again.
    mutable std::atomic<std::shared_ptr<const TMemberFields>> memberFields_;
    // The field of that name in this class or an ancestor, looked up.
    const TPermaAttributeField* LookUpAttributeField(const QString& attributeName) const;
};

// The info of the class T (T's attribute fields declared through T::DeclareAttributeFields).
template <class T, class Base = TPermaObjectInfo>
class TPermaObjectInfoOf : public Base {
public:
    TPermaObjectInfoOf() : Base(&T::staticMetaObject) { T::DeclareAttributeFields(this->AttributeFields()); }
    TPermaObject* NewInstance() const override
    {
        if constexpr (std::is_abstract_v<T>)
            return nullptr;
        else
            return new T();
    }
};

template <class T>
std::unique_ptr<TPermaClassInfo> TPermaObject::MakeClassInfo()
{
    return std::make_unique<TPermaObjectInfoOf<T>>();
}

// The info of kind Info registered for cls or its nearest ancestor that has one, or null.
template <class Info>
const Info* FindNearestPermaClassInfo(TClass cls)
{
    return static_cast<const Info*>(FindNearestPermaClassInfo(
        cls, typeid(Info), [](const TPermaClassInfo* info) { return dynamic_cast<const Info*>(info) != nullptr; }));
}

// The info of kind Info registered for cls or its nearest ancestor that has one;
// EClassNotFound for none.
template <class Info>
const Info& NearestPermaClassInfo(TClass cls)
{
    if (const Info* info = FindNearestPermaClassInfo<Info>(cls))
        return *info;
    throw EClassNotFound(PermaMessage(permamsg::SClassNotFound, ClassNameOf(cls)));
}

// The info of a persistent class, or of its nearest registered ancestor; EClassNotFound for none.
const TPermaObjectInfo& PermaObjectInfo(TPermaObjectClass cls);

// A new object of T (one count, held by the result).
template <class T>
TPermaHolder<T> NewPermaObject(TPermaConnector* connector = nullptr)
{
    return TPermaHolder<T>(static_cast<T*>(TPermaObject::Create(&T::staticMetaObject, connector)));
}

// Runs body with the object's changes disabled, enabling them again also on failure.
template <class Body>
decltype(auto) WithChangesDisabled(TPermaObject* object, Body&& body)
{
    object->DisableChanges();
    auto enable = qScopeGuard([object] { object->EnableChanges(); });
    return body();
}

// EPermaError and the silent abort pass the framework's wrappers unchanged.
bool IsPassingError(const Exception& e);

// Registers the framework's persistent classes (TPermaObject itself). Start-up calls it.
void RegisterPermaObjectClasses();

}  // namespace corvix
