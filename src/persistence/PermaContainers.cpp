/*
 * Supplies the member bodies of the object containers. The base TPermaContainer offers list
 * operations by index: add, add by reference, insert, set, delete, remove, clear, exchange, move,
 * index lookups and sort. Its two kinds, TPermaParts and TPermaReferences, each supply Internal
 * counterparts of those operations, value reading and writing, and loaded-item access. The
 * reference kind also has a second stream path for references only. Apart from the constructors,
 * destructors and the two Assign members, which hand over to TPermaContainer, every member here
 * raises EAbstractError through NotBuilt, so any list or stream operation on a container ends in
 * that exception. RegisterPermaContainerClasses binds the parts and references attribute codes to
 * the two classes.
 */
#include "PermaContainers.h"

#include "PermaQuery.h"

namespace corvix {

namespace {

// Throws EAbstractError; because it is noreturn, members with a return type can end in this call
// without a return statement.
[[noreturn]] void NotBuilt()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

}  // namespace

// TPermaContainer

int TPermaContainer::Add(TPermaObject*) { NotBuilt(); }
// Adds an entry by class name and Id instead of by instance; like Add, it raises EAbstractError
// here.
int TPermaContainer::AddReference(const QString&, const QString&) { NotBuilt(); }
void TPermaContainer::Insert(int, TPermaObject*) { NotBuilt(); }
TPermaObject* TPermaContainer::GetItems(int) { NotBuilt(); }
void TPermaContainer::SetItems(int, TPermaObject*) { NotBuilt(); }
void TPermaContainer::Delete(int) { NotBuilt(); }
int TPermaContainer::Remove(TPermaObject*) { NotBuilt(); }
void TPermaContainer::Clear() { NotBuilt(); }
void TPermaContainer::Exchange(int, int) { NotBuilt(); }
void TPermaContainer::Move(int, int) { NotBuilt(); }
int TPermaContainer::IndexOf(TPermaObject*) { NotBuilt(); }
int TPermaContainer::IndexOfInstance(TPermaObject*) { NotBuilt(); }
bool TPermaContainer::HasItem(int) { NotBuilt(); }
int TPermaContainer::ChangeCount() { NotBuilt(); }
bool TPermaContainer::isExmbedded() const { NotBuilt(); }
bool TPermaContainer::isExternal() const { NotBuilt(); }
bool TPermaContainer::isVirtual() const { NotBuilt(); }
// The ordering comes from the caller's TPermaSortCompare; calling it raises EAbstractError.
void TPermaContainer::Sort(const TPermaSortCompare&) { NotBuilt(); }
void TPermaContainer::LoadObjectsFromStream(TStream*) { NotBuilt(); }
void TPermaContainer::SaveObjectsToStream(TStream*) { NotBuilt(); }
void TPermaContainer::ValidateObject(TPermaObject*) { NotBuilt(); }
bool TPermaContainer::AttachObject(TPermaObject*) { NotBuilt(); }
bool TPermaContainer::DetachObject(TPermaObject*) { NotBuilt(); }
void TPermaContainer::CheckIndex(int) const { NotBuilt(); }

// TPermaParts

TPermaParts::TPermaParts() = default;
TPermaParts::~TPermaParts() = default;
int TPermaParts::Count() const { NotBuilt(); }
void TPermaParts::DestroyObject(int) { NotBuilt(); }
bool TPermaParts::DestroyObject(TPermaObject*) { NotBuilt(); }
bool TPermaParts::GetIsChanged() const { NotBuilt(); }
void TPermaParts::Unchanged() { NotBuilt(); }
// Parts add nothing to assignment; it is left wholly to TPermaContainer.
void TPermaParts::Assign(const TPersistent* source) { TPermaContainer::Assign(source); }
void TPermaParts::ValidateObject(TPermaObject*) { NotBuilt(); }
TPermaObject* TPermaParts::GetLoadedItem(int) { NotBuilt(); }
// The Internal members mirror the public list operations one to one, and every one of them raises
// EAbstractError here.
int TPermaParts::InternalAdd(TPermaObject*) { NotBuilt(); }
int TPermaParts::InternalAddReference(const QString&, const QString&) { NotBuilt(); }
void TPermaParts::InternalInsert(int, TPermaObject*) { NotBuilt(); }
TPermaObject* TPermaParts::InternalGetItems(int) { NotBuilt(); }
void TPermaParts::InternalSetItems(int, TPermaObject*) { NotBuilt(); }
void TPermaParts::InternalDelete(int) { NotBuilt(); }
void TPermaParts::InternalClear() { NotBuilt(); }
void TPermaParts::InternalExchange(int, int) { NotBuilt(); }
void TPermaParts::InternalMove(int, int) { NotBuilt(); }
int TPermaParts::InternalIndexOf(TPermaObject*) { NotBuilt(); }
int TPermaParts::InternalIndexOfInstance(TPermaObject*) { NotBuilt(); }
void TPermaParts::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaParts::ReadValue(TPermaReader*) { NotBuilt(); }

// TPermaReferences

TPermaReferences::TPermaReferences() = default;
TPermaReferences::~TPermaReferences() = default;
TPermaConnector* TPermaReferences::GetConnector() const { NotBuilt(); }
int TPermaReferences::Count() const { NotBuilt(); }
TPermaObjectReference* TPermaReferences::RefItems(int) const { NotBuilt(); }
void TPermaReferences::DestroyObject(int) { NotBuilt(); }
bool TPermaReferences::DestroyObject(TPermaObject*) { NotBuilt(); }
// References have two stream paths, one for whole objects and one for references only, and both
// the load and the save of either raise EAbstractError.
void TPermaReferences::LoadObjectsFromStream(TStream*) { NotBuilt(); }
void TPermaReferences::LoadReferencesFromStream(TStream*) { NotBuilt(); }
void TPermaReferences::SaveReferencesToStream(TStream*) { NotBuilt(); }
// As with parts, assignment is left wholly to TPermaContainer.
void TPermaReferences::Assign(const TPersistent* source) { TPermaContainer::Assign(source); }
void TPermaReferences::ValidateObject(TPermaObject*) { NotBuilt(); }
TPermaObject* TPermaReferences::GetLoadedItem(int) { NotBuilt(); }
int TPermaReferences::InternalAdd(TPermaObject*) { NotBuilt(); }
int TPermaReferences::InternalAddReference(const QString&, const QString&) { NotBuilt(); }
void TPermaReferences::InternalInsert(int, TPermaObject*) { NotBuilt(); }
TPermaObject* TPermaReferences::InternalGetItems(int) { NotBuilt(); }
void TPermaReferences::InternalSetItems(int, TPermaObject*) { NotBuilt(); }
void TPermaReferences::InternalDelete(int) { NotBuilt(); }
void TPermaReferences::InternalClear() { NotBuilt(); }
void TPermaReferences::InternalExchange(int, int) { NotBuilt(); }
void TPermaReferences::InternalMove(int, int) { NotBuilt(); }
int TPermaReferences::InternalIndexOf(TPermaObject*) { NotBuilt(); }
int TPermaReferences::InternalIndexOfInstance(TPermaObject*) { NotBuilt(); }
void TPermaReferences::WriteValue(TPermaWriter*) { NotBuilt(); }
void TPermaReferences::ReadValue(TPermaReader*) { NotBuilt(); }
TPermaObjectReferenceList* TPermaReferences::List() const { NotBuilt(); }

// Each container kind is registered as a class first, and the returned class is then bound to its
// attribute code: atParts to TPermaParts and atReferences to TPermaReferences.
void RegisterPermaContainerClasses()
{
    RegisterPermaAttributeClass(atParts, RegisterPermaClass<TPermaParts>());
    RegisterPermaAttributeClass(atReferences, RegisterPermaClass<TPermaReferences>());
}

}  // namespace corvix
