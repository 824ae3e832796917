/*
 * Implements the object-valued attributes and the reference record behind them.
 * TPermaObjectReference holds either a live instance pointer or a stored class name and Id, plus
 * optional object data; when owning, it holds one count on the instance and lists its owner in the
 * instance's RefBy list. TPermaPart keeps one owned object, made on the first GetValue, linked to
 * the attribute's owner, and freed when it is replaced or reset. TPermaReference creates its
 * owning TPermaObjectReference lazily, loads the object through the connector on GetValue, falls
 * back to the metadata default Id, and streams only class name and Id. Both subclasses check class
 * and connector through TPermaComplex::ValidateObject before storing anything.
 */
#include "PermaElements.h"

#include "AsciiText.h"
#include "PermaConnector.h"
#include "PermaMessages.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaXml.h"

namespace corvix {

namespace {

TPermaObject* AsPermaObject(TPermaAbstractObject* object)
{
    return static_cast<TPermaObject*>(object);
}

// The stored object of that class and Id on the connector (one count for the caller), or null.
TPermaObject* RetrieveStored(TPermaObjectClass objectClass, const QString& objectId, TPermaConnector* connector,
                             TPermaAbstractObjectData* objectData = nullptr)
{
    return AsPermaObject(PermaObjectInfo(objectClass).Retrieve(objectId, false, false, connector, objectData));
}

}  // namespace

// TPermaObjectReference

TPermaObjectReference::TPermaObjectReference(TPermaObject* instance, bool ownsInstance, TPermaComplex* owner)
    : owner_(owner)
{
    // instance_ is still null here, so ReplaceInstance stores the pointer without a count and
    // SetOwnsInstance then adds one if asked: an owning reference takes a count of its own, and
    // the caller keeps its count.
    ReplaceInstance(instance, ownsInstance);
}

TPermaObjectReference::~TPermaObjectReference()
{
    objectData_.reset();
    ReleaseInstance();
}

std::unique_ptr<TPermaObjectReference> TPermaObjectReference::Clone(const TPermaObjectReference* source,
                                                                    bool ownsInstance, TPermaComplex* owner)
{
    // The clone starts non-owning, so Assign's SetInstance takes the source's instance without a
    // count; SetOwnsInstance then adds exactly one count if ownership is requested.
    auto clone = std::make_unique<TPermaObjectReference>(nullptr, false, owner);
    clone->Assign(source);
    clone->SetOwnsInstance(ownsInstance);
    return clone;
}

TPermaObject* TPermaObjectReference::Instance() const
{
    return instance_;
}

void TPermaObjectReference::SetInstance(TPermaObject* value)
{
    // The stored signature and object data are kept when the new object is the one already named;
    // any other object, or null on a non-empty reference, clears them.
    if (!Equals(value)) {
        objectClassName_.clear();
        objectId_.clear();
        objectData_.reset();
    }
    ReplaceInstance(value, ownsInstance_);
}

void TPermaObjectReference::AssignInstance(TPermaObject* instance)
{
    ReplaceInstance(instance, ownsInstance_);
}

void TPermaObjectReference::ReplaceInstance(TPermaObject* instance, bool ownsInstance)
{
    // A broken reference is always released, even for the same pointer. ownsInstance_ is reset so
    // that the SetOwnsInstance below counts the new instance from scratch: ReplaceInstance(obj,
    // true) on an empty reference sets instance_, then AddRef gives it one count.
    if (instance != instance_ || broken_) {
        ReleaseInstance();
        instance_ = instance;
        ownsInstance_ = false;
    }
    SetOwnsInstance(ownsInstance);
}

void TPermaObjectReference::SetOwnsInstance(bool value)
{
    // Counts and RefBy entries move only on a real switch of ownership, so a repeated call never
    // counts twice.
    if (value == ownsInstance_)
        return;
    ownsInstance_ = value;
    if (!instance_)
        return;
    // Gaining ownership adds one count and lists the owner in the object's RefBy list; a later
    // loss of ownership undoes both.
    if (value) {
        instance_->AddRef();
        if (owner_)
            instance_->GetRefByList()->Add(owner_);
        return;
    }
    if (owner_)
        instance_->GetRefByList()->Remove(owner_);
    TPermaObject* instance = instance_;
    // An object that goes with this count leaves its class name and Id, not a pointer.
    if (instance->RefCount() <= 1) {
        KeepSignature();
        instance_ = nullptr;
    }
    instance->Free();
}

void TPermaObjectReference::KeepSignature()
{
    // Without an instance, the stored fields stay as they are.
    if (!instance_)
        return;
    objectClassName_ = instance_->ClassName();
    objectId_ = instance_->Id();
}

void TPermaObjectReference::ReleaseInstance()
{
    // The pointer and the broken flag are cleared before Free runs, so this reference no longer
    // points at the object while it is being freed.
    TPermaObject* instance = instance_;
    instance_ = nullptr;
    broken_ = false;
    // A non-owned instance is only forgotten, since no count was held. The stored name and Id are
    // not filled in here.
    if (!instance || !ownsInstance_)
        return;
    if (owner_)
        instance->GetRefByList()->Remove(owner_);
    instance->Free();
}

TPermaObjectClass TPermaObjectReference::ObjectClass() const
{
    const QString name = ObjectClassName();
    // An empty name gives a null class without asking the registry.
    return name.isEmpty() ? nullptr : GetPermaObjectClass(name);
}

QString TPermaObjectReference::ObjectClassName() const
{
    // A live instance wins over the stored fields, which SetInstance may have left empty.
    return instance_ ? instance_->ClassName() : objectClassName_;
}

QString TPermaObjectReference::ObjectId() const
{
    return instance_ ? instance_->Id() : objectId_;
}

QString TPermaObjectReference::Signature() const
{
    // With class name "TFoo" and Id "12", this gives "TFoo.12"; an empty reference gives an empty
    // string.
    return HasReference() ? QStringLiteral("%1.%2").arg(ObjectClassName(), ObjectId()) : QString();
}

void TPermaObjectReference::DestroyInstance()
{
    // KeepSignature must come first: ReleaseInstance does not copy the name and Id, so a reference
    // set only through SetInstance would otherwise become empty.
    KeepSignature();
    ReleaseInstance();
}

void TPermaObjectReference::Reset()
{
    ReleaseInstance();
    objectClassName_.clear();
    objectId_.clear();
    objectData_.reset();
}

void TPermaObjectReference::ReferenceObject(const QString& objectClassName, const QString& objectId,
                                            std::unique_ptr<TPermaAbstractObjectData> objectData)
{
    // The class name is compared case-insensitively. On a match, everything stays, including the
    // old object data; the objectData passed in is destroyed on return.
    if (Equals(objectClassName, objectId))
        return;
    objectData_.reset();
    ReleaseInstance();
    objectClassName_ = objectClassName;
    objectId_ = objectId;
    objectData_ = std::move(objectData);
}

void TPermaObjectReference::ReferenceObject(TPermaObjectClass objectClass, const QString& objectId,
                                            std::unique_ptr<TPermaAbstractObjectData> objectData)
{
    // A null class gives an empty class name, so the reference ends up empty: HasReference is
    // false even if an Id was given.
    ReferenceObject(objectClass ? ClassNameOf(objectClass) : QString(), objectId, std::move(objectData));
}

bool TPermaObjectReference::Equals(const QString& objectClassName, const QString& objectId) const
{
    return SameTextAscii(ObjectClassName(), objectClassName) && ObjectId() == objectId;
}

bool TPermaObjectReference::Equals(TPermaObject* object) const
{
    // Null equals only an empty reference.
    if (!object)
        return !HasReference();
    // A loaded instance is compared by identity; otherwise the object is compared with the stored
    // class name and Id.
    if (instance_)
        return instance_ == object;
    return object->EqualsPersistentSignature(objectClassName_, objectId_);
}

bool TPermaObjectReference::HasInstance() const
{
    return instance_ != nullptr;
}

TPermaObject* TPermaObjectReference::RetrieveInstance(TPermaConnector* connector)
{
    // objectId_ is read directly. This is only reached from Dereference when instance_ is null,
    // where it equals ObjectId().
    if (!HasReference())
        return nullptr;
    return RetrieveStored(ObjectClass(), objectId_, connector, objectData_.get());
}

TPermaObject* TPermaObjectReference::Dereference(TPermaConnector* connector, bool ownsInstance, bool)
{
    if (instance_)
        return instance_;
    // The holder keeps the retrieval's count and gives it back on return unless it is released.
    TPermaHolder<TPermaObject> retrieved(RetrieveInstance(ResolveConnector(connector)));
    if (!retrieved) {
        // Dereference does not check broken_ itself, so each call while broken retries the load;
        // callers such as TPermaReference::GetValue check IsBroken first.
        broken_ = true;
        return nullptr;
    }
    broken_ = false;
    if (!ownsInstance) {
        // The retrieval's count goes back without destroying; nothing is kept but class and Id.
        TPermaObject* object = retrieved.Release();
        object->Release();
        return object;
    }
    // ReplaceInstance adds the reference's own count, and the holder gives back the retrieval's
    // count on return: for example, count 1 after retrieval, 2 after AddRef, 1 after return.
    ReplaceInstance(retrieved.Get(), true);
    return instance_;
}

void TPermaObjectReference::RetrieveObjectFromObjectData(TPermaConnector* connector)
{
    // Object data must be set first, as ReferenceObject with objectData does.
    Assert(objectData_ != nullptr, QStringLiteral("Object data not assigned"));
    TPermaHolder<TPermaObject> retrieved(
        RetrieveStored(ObjectClass(), objectId_, ResolveConnector(connector), objectData_.get()));
    if (!retrieved) {
        // A failed load drops any current instance and marks the reference broken.
        ReleaseInstance();
        broken_ = true;
        return;
    }
    ReplaceInstance(retrieved.Get(), true);
}

void TPermaObjectReference::Assign(const TPersistent* source)
{
    auto* reference = dynamic_cast<const TPermaObjectReference*>(source);
    if (!reference) {
        TPermaStreamable::Assign(source);
        return;
    }
    // The fields are copied before SetInstance, so Equals matches the source's instance against
    // the copied signature and keeps them. Object data is not copied.
    objectClassName_ = reference->objectClassName_;
    objectId_ = reference->objectId_;
    SetInstance(reference->Instance());
}

void TPermaObjectReference::ReadContent(TPermaReader* reader)
{
    ReleaseInstance();
    // The two leading strings, which WriteContent writes empty, are read and dropped before the
    // class name and Id.
    reader->ReadStr();
    reader->ReadStr();
    objectClassName_ = reader->ReadStr();
    objectId_ = reader->ReadStr();
    objectData_.reset();
}

void TPermaObjectReference::WriteContent(TPermaWriter* writer)
{
    writer->WriteStr(QString());
    writer->WriteStr(QString());
    writer->WriteStr(ObjectClassName());
    writer->WriteStr(ObjectId());
}

void TPermaObjectReference::ReadAsObject(TPermaReader* reader)
{
    // Reset empties the reference first, so the signature just read always replaces the old one,
    // object data included.
    Reset();
    const QString objectClassName = reader->ReadStr();
    const QString objectId = reader->ReadStr();
    ReferenceObject(objectClassName, objectId);
    reader->ReadListEnd();
    reader->ReadListEnd();
}

void TPermaObjectReference::WriteAsObject(TPermaWriter* writer)
{
    // A name or Id beyond the 255 bytes of a short string raises; it is never cut into another.
    writer->WriteStr(ObjectClassName());
    writer->WriteStr(ObjectId());
    // These are the two list ends that ReadAsObject reads back.
    writer->WriteListEnd();
    writer->WriteListEnd();
}

// TPermaComplex

TPermaConnector* TPermaComplex::GetConnector() const
{
    // The owner's connector comes first; an owner without a connector falls through to the
    // default.
    if (TPermaObject* owner = Owner())
        if (TPermaConnector* connector = owner->Connector())
            return connector;
    return ResolveConnector(nullptr);
}

TPermaObjectClass TPermaComplex::RequiredClass() const
{
    // Without metadata, the required class is TPermaObject itself, so the class check passes for
    // any persistent object.
    return Metadata() ? Metadata()->GetObjectClass() : &TPermaObject::staticMetaObject;
}

QString TPermaComplex::RequiredClassName() const
{
    return Metadata() ? Metadata()->ObjectClassName() : QStringLiteral("TPermaObject");
}

void TPermaComplex::InvalidClassError(const QString& objectClassName) const
{
    throw EPermaValidationError(
        PermaMessage(permamsg::SInvalidObjectClass, objectClassName, ClassName(), Name(), RequiredClassName()));
}

void TPermaComplex::ValidateObject(TPermaObject* object)
{
    if (!object)
        return;
    if (!object->InheritsFrom(RequiredClass()))
        InvalidClassError(object->ClassName());
    // The connector must match only when the attribute has an owner.
    if (Owner() && object->Connector() != Connector())
        throw EPermaValidationError(
            PermaMessage(permamsg::SInvalidObjectConnector, object->ClassName(), object->Id(), ClassName(), Name()));
}

// TPermaElement

TPermaObject* TPermaElement::CreateObject()
{
    return TPermaObject::Create(RequiredClass(), Connector());
}

void TPermaElement::SetValue(TPermaObject* value)
{
    // The base only validates; subclasses store the value.
    ValidateObject(value);
}

bool TPermaElement::GetIsNull() const
{
    // An attribute is null only if its metadata allows null and it holds no value.
    return MetadataUseNull() && !HasValue();
}

bool TPermaElement::AttachObject(TPermaObject* object)
{
    SetValue(object);
    // Success is judged by what GetValue answers afterwards, so an element that stores nothing
    // answers false.
    return GetValue() == object;
}

bool TPermaElement::DetachObject(TPermaObject* object)
{
    // Only the current value can be detached.
    if (GetValue() != object)
        return false;
    SetValue(nullptr);
    return true;
}

TPermaObject* TPermaElement::ReadBlobObject(TStream* stream)
{
    if (!stream)
        return nullptr;
    TPermaConnector* connector = Connector();
    // The XML form is read as the UTF-8 text it is written in.
    return static_cast<TPermaObject*>(
        ReadObjectInFormat(stream, connector->BlobStreamFormat(), nullptr, static_cast<TComponent*>(connector)));
}

void TPermaElement::LoadObjectFromStream(TStream* stream)
{
    TPermaHolder<TPermaObject> object(ReadBlobObject(stream));
    if (!object)
        return;
    SetValue(object.Get());
    // Release comes after SetValue, which for a part takes over the count read from the stream.
    object.Release();
}

void TPermaElement::SaveObjectToStream(TStream* stream)
{
    // Nothing is written for a null stream or an element with no value.
    if (!stream || !HasValue())
        return;
    WriteObjectInFormat(stream, Connector()->BlobStreamFormat(), GetValue());
}

// TPermaPart

TPermaPart::~TPermaPart()
{
    // value_ is null before the old object is unlinked and freed.
    if (TPermaObject* value = std::exchange(value_, nullptr)) {
        value->ClearOwnerLink();
        value->Free();
    }
}

bool TPermaPart::GetAllowOwned() const
{
    // Owned objects are allowed only with external storage.
    return Metadata() && Metadata()->StorageKind() == skExternal;
}

TPermaObject* TPermaPart::GetValue() const
{
    // The first read creates an object of RequiredClass and links it to the owner, so HasValue
    // stays false until then; const is cast away because reading creates the value.
    if (!value_) {
        auto* self = const_cast<TPermaPart*>(this);
        value_ = self->CreateObject();
        value_->SetOwnerLink(Owner(), self);
    }
    return value_;
}

void TPermaPart::SetValue(TPermaObject* value)
{
    // Setting the current object again neither validates nor signals a change.
    if (value == value_)
        return;
    ValidateObject(value);
    // The old object is unlinked and freed; the new one is stored with the caller's count, with no
    // AddRef.
    if (TPermaObject* old = std::exchange(value_, nullptr)) {
        old->ClearOwnerLink();
        old->Free();
    }
    value_ = value;
    if (value_)
        value_->SetOwnerLink(Owner(), this);
    Changed();
}

void TPermaPart::ValidateObject(TPermaObject* object)
{
    TPermaElement::ValidateObject(object);
    if (!object)
        return;
    // Embedded storage refuses persistent objects, and a part can never be its own owner.
    if (Metadata() && Metadata()->StorageKind() == skEmbedded && object->IsPersistent())
        throw EPermaValidationError(PermaMessage(permamsg::SObjectNotAllowed, object->ClassName(), object->Id()));
    if (object == Owner())
        throw EPermaValidationError(PermaMessage(permamsg::SOwnerRecursion, object->ClassName(), object->Id()));
}

bool TPermaPart::GetIsChanged() const
{
    // The part counts as changed when either the attribute's own flag or its object is changed.
    return TPermaElement::GetIsChanged() || (value_ && value_->IsChanged());
}

bool TPermaPart::GetIsDefault() const
{
    // Default means no object made yet, or one of exactly RequiredClass with default contents; an
    // object of a derived class is never default.
    return !value_ || (value_->ClassType() == RequiredClass() && value_->IsDefault());
}

void TPermaPart::Reset()
{
    // A default part of exactly RequiredClass is kept, not freed.
    if (GetIsDefault())
        return;
    TPermaObject* old = std::exchange(value_, nullptr);
    // old is non-null here, since a part that is not default always has value_.
    old->ClearOwnerLink();
    old->Free();
    Changed();
}

void TPermaPart::Unchanged()
{
    TPermaElement::Unchanged();
    if (value_)
        value_->Unchanged();
}

void TPermaPart::Assign(const TPersistent* source)
{
    auto* part = dynamic_cast<const TPermaPart*>(source);
    if (!part) {
        TPermaStreamable::Assign(source);
        return;
    }
    // HasValue avoids making the source's part just to copy it; an empty source clears this one.
    if (!part->HasValue()) {
        SetValue(nullptr);
        return;
    }
    // The clone is made on this attribute's connector, and its count passes to SetValue through
    // Release.
    TPermaHolder<TPermaObject> clone(part->value_->Clone(Connector()));
    SetValue(clone.Get());
    clone.Release();
}

void TPermaPart::WriteValue(TPermaWriter* writer)
{
    // An empty ident comes first; ReadValue reads it back and drops it.
    writer->WriteIdent(QString());
    // GetValue makes a default part if none exists, so an object is always written.
    writer->WriteObject(GetValue());
}

void TPermaPart::ReadValue(TPermaReader* reader)
{
    reader->ReadIdent();
    // ReadPart clears the change flags left by creating the object before the read.
    TPermaHolder<TPermaObject> object(
        ReadPart(static_cast<TPermaObject*>(reader->ReadObject(nullptr, static_cast<TComponent*>(Connector())))));
    SetValue(object.Get());
    object.Release();
}

void TPermaPart::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    // The XML form has no leading ident.
    TPermaHolder<TPermaObject> object(
        ReadPart(static_cast<TPermaObject*>(reader->ReadObject(nullptr, static_cast<TComponent*>(Connector())))));
    SetValue(object.Get());
    object.Release();
}

