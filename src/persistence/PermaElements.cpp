/*
 * Supplies the member bodies of object references and the single-object attributes built on them:
 * TPermaComplex, TPermaElement, and its kinds TPermaPart and TPermaReference. A
 * TPermaObjectReference stores its owner and then raises EAbstractError from its constructor. Its
 * accessors only read stored fields: the instance pointer, the class name and the Id. TPermaPart
 * passes change tracking and assignment to TPermaElement, and TPermaReference passes assignment to
 * it too. Most other members raise EAbstractError through NotBuilt. RegisterPermaElementClasses
 * registers the reference class and binds the part and reference kinds to their attribute codes.
 */
#include "PermaElements.h"

namespace corvix {

namespace {

// Throws EAbstractError; because it is noreturn, members with a return type can end in this call
// without a return statement.
[[noreturn]] void NotBuilt()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

}  // namespace

// TPermaObjectReference

TPermaObjectReference::TPermaObjectReference(TPermaObject*, bool, TPermaComplex* owner) : owner_(owner) { NotBuilt(); }
TPermaObjectReference::~TPermaObjectReference() = default;
// The copy is returned through a unique_ptr, so the caller owns it; calling this raises
// EAbstractError.
std::unique_ptr<TPermaObjectReference> TPermaObjectReference::Clone(const TPermaObjectReference*, bool, TPermaComplex*)
{
    NotBuilt();
}
// Returns the held pointer as it stands, without any lookup; HasInstance below tests the same
// field.
TPermaObject* TPermaObjectReference::Instance() const { return instance_; }
void TPermaObjectReference::SetInstance(TPermaObject*) { NotBuilt(); }
void TPermaObjectReference::AssignInstance(TPermaObject*) { NotBuilt(); }
TPermaObjectClass TPermaObjectReference::ObjectClass() const { NotBuilt(); }
// The class name and the Id are answered from the stored text, with no instance needed.
QString TPermaObjectReference::ObjectClassName() const { return objectClassName_; }
QString TPermaObjectReference::ObjectId() const { return objectId_; }
void TPermaObjectReference::SetOwnsInstance(bool) { NotBuilt(); }
QString TPermaObjectReference::Signature() const { NotBuilt(); }
void TPermaObjectReference::DestroyInstance() { NotBuilt(); }
void TPermaObjectReference::Reset() { NotBuilt(); }
// Two overloads name the target by class name or by class; the object data's ownership passes in
// through the unique_ptr. Both raise EAbstractError.
void TPermaObjectReference::ReferenceObject(const QString&, const QString&, std::unique_ptr<TPermaAbstractObjectData>)
{
    NotBuilt();
}
void TPermaObjectReference::ReferenceObject(TPermaObjectClass, const QString&, std::unique_ptr<TPermaAbstractObjectData>)
{
    NotBuilt();
}
bool TPermaObjectReference::Equals(const QString&, const QString&) const { NotBuilt(); }
bool TPermaObjectReference::Equals(TPermaObject*) const { NotBuilt(); }
// True only when an instance pointer is held; a reference that names an object by Id alone answers
// false.
bool TPermaObjectReference::HasInstance() const { return instance_ != nullptr; }
// Takes a connector and two flags; calling it raises EAbstractError.
TPermaObject* TPermaObjectReference::Dereference(TPermaConnector*, bool, bool) { NotBuilt(); }
void TPermaObjectReference::RetrieveObjectFromObjectData(TPermaConnector*) { NotBuilt(); }
// Assignment is left wholly to TPermaStreamable.
void TPermaObjectReference::Assign(const TPersistent* source) { TPermaStreamable::Assign(source); }
void TPermaObjectReference::ReadContent(TPermaReader*) { NotBuilt(); }
void TPermaObjectReference::WriteContent(TPermaWriter*) { NotBuilt(); }
void TPermaObjectReference::ReadAsObject(TPermaReader*) { NotBuilt(); }
void TPermaObjectReference::WriteAsObject(TPermaWriter*) { NotBuilt(); }
void TPermaObjectReference::ReplaceInstance(TPermaObject*, bool) { NotBuilt(); }

// TPermaComplex, TPermaElement

TPermaConnector* TPermaComplex::GetConnector() const { NotBuilt(); }
TPermaObjectClass TPermaComplex::RequiredClass() const { NotBuilt(); }
QString TPermaComplex::RequiredClassName() const { NotBuilt(); }
void TPermaComplex::ValidateObject(TPermaObject*) { NotBuilt(); }
TPermaObject* TPermaElement::CreateObject() { NotBuilt(); }
void TPermaElement::SetValue(TPermaObject*) { NotBuilt(); }
void TPermaElement::LoadObjectFromStream(TStream*) { NotBuilt(); }
void TPermaElement::SaveObjectToStream(TStream*) { NotBuilt(); }
bool TPermaElement::GetIsNull() const { NotBuilt(); }
bool TPermaElement::AttachObject(TPermaObject*) { NotBuilt(); }
bool TPermaElement::DetachObject(TPermaObject*) { NotBuilt(); }

// TPermaPart

TPermaPart::~TPermaPart() = default;
bool TPermaPart::GetAllowOwned() const { NotBuilt(); }
TPermaObject* TPermaPart::GetValue() const { NotBuilt(); }
void TPermaPart::SetValue(TPermaObject*) { NotBuilt(); }
void TPermaPart::ValidateObject(TPermaObject*) { NotBuilt(); }
// A part's change state is exactly the element's: GetIsChanged and Unchanged pass straight through
// to TPermaElement.
bool TPermaPart::GetIsChanged() const { return TPermaElement::GetIsChanged(); }
bool TPermaPart::GetIsDefault() const { NotBuilt(); }
void TPermaPart::Reset() { NotBuilt(); }
void TPermaPart::Unchanged() { TPermaElement::Unchanged(); }
// Assignment is left wholly to TPermaElement.
void TPermaPart::Assign(const TPersistent* source) { TPermaElement::Assign(source); }
void TPermaPart::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaPart::ReadValue(TPermaReader*) { NotBuilt(); }

// TPermaReference

TPermaReference::~TPermaReference() = default;
// Every TPermaReference member except the destructor and Assign raises EAbstractError.
TPermaObjectReference* TPermaReference::ObjectReference() const { NotBuilt(); }
TPermaConnector* TPermaReference::GetConnector() const { NotBuilt(); }
void TPermaReference::SetConnector(TPermaConnector*) { NotBuilt(); }
bool TPermaReference::GetIsBroken() const { NotBuilt(); }
TPermaObjectClass TPermaReference::ObjectClass() const { NotBuilt(); }
QString TPermaReference::ObjectClassName() const { NotBuilt(); }
QString TPermaReference::ObjectId() const { NotBuilt(); }
bool TPermaReference::HasReference() const { NotBuilt(); }
TPermaObject* TPermaReference::RetrieveObject() { NotBuilt(); }
void TPermaReference::DestroyObject() { NotBuilt(); }
// Two overloads name the target by class or by class name, each with an Id.
void TPermaReference::ReferenceObject(TPermaObjectClass, const QString&) { NotBuilt(); }
void TPermaReference::ReferenceObject(const QString&, const QString&) { NotBuilt(); }
TPermaObject* TPermaReference::GetValue() const { NotBuilt(); }
void TPermaReference::SetValue(TPermaObject*) { NotBuilt(); }
bool TPermaReference::HasValue() const { NotBuilt(); }
void TPermaReference::ValidateObject(TPermaObject*) { NotBuilt(); }
bool TPermaReference::GetIsDefault() const { NotBuilt(); }
void TPermaReference::Reset() { NotBuilt(); }
// Assignment is left wholly to TPermaElement, as for parts.
void TPermaReference::Assign(const TPersistent* source) { TPermaElement::Assign(source); }
void TPermaReference::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaReference::ReadValue(TPermaReader*) { NotBuilt(); }

// TPermaObjectReference is registered as a class with no attribute code bound to it. The part and
// reference kinds are bound to atPart and atReference.
void RegisterPermaElementClasses()
{
    RegisterPermaClass<TPermaObjectReference>();
    RegisterPermaAttributeClass(atPart, RegisterPermaClass<TPermaPart>());
    RegisterPermaAttributeClass(atReference, RegisterPermaClass<TPermaReference>());
}

}  // namespace corvix
