#pragma once

#include "Collections.h"
#include "Component.h"
#include "Exceptions.h"
#include "Lists.h"
#include "Reflection.h"
#include "StringList.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace corvix {

class TStream;
class TPermaReader;
class TPermaWriter;
class TPermaTextToBinaryConverter;
class TPermaXMLObjectReader;
class TPermaXMLProducer;
class TPermaBinaryToTextConverter;
class TPermaAbstractObject;
class TPermaCollectionItem;

// Every failure of the persistence framework. When made inside a handler from the exception
// being handled, it keeps that exception as OriginalException.
class EPermaError : public Exception {
public:
    explicit EPermaError(const QString& message = {}, const Exception* original = nullptr);
    // The message made by Format from a format text with "%s"-style specifiers and its arguments.
    EPermaError(const QString& format, const Exception* original, const QVariantList& args);

    const Exception* OriginalException() const { return InnerException(); }

    const char* ClassName() const override { return "EPermaError"; }
    bool InheritsFrom(const char* name) const override
    {
        return qstrcmp(name, "EPermaError") == 0 || Exception::InheritsFrom(name);
    }
    [[noreturn]] void Raise() const override { throw *this; }
    std::unique_ptr<Exception> Clone() const override { return std::make_unique<EPermaError>(*this); }
};

CORVIX_EXCEPTION_CLASS(EPermaStreamError, EPermaError)
CORVIX_EXCEPTION_CLASS(EPermaValidationError, EPermaError)
CORVIX_EXCEPTION_CLASS(EPermaRangeError, EPermaError)
CORVIX_EXCEPTION_CLASS(EPermaConversionError, EPermaError)
CORVIX_EXCEPTION_CLASS(EPermaOQLError, EPermaError)
CORVIX_EXCEPTION_CLASS(EPermaAccessError, EPermaError)
CORVIX_EXCEPTION_CLASS(EPermaDBBuildError, EPermaError)
CORVIX_EXCEPTION_CLASS(EPermaConflict, EPermaError)
CORVIX_EXCEPTION_CLASS(EVtLookupException, EPermaError)

// Raised by the object streams once for every object read or written.
using TPermaProcessObjectEvent = std::function<void(TObject* sender, TPersistent* object)>;

// Raises EPermaError when both classes are given and cls is not expected nor derived from it.
void CheckObjectClass(TClass cls, TClass expected);

// A persistent object that is not a collection nor a collection item. Its class operations
// live in its TPermaClassInfo.
class TPermaStreamable : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    // Another streamable gives nothing here (descendants copy their content); any other
    // source goes to the inherited assignment.
    void Assign(const TPersistent* source) override;
    // The object's own content in the binary object stream.
    virtual void ReadContent(TPermaReader* reader) {}
    virtual void WriteContent(TPermaWriter* writer) {}
    // Reads this object from the binary object stream at the stream's position; a null stream
    // does nothing. processEvent hears of every object read.
    void LoadFromStream(TStream* stream, const TPermaProcessObjectEvent& processEvent = {});
    // Writes this object as a binary object stream; a null stream does nothing.
    void SaveToStream(TStream* stream, const TPermaProcessObjectEvent& processEvent = {});
};

class TPermaObject;

// Root of the persistent objects; holds the connector that stores the object.
class TPermaAbstractObject : public TPermaStreamable {
    Q_GADGET
    CORVIX_CLASS
public:
    // This object as a TPermaObject, or null (the attributes ask it often; dynamic_cast costs).
    virtual TPermaObject* AsPermaObject() { return nullptr; }
    TComponent* Connector() const { return connector_; }
    void SetConnector(TComponent* value) { connector_ = value; }

private:
    TComponent* connector_ = nullptr;
};

using TPermaAbstractObjectClass = TClass;

// Broker-specific data of one stored object.
class TPermaAbstractObjectData : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    using TComponent::TComponent;
    ~TPermaAbstractObjectData() override;
};

// Root of the attributes of a persistent object.
class TPermaAbstractAttribute : public TPermaStreamable {
    Q_GADGET
    CORVIX_CLASS
public:
    // The object the attribute belongs to. Where it is kept is the attribute class's own matter
    // (an attribute made in its object's block finds it there); the root keeps none.
    virtual TPermaAbstractObject* Owner() const { return nullptr; }
    void SetOwner(TPermaAbstractObject* value) { StoreOwner(value); }
    TPermaCollectionItem* Metadata() const { return metadata_; }
    // Stores the metadata, then runs Initialize.
    void SetMetadata(TPermaCollectionItem* value);

protected:
    // Runs every time the metadata is set.
    virtual void Initialize() {}
    virtual void StoreOwner(TPermaAbstractObject* value) {}

private:
    TPermaCollectionItem* metadata_ = nullptr;
};

// A pointer list with a name; descendants keep the name.
class TPermaNamedList : public TList {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_GET(QString, Name)
public:
    virtual QString GetName() const { return {}; }
    virtual void SetName(const QString& value) {}
};