// TPermaReference

TPermaReference::~TPermaReference() = default;

TPermaObjectReference* TPermaReference::ObjectReference() const
{
    // Created on first use as owning, with this attribute as owner, so each loaded instance is
    // counted and lists the attribute in its RefBy list.
    if (!objectReference_)
        objectReference_ = std::make_unique<TPermaObjectReference>(nullptr, true, const_cast<TPermaReference*>(this));
    return objectReference_.get();
}

TPermaConnector* TPermaReference::GetConnector() const
{
    // A connector set on the reference overrides the owner's.
    return connector_ ? connector_ : TPermaElement::GetConnector();
}

void TPermaReference::SetConnector(TPermaConnector* value)
{
    if (value == connector_)
        return;
    // Switching connectors first resets the reference, unless it is at its default.
    Reset();
    connector_ = value;
}

bool TPermaReference::GetIsBroken() const
{
    // A reference never set answers as an empty one would, without making one.
    return objectReference_ && objectReference_->IsBroken();
}

TPermaObjectClass TPermaReference::ObjectClass() const
{
    // Unlike the name and Id getters, this creates the object reference when none exists.
    return ObjectReference()->ObjectClass();
}

QString TPermaReference::ObjectClassName() const
{
    return objectReference_ ? objectReference_->ObjectClassName() : QString();
}

