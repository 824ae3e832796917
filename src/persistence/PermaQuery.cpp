/*
 * Keeps a query's command text and drives opening and closing through the active flag, announcing
 * each command change through CommandChanged before InternalOpen runs. Builds a reference Id for
 * each result object from its index. The reference list wraps an owned TObjectList, and its
 * capacity and count are forwarded to that list.
 */
#include "PermaQuery.h"

namespace corvix {

namespace {

[[noreturn]] void NotBuilt()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

}  // namespace

// TPermaQuery

TPermaQuery::TPermaQuery(TPermaConnector* connector) : connector_(connector) {}
TPermaQuery::~TPermaQuery() = default;
// Assigning the text already held returns early, so CommandChanged fires only on a real change.
void TPermaQuery::SetCommand(const QString& value)
{
    if (value == command_)
        return;
    command_ = value;
    CommandChanged();
}
// A non-empty command is announced again on every open, so whatever CommandChanged prepares is
// redone before InternalOpen. With an empty command, InternalOpen runs alone.
void TPermaQuery::Open()
{
    if (!command_.isEmpty())
        CommandChanged();
    InternalOpen();
}
// Setting the state the query already has does nothing; otherwise true opens and false closes.
void TPermaQuery::SetActive(bool value)
{
    if (value == GetActive())
        return;
    if (value)
        Open();
    else
        Close();
}
int TPermaQuery::GetObjectCount() { NotBuilt(); }
TObject* TPermaQuery::GetObjects(int) { NotBuilt(); }
void TPermaQuery::ApplyChanges() { NotBuilt(); }
bool TPermaQuery::HasChangedObject() { NotBuilt(); }
bool TPermaQuery::HasObject(TObject*) { NotBuilt(); }
void TPermaQuery::GetObjectList(QList<TPermaObject*>&) { NotBuilt(); }
// The Id is the index inside a fixed text, e.g. index 3 gives "Query.Object[3]".
QString TPermaQuery::InternalGetObjectReferenceId(int index)
{
    return QStringLiteral("Query.Object[%1]").arg(index);
}
TPermaObjectClass TPermaQuery::GetObjectClass() const { NotBuilt(); }
QString TPermaQuery::GetObjectClassName() const { NotBuilt(); }
void TPermaQuery::InternalFetchParams(TParams*) { NotBuilt(); }

// TPermaObjectReferenceList

TPermaObjectReferenceList::TPermaObjectReferenceList(bool refOwnsInstance, TPermaConnector* connector,
                                                     TPermaComplex* refOwner)
    : connector_(connector), list_(std::make_unique<TObjectList>()), refOwner_(refOwner),
      refOwnsInstance_(refOwnsInstance)
{
}
TPermaObjectReferenceList::~TPermaObjectReferenceList() = default;
TPermaObjectReference* TPermaObjectReferenceList::Add() { NotBuilt(); }
int TPermaObjectReferenceList::Add(TPermaObject*) { NotBuilt(); }
void TPermaObjectReferenceList::Insert(int, TPermaObject*) { NotBuilt(); }
void TPermaObjectReferenceList::SetItems(int, TPermaObject*) { NotBuilt(); }
void TPermaObjectReferenceList::Delete(int) { NotBuilt(); }
int TPermaObjectReferenceList::Remove(TPermaObject*) { NotBuilt(); }
void TPermaObjectReferenceList::Clear() { NotBuilt(); }
void TPermaObjectReferenceList::Exchange(int, int) { NotBuilt(); }
void TPermaObjectReferenceList::Move(int, int) { NotBuilt(); }
TPermaObject* TPermaObjectReferenceList::GetItems(int) { NotBuilt(); }
TPermaObjectReference* TPermaObjectReferenceList::GetRefItems(int) const { NotBuilt(); }
int TPermaObjectReferenceList::IndexOf(TPermaObject*, bool) const { NotBuilt(); }
int TPermaObjectReferenceList::IndexOfReference(TPermaObjectReference*) const { NotBuilt(); }
// Capacity and Count read the TObjectList made in the constructor, so list_ is set for the whole
// life of the list.
int TPermaObjectReferenceList::Capacity() const { return list_->Capacity(); }
void TPermaObjectReferenceList::SetCapacity(int value) { list_->SetCapacity(value); }
int TPermaObjectReferenceList::Count() const { return list_->Count(); }
std::unique_ptr<TPermaObjectReference> TPermaObjectReferenceList::NewReference(TPermaObject*) const { NotBuilt(); }

}  // namespace corvix
