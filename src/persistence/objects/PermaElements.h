#pragma once

// Object references and the object-valued attributes: the complex base, the element base, the
// owned part and the reference loaded on demand.

#include "PermaAttributes.h"

#include <memory>

namespace corvix {

// Names a persistent object by class name and Id and may hold (and, when owning, count) the
// loaded instance.
class TPermaObjectReference : public TPermaStreamable {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaObjectReference() = default;
    TPermaObjectReference(TPermaObject* instance, bool ownsInstance, TPermaComplex* owner);
    ~TPermaObjectReference() override;
    static std::unique_ptr<TPermaObjectReference> Clone(const TPermaObjectReference* source, bool ownsInstance,
                                                        TPermaComplex* owner);

    // The held object; null for none and for a reference whose loading failed. An owning
    // reference holds one count on it (and lists its owner in the object's RefBy list).
    TPermaObject* Instance() const;
    void SetInstance(TPermaObject* value);
    void AssignInstance(TPermaObject* instance);
    TPermaObjectClass ObjectClass() const;
    QString ObjectClassName() const;
    QString ObjectId() const;
    bool OwnsInstance() const { return ownsInstance_; }
    void SetOwnsInstance(bool value);
    QString Signature() const;
    TPermaComplex* Owner() const { return owner_; }
    TPermaAbstractObjectData* ObjectData() const { return objectData_.get(); }

    // Drops the held instance; the class name and Id stay.
    void DestroyInstance();
    void Reset();
    void ReferenceObject(const QString& objectClassName, const QString& objectId,
                         std::unique_ptr<TPermaAbstractObjectData> objectData = nullptr);
    void ReferenceObject(TPermaObjectClass objectClass, const QString& objectId,
                         std::unique_ptr<TPermaAbstractObjectData> objectData = nullptr);
    bool Equals(const QString& objectClassName, const QString& objectId) const;
    bool Equals(TPermaObject* object) const;
    bool HasInstance() const;
    bool HasReference() const { return !ObjectClassName().isEmpty(); }
    bool IsBroken() const { return broken_; }
    // The object, loaded when needed (retried on every call while broken). A non-owning
    // reference keeps no pointer to an object it loads: only class name and Id.
    TPermaObject* Dereference(TPermaConnector* connector, bool ownsInstance, bool retry = false);
    void RetrieveObjectFromObjectData(TPermaConnector* connector);

    void Assign(const TPersistent* source) override;
    void ReadContent(TPermaReader* reader) override;
    void WriteContent(TPermaWriter* writer) override;
    // The reference's form inside an attribute.
    virtual void ReadAsObject(TPermaReader* reader);
    virtual void WriteAsObject(TPermaWriter* writer);

private:
    void ReplaceInstance(TPermaObject* instance, bool ownsInstance);
    // Gives back the count and the RefBy entry of an owned instance; the field becomes null.
    void ReleaseInstance();
    // Class name and Id of the held instance into the stored fields.
    void KeepSignature();
    TPermaObject* RetrieveInstance(TPermaConnector* connector);

    // The flags last, so that they share one word: every reference of a large folder has one.
    TPermaObject* instance_ = nullptr;
    QString objectClassName_;
    QString objectId_;
    TPermaComplex* owner_ = nullptr;
    std::unique_ptr<TPermaAbstractObjectData> objectData_;
    bool broken_ = false;
    bool ownsInstance_ = false;
};

// The base of the object-valued attributes and of the containers.
class TPermaComplex : public TPermaAttribute {
    Q_GADGET
    CORVIX_CLASS
public:
    bool AllowOwned() const { return GetAllowOwned(); }
    virtual bool GetAllowOwned() const { return false; }
    // The owner's connector, else the default connector; "Connettore non assegnato" without.
    TPermaConnector* Connector() const { return GetConnector(); }
    virtual TPermaConnector* GetConnector() const;
    TPermaObjectClass RequiredClass() const;
    QString RequiredClassName() const;
    // Nil passes; otherwise the class and the connector are checked.
    virtual void ValidateObject(TPermaObject* object);
    virtual bool AttachObject(TPermaObject* object) { return false; }
    virtual bool DetachObject(TPermaObject* object) { return false; }

protected:
    // The validation error for an object of a class that is not RequiredClass nor derived from it.
    [[noreturn]] void InvalidClassError(const QString& objectClassName) const;
};

// An attribute that holds one object.
class TPermaElement : public TPermaComplex {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaObject* Value() const { return GetValue(); }
    // A new object of RequiredClass on Connector (one count for the caller).
    virtual TPermaObject* CreateObject();
    virtual TPermaObject* GetValue() const { return nullptr; }
    virtual void SetValue(TPermaObject* value);
    virtual bool HasValue() const { return false; }
    virtual void LoadObjectFromStream(TStream* stream);
    virtual void SaveObjectToStream(TStream* stream);