QString TPermaReference::ObjectId() const
{
    return objectReference_ ? objectReference_->ObjectId() : QString();
}

bool TPermaReference::HasReference() const
{
    return objectReference_ && objectReference_->HasReference();
}

TPermaObject* TPermaReference::RetrieveObject()
{
    // The load is owning, so the instance stays held by the reference.
    return ObjectReference()->Dereference(Connector(), true, false);
}

void TPermaReference::DestroyObject()
{
    ObjectReference()->DestroyInstance();
}

void TPermaReference::ReferenceObject(TPermaObjectClass objectClass, const QString& objectId)
{
    // The same signature changes nothing; a null class empties the attribute.
    if (objectClass && ObjectReference()->Equals(ClassNameOf(objectClass), objectId))
        return;
    if (!objectClass) {
        Reset();
        return;
    }
    // InvalidClassError always throws, so nothing is stored for a class outside RequiredClass.
    if (!ClassInheritsFrom(objectClass, RequiredClass()))
        InvalidClassError(ClassNameOf(objectClass));
    // Changed fires only after a real change of signature.
    ObjectReference()->ReferenceObject(objectClass, objectId);
    Changed();
}

void TPermaReference::ReferenceObject(const QString& objectClassName, const QString& objectId)
{
    if (ObjectReference()->Equals(objectClassName, objectId))
        return;
    // An empty name gives a null class, and so a Reset.
    ReferenceObject(objectClassName.isEmpty() ? nullptr : GetPermaObjectClass(objectClassName), objectId);
}