// A named collection item.
class TPermaCollectionItem : public TCollectionItem {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_GET(QString, Name)
public:
    // Another item gives its name; any other source goes to the inherited assignment.
    void Assign(const TPersistent* source) override;
    virtual QString GetName() const { return name_; }
    virtual void SetName(const QString& value);
    // The published properties, up to the end marker.
    virtual void ReadContent(TPermaReader* reader);
    virtual void WriteContent(TPermaWriter* writer);

protected:
    QString GetDisplayName() const override { return GetName(); }
    void DoSetDisplayName(const QString& value) override;

private:
    QString name_;
};

using TPermaCollectionItemClass = TClass;

// A collection of persistent items, found by name.
class TPermaCollection : public TCollection {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaCollection(TClass itemClass);
    TPermaCollection(TClass itemClass, TCollectionItemFactory factory);

    TPermaCollectionItem* Items(int index) const;
    TPermaCollectionItem* operator[](int index) const { return Items(index); }
    // The first item whose Name equals name, only A-Z folded; null when none.
    TPermaCollectionItem* Find(const QString& name) const;
    int IndexOf(const QString& name) const;
    // The item's index when it belongs here, else -1.
    int IndexOf(const TCollectionItem* item) const;
    // Frees the item when it belongs here; its former index, or -1.
    int Remove(TCollectionItem* item);
    // Clears list, then adds every non-empty item name in index order.
    void GetItemNames(TStrings* list) const;

    // Replaces the items by those read up to the end marker.
    virtual void ReadContent(TPermaReader* reader);
    // Every item in index order, then the end marker.
    virtual void WriteContent(TPermaWriter* writer);
};

// A collection that answers GetOwner with the owner it was made with.
class TPermaOwnedCollection : public TPermaCollection {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaOwnedCollection(TPersistent* owner, TClass itemClass);

    TPersistent* Owner() const { return GetOwner(); }
    TPersistent* GetOwner() const override { return owner_; }
    // The collection's assignment; an owned source gives its owner too.
    void Assign(const TPersistent* source) override;

private:
    TPersistent* owner_;
};

// The class operations of one persistent class: what is called on a class rather than on an
// instance. Every class the streams create or convert is registered with its own info;
// descendants of the info classes below override the operations of a class.
class TPermaClassInfo {
public:
    explicit TPermaClassInfo(TClass cls) : class_(cls) {}
    virtual ~TPermaClassInfo() = default;

    TClass ClassType() const { return class_; }
    QString ClassName() const { return ClassNameOf(class_); }

    // Converts the content of one object element between the XML and the binary form.
    virtual void XmlToBinaryContent(TPermaTextToBinaryConverter* converter) const {}
    virtual void BinaryToXmlContent(TPermaBinaryToTextConverter* converter) const {}
    // Whether ReadXmlContent reads the class's objects straight from XML; the other classes are
    // read through the binary form.
    virtual bool ReadsXml() const { return false; }
    // The content of one object element into obj, whose start tag was read, up to its end tag.
    virtual void ReadXmlContent(TPermaXMLObjectReader* reader, TPersistent* obj) const {}
    // Whether WriteXmlContent writes the objects of the class straight as XML, the same text the
    // binary form converts to; the other classes are written through the binary form.
    virtual bool WritesXml(TPersistent* obj) const { return false; }
    // The content of obj's element, whose start tag was written, up to its end tag.
    virtual void WriteXmlContent(TPermaXMLProducer* producer, TPersistent* obj) const {}
    // A new instance for the binary reader; arg passes through from it. The caller owns the
    // result unless arg gave it an owner (an item added to the collection arg).
    virtual TPersistent* MakeInstance(void* arg) const = 0;

private:
    TClass class_;
};

// Registers the info of its class, replacing an earlier one.
void RegisterPermaClassInfo(std::unique_ptr<TPermaClassInfo> info);
// Moves with every registration and never comes back: what is worked out from the registered
// infos holds while it stays the same.
unsigned PermaClassRegistryGeneration();
// The info of exactly this class, or null.
const TPermaClassInfo* FindPermaClassInfo(TClass cls);
// The info of the class with this name (without namespace), or null.
const TPermaClassInfo* FindPermaClassInfo(const QString& className);
// The info of exactly this class; an unregistered class raises EClassNotFound.
const TPermaClassInfo& PermaClassInfo(TClass cls);
// The info registered for cls or its nearest ancestor that is of the kind `kind` names and
// `accepts` recognises, or null. Answers are remembered by (class, kind) until a registration.
const TPermaClassInfo* FindNearestPermaClassInfo(TClass cls, const std::type_info& kind,
                                                 bool (*accepts)(const TPermaClassInfo*));

// Streamable classes: made by their default constructor alone.
template <class T, class Base = TPermaClassInfo>
class TPermaStreamableInfo : public Base {
public:
    TPermaStreamableInfo() : Base(&T::staticMetaObject) {}
    TPersistent* MakeInstance(void*) const override { return new T(); }
};