    TPermaObject* GetAsObject() const override { return GetValue(); }
    bool GetIsNull() const override;
    bool AttachObject(TPermaObject* object) override;
    bool DetachObject(TPermaObject* object) override;

protected:
    void DoSetAsObject(TPermaObject* value) override { SetValue(value); }
    // The object in a blob column, read on Connector in its blob format, with one count for the
    // caller; null for a null stream.
    TPermaObject* ReadBlobObject(TStream* stream);
};

// One owned part object, made on first read.
class TPermaPart : public TPermaElement {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atPart;
    ~TPermaPart() override;

    bool GetAllowOwned() const override;
    // Made on first read, owned by the attribute's owner.
    TPermaObject* GetValue() const override;
    // Takes over the count the caller hands in.
    void SetValue(TPermaObject* value) override;
    bool HasValue() const override { return value_ != nullptr; }
    void ValidateObject(TPermaObject* object) override;
    bool GetIsChanged() const override;
    bool GetIsDefault() const override;
    void Reset() override;
    void Unchanged() override;
    void Assign(const TPersistent* source) override;

protected:
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;

private:
    mutable TPermaObject* value_ = nullptr;
};

// One referenced object, loaded on demand.
class TPermaReference : public TPermaElement {
    Q_GADGET
    CORVIX_CLASS
public:
    static constexpr TPermaAttributeType ClassAttributeType = atReference;
    ~TPermaReference() override;

    TPermaObjectReference* ObjectReference() const;
    bool GetAllowOwned() const override { return allowOwned_; }
    void SetAllowOwned(bool value) { allowOwned_ = value; }
    TPermaConnector* GetConnector() const override;
    void SetConnector(TPermaConnector* value);
    bool IsBroken() const { return GetIsBroken(); }
    virtual bool GetIsBroken() const;
    TPermaObjectClass ObjectClass() const;
    QString ObjectClassName() const;
    QString ObjectId() const;
    bool HasReference() const;
    virtual TPermaObject* RetrieveObject();
    void DestroyObject();
    void ReferenceObject(TPermaObjectClass objectClass, const QString& objectId);
    void ReferenceObject(const QString& objectClassName, const QString& objectId);

    TPermaObject* GetValue() const override;
    // The reference takes a count of its own; the caller keeps its count.
    void SetValue(TPermaObject* value) override;
    bool HasValue() const override;
    void ValidateObject(TPermaObject* object) override;
    bool GetIsDefault() const override;
    void Reset() override;
    void Assign(const TPersistent* source) override;
    void LoadObjectFromStream(TStream* stream) override;

protected:
    void WriteValue(TPermaWriter* writer) override;
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;

private:
    bool allowOwned_ = false;
    TPermaConnector* connector_ = nullptr;
    mutable std::unique_ptr<TPermaObjectReference> objectReference_;
};

// A part object just read from a stream, as the stream holds it: the defaults its creation set
// before the read are no change of its own (nor of its owner's). Answers object.
TPermaObject* ReadPart(TPermaObject* object);

// Registers the classes above with the class registry and the attribute-type table.
void RegisterPermaElementClasses();

}  // namespace corvix