TPermaObject* TPermaReference::GetValue() const
{
    TPermaObjectReference* reference = ObjectReference();
    // A loaded instance is answered directly. A named one is loaded once; while broken, null is
    // answered with no new attempt.
    if (reference->HasInstance())
        return reference->Instance();
    auto* self = const_cast<TPermaReference*>(this);
    if (reference->HasReference()) {
        if (!reference->IsBroken())
            self->RetrieveObject();
        return reference->Instance();
    }
    // With no reference, the metadata default Id is looked up on RequiredClass. A found object
    // becomes the owned instance without Changed; the holder gives back the lookup's count.
    const QString defaultId = MetadataDefault();
    if (defaultId.isEmpty())
        return nullptr;
    TPermaHolder<TPermaObject> found(RetrieveStored(RequiredClass(), defaultId, Connector()));
    if (found)
        reference->SetInstance(found.Get());
    return reference->Instance();
}

void TPermaReference::SetValue(TPermaObject* value)
{
    // An equal value, including null on an empty reference, changes nothing and is not validated.
    if (ObjectReference()->Equals(value))
        return;
    ValidateObject(value);
    ObjectReference()->SetInstance(value);
    Changed();
}

bool TPermaReference::HasValue() const
{
    return objectReference_ && objectReference_->HasInstance();
}