// Persistent objects: adds the retrieval of a stored object by id.
class TPermaAbstractObjectInfo : public TPermaClassInfo {
public:
    using TPermaClassInfo::TPermaClassInfo;
    // The stored object with this id; abstract here (raises EAbstractError).
    virtual TPermaAbstractObject* Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                           TComponent* connector, TPermaAbstractObjectData* objectData) const;
};

// Attributes: adds the virtual constructor.
class TPermaAbstractAttributeInfo : public TPermaClassInfo {
public:
    using TPermaClassInfo::TPermaClassInfo;
    // A new attribute of the class with its owner, then its metadata (which runs Initialize).
    virtual std::unique_ptr<TPermaAbstractAttribute> Create(TPermaAbstractObject* owner,
                                                            TPermaCollectionItem* metadata) const;
    // The room an attribute of the class takes when its owner makes it in room of its own; 0
    // when the class's attributes are made on the heap alone.
    virtual std::size_t PlacedRoom() const { return 0; }
    // A new attribute of the class made at place, which has PlacedRoom bytes; nothing more is
    // given it (the owner gives it its owner and metadata). Only asked when PlacedRoom is not 0.
    virtual TPermaAbstractAttribute* MakePlaced(void* place) const { return nullptr; }
};

// Collection items: published properties as content; made inside the collection arg.
class TPermaCollectionItemInfo : public TPermaClassInfo {
public:
    using TPermaClassInfo::TPermaClassInfo;
    void XmlToBinaryContent(TPermaTextToBinaryConverter* converter) const override;
    void BinaryToXmlContent(TPermaBinaryToTextConverter* converter) const override;
};

template <class T, class Base = TPermaCollectionItemInfo>
class TPermaCollectionItemInfoOf : public Base {
public:
    TPermaCollectionItemInfoOf() : Base(&T::staticMetaObject) {}
    TPersistent* MakeInstance(void* arg) const override
    {
        auto item = std::make_unique<T>();
        item->SetCollection(static_cast<TCollection*>(arg));
        return item.release();
    }
};

// Collections: their items as content, up to the end of the collection.
class TPermaCollectionInfo : public TPermaClassInfo {
public:
    using TPermaClassInfo::TPermaClassInfo;
    void XmlToBinaryContent(TPermaTextToBinaryConverter* converter) const override;
    void BinaryToXmlContent(TPermaBinaryToTextConverter* converter) const override;

protected:
    // The item class that arg names (a TClass), TPermaCollectionItem when null.
    static TClass ItemClassOf(void* arg);
};

template <class T, class Base = TPermaCollectionInfo>
class TPermaCollectionInfoOf : public Base {
public:
    TPermaCollectionInfoOf() : Base(&T::staticMetaObject) {}
    TPersistent* MakeInstance(void* arg) const override
    {
        if constexpr (std::is_base_of_v<TPermaOwnedCollection, T>)
            return new T(nullptr, Base::ItemClassOf(arg));
        else
            return new T(Base::ItemClassOf(arg));
    }
};

// The class operations T's kind calls for.
// A class that names its own info through a static template MakeClassInfo<T>() gets that.
template <class T>
std::unique_ptr<TPermaClassInfo> DefaultPermaClassInfo()
{
    if constexpr (requires { T::template MakeClassInfo<T>(); })
        return T::template MakeClassInfo<T>();
    else if constexpr (std::is_base_of_v<TPermaCollectionItem, T>)
        return std::make_unique<TPermaCollectionItemInfoOf<T>>();
    else if constexpr (std::is_base_of_v<TPermaCollection, T>)
        return std::make_unique<TPermaCollectionInfoOf<T>>();
    else if constexpr (std::is_base_of_v<TPermaAbstractObject, T>)
        return std::make_unique<TPermaStreamableInfo<T, TPermaAbstractObjectInfo>>();
    else if constexpr (std::is_base_of_v<TPermaAbstractAttribute, T>)
        return std::make_unique<TPermaStreamableInfo<T, TPermaAbstractAttributeInfo>>();
    else {
        static_assert(std::is_base_of_v<TPermaStreamable, T>, "not a persistent class");
        return std::make_unique<TPermaStreamableInfo<T>>();
    }
}

// Registers T in one call: with the class registry (and its factory when it can be made without
// arguments), as collection item class when it is an item, and with its class operations, info
// or else those its kind calls for. Answers the class.
template <class T>
TClass RegisterPermaClass(std::unique_ptr<TPermaClassInfo> info = DefaultPermaClassInfo<T>())
{
    RegisterClassOf<T>();
    if constexpr (std::is_base_of_v<TPermaCollectionItem, T>)
        CollectionItemClass<T>();
    RegisterPermaClassInfo(std::move(info));
    return &T::staticMetaObject;
}

}  // namespace corvix