void TPermaReference::ValidateObject(TPermaObject* object)
{
    TPermaElement::ValidateObject(object);
    // After the class and connector checks, the object's own CheckId runs on any non-null object.
    if (object)
        object->CheckId();
}

bool TPermaReference::GetIsDefault() const
{
    const QString defaultId = MetadataDefault();
    // Without a default Id, default means empty. With default "7", only a reference to exactly
    // RequiredClass with Id "7" counts.
    if (defaultId.isEmpty())
        return !HasReference();
    return HasReference() && ObjectClass() == RequiredClass() && ObjectId() == defaultId;
}

void TPermaReference::Reset()
{
    if (GetIsDefault())
        return;
    // The whole object reference is destroyed, releasing its instance; the next ObjectReference
    // call makes a new, empty one.
    objectReference_.reset();
    Changed();
}

void TPermaReference::Assign(const TPersistent* source)
{
    auto* reference = dynamic_cast<const TPermaReference*>(source);
    // Sources of any other type are ignored; no base Assign is called.
    if (!reference)
        return;
    // Equal connector_ fields, including both null, share the object itself; otherwise a clone is
    // made on this connector, and the holder gives back its count after SetValue takes its own.
    if (reference->connector_ == connector_) {
        SetValue(reference->GetValue());
        return;
    }
    TPermaObject* value = reference->GetValue();
    TPermaHolder<TPermaObject> clone(value ? value->Clone(Connector()) : nullptr);
    SetValue(clone.Get());
}

void TPermaReference::LoadObjectFromStream(TStream* stream)
{
    // The reference takes its own count; the one from reading goes back with the holder.
    TPermaHolder<TPermaObject> object(ReadBlobObject(stream));
    if (object)
        SetValue(object.Get());
}

void TPermaReference::WriteValue(TPermaWriter* writer)
{
    writer->WriteIdent(QString());
    ObjectReference()->WriteAsObject(writer);
}

void TPermaReference::ReadValue(TPermaReader* reader)
{
    reader->ReadIdent();
    ObjectReference()->ReadAsObject(reader);
    // Reading always signals a change, even for an unchanged signature.
    Changed();
}

void TPermaReference::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    const auto [objectClassName, objectId] = reader->ReadReference();
    // Reset first drops the old instance and object data even when the signature read is the same.
    ObjectReference()->Reset();
    ObjectReference()->ReferenceObject(objectClassName, objectId);
    Changed();
}

TPermaObject* ReadPart(TPermaObject* object)
{
    // Null passes through unchanged.
    if (object)
        object->Unchanged();
    return object;
}

void RegisterPermaElementClasses()
{
    RegisterPermaClass<TPermaObjectReference>();
    // Parts and references are also tied to their attribute types, so those types create these
    // classes.
    RegisterPermaAttributeClass(atPart, RegisterPermaClass<TPermaPart>());
    RegisterPermaAttributeClass(atReference, RegisterPermaClass<TPermaReference>());
}

}  // namespace corvix
