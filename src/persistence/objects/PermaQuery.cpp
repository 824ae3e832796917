/*
 * Implements the query base, whose public calls check, cap or loop over results while the data
 * work goes to virtual Internal hooks that a concrete query overrides. It also implements the
 * owning list of object references. The command text is stored as given and parsed afresh into a
 * TPermaQueryCommand whenever the result class or the parameters are asked for. Loops over the
 * result count through GetObjectCount, so a nonzero MaxCount also limits ApplyChanges,
 * HasChangedObject, HasObject and GetObjectList. Each list entry is made by NewReference, which
 * either holds the object itself or names it by class name and id, depending on refOwnsInstance.
 */
#include "PermaQuery.h"

#include "PermaMessages.h"
#include "PermaOQL.h"
#include "PermaObject.h"
#include "Reflection.h"
#include "db/Params.h"

namespace corvix {

// TPermaQuery

TPermaQuery::TPermaQuery(TPermaConnector* connector) : connector_(connector) {}
TPermaQuery::~TPermaQuery()
{
    Destroying();
}

void TPermaQuery::SetCommand(const QString& value)
{
    // Setting the same text again returns early, so CommandChanged runs only on a real change.
    if (value == command_)
        return;
    command_ = value;
    CommandChanged();
}

void TPermaQuery::Open()
{
    // Open signals CommandChanged again before InternalOpen, so a subclass can rebuild from the
    // current text even if it was set long before. An empty command skips the signal.
    if (!command_.isEmpty())
        CommandChanged();
    InternalOpen();
}

void TPermaQuery::SetActive(bool value)
{
    // The base GetActive always answers false, so on the base SetActive(false) does nothing and
    // SetActive(true) always opens.
    if (value == GetActive())
        return;
    if (value)
        Open();
    else
        Close();
}

int TPermaQuery::GetObjectCount()
{
    const int count = InternalGetObjectCount();
    // A MaxCount of 0 means no limit; otherwise the smaller count wins. With MaxCount 10, 25
    // results count as 10 and 5 results as 5.
    return maxCount_ != 0 && maxCount_ < count ? maxCount_ : count;
}

TObject* TPermaQuery::GetObjects(int index)
{
    TObject* object = InternalGetObjects(index);
    // A missing object is an error, not a null return. The message names the result class and the
    // InternalGetObjectReferenceId text of the index.
    if (!object)
        throw EPermaAccessError(PermaMessage(permamsg::SRetrieveError, ObjectClassName(),
                                             InternalGetObjectReferenceId(index),
                                             PermaMessage(permamsg::SObjectNotAvailable)));
    return object;
}

template <class Visit>
bool TPermaQuery::AnyLoadedObject(Visit visit)
{
    const int count = GetObjectCount();
    // GetObjects raises for an index whose object is null, which ends the whole loop with that
    // exception.
    for (int i = 0; i < count; ++i)
        if (IsObjectLoaded(i) && visit(GetObjects(i)))
            return true;
    return false;
}

void TPermaQuery::ApplyChanges()
{
    // The visitor always answers false, so every loaded object is visited. Objects that are not a
    // TPermaObject are passed over.
    AnyLoadedObject([](TObject* object) {
        if (auto* permaObject = dynamic_cast<TPermaObject*>(object))
            permaObject->Store(caFail);
        return false;
    });
}

bool TPermaQuery::HasChangedObject()
{
    return AnyLoadedObject([](TObject* object) {
        auto* permaObject = dynamic_cast<TPermaObject*>(object);
        return permaObject && permaObject->IsChanged();
    });
}

bool TPermaQuery::HasObject(TObject* object)
{
    // Compares pointers, so only the same instance matches, and only among loaded objects.
    return AnyLoadedObject([object](TObject* loaded) { return loaded == object; });
}

void TPermaQuery::GetObjectList(QList<TPermaObject*>& list)
{
    // Unlike the loaded-object loop, every index up to the capped count is fetched. The objects
    // are appended to whatever the list already holds.
    const int count = GetObjectCount();
    for (int i = 0; i < count; ++i) {
        list.append(CheckedCast<TPermaObject>(GetObjects(i)));
    }
}

QString TPermaQuery::InternalGetObjectReferenceId(int index)
{
    // For index 3 this gives "Query.Object[3]". A concrete query may override it with its own
    // identification.
    return QStringLiteral("Query.Object[%1]").arg(index);
}

TPermaObjectClass TPermaQuery::GetObjectClass() const
{
    // Goes through ObjectClassName, so the command text is parsed for this too.
    return FindClass(ObjectClassName());
}

QString TPermaQuery::GetObjectClassName() const
{
    // Parses the command text on every call. ResultClassName may give a path's element class
    // rather than the FROM class.
    TPermaQueryCommand command;
    command.SetText(command_);
    return command.ResultClassName();
}

namespace {

// Every parameter node below the node, depth-first.
void CollectParams(TPermaOQLObject* node, TParams* params)
{
    // Walks every descendant, not only direct children, so parameters nested in functions,
    // subqueries or parenthesized clauses are found too.
    for (int i = 0; i < node->ObjectCount(); ++i) {
        TPermaOQLObject* child = node->Objects(i);
        if (auto* param = dynamic_cast<TPermaOQLParam*>(child)) {
            // A name used more than once yields a single parameter, and one already in params is
            // left as it is.
            if (!params->FindParam(param->ParamName()))
                params->CreateParam(ftUnknown, param->ParamName(), ptInput);
        }
        CollectParams(child, params);
    }
}

}  // namespace

void TPermaQuery::InternalFetchParams(TParams* params)
{
    // A null params collects nothing.
    if (!params)
        return;
    TPermaQueryCommand command;
    command.SetText(command_);
    // The parameters come from the stored command text.
    CollectParams(&command, params);
}

// TPermaObjectReferenceList

TPermaObjectReferenceList::TPermaObjectReferenceList(bool refOwnsInstance, TPermaConnector* connector,
                                                     TPermaComplex* refOwner)
    : connector_(connector),
      list_(std::make_unique<TObjectList>()),
      refOwner_(refOwner),
      refOwnsInstance_(refOwnsInstance)
{}
TPermaObjectReferenceList::~TPermaObjectReferenceList() = default;

std::unique_ptr<TPermaObjectReference> TPermaObjectReferenceList::NewReference(TPermaObject* item) const
{
    // The reference is made empty first; a null item returns it as is.
    auto reference = std::make_unique<TPermaObjectReference>(nullptr, refOwnsInstance_, refOwner_);
    if (!item)
        return reference;
    // An owning list keeps the instance itself. Otherwise only the class name and id are recorded,
    // and GetItems dereferences them later.
    if (refOwnsInstance_)
        reference->SetInstance(item);
    else
        reference->ReferenceObject(item->ClassName(), item->Id());
    return reference;
}

TPermaObjectReference* TPermaObjectReferenceList::Add()
{
    std::unique_ptr<TPermaObjectReference> reference = NewReference(nullptr);
    // The unique_ptr keeps ownership until the list has taken the pointer, so a throw from Add
    // frees the new reference.
    list_->Add(reference.get());
    return reference.release();
}

int TPermaObjectReferenceList::Add(TPermaObject* item)
{
    std::unique_ptr<TPermaObjectReference> reference = NewReference(item);
    const int index = list_->Add(reference.get());
    reference.release();
    return index;
}

void TPermaObjectReferenceList::Insert(int index, TPermaObject* item)
{
    std::unique_ptr<TPermaObjectReference> reference = NewReference(item);
    list_->Insert(index, reference.get());
    reference.release();
}

void TPermaObjectReferenceList::SetItems(int index, TPermaObject* value)
{
    GetRefItems(index);
    std::unique_ptr<TPermaObjectReference> reference = NewReference(value);
    list_->SetItems(index, reference.release());
}

void TPermaObjectReferenceList::Delete(int index)
{
    list_->Delete(index);
}

void TPermaObjectReferenceList::DeleteWhere(const std::function<bool(int index)>& reject)
{
    // reject sees the original indexes, because emptied slots stay in place until Pack closes the
    // gaps in one pass.
    for (int i = 0; i < list_->Count(); ++i)
        if (reject(i))
            list_->SetItems(i, nullptr);
    list_->Pack();
}

int TPermaObjectReferenceList::Remove(TPermaObject* item)
{
    // Only the first reference equal to item is deleted, whether or not it holds an instance. The
    // result is -1 when there is none.
    const int index = IndexOf(item, false);
    if (index >= 0)
        Delete(index);
    return index;
}

void TPermaObjectReferenceList::Clear()
{
    list_->Clear();
}

void TPermaObjectReferenceList::Exchange(int index1, int index2)
{
    list_->Exchange(index1, index2);
}

void TPermaObjectReferenceList::Move(int curIndex, int newIndex)
{
    list_->Move(curIndex, newIndex);
}

TPermaObject* TPermaObjectReferenceList::GetItems(int index)
{
    // Dereferences with this list's connector and ownership flag.
    return GetRefItems(index)->Dereference(connector_, refOwnsInstance_, false);
}

TPermaObjectReference* TPermaObjectReferenceList::GetRefItems(int index) const
{
    // The static_cast relies on every entry added by this class coming from NewReference.
    return static_cast<TPermaObjectReference*>(list_->Items(index));
}

int TPermaObjectReferenceList::IndexOf(TPermaObject* item, bool needInstance) const
{
    for (int i = 0; i < list_->Count(); ++i) {
        TPermaObjectReference* reference = GetRefItems(i);
        // With needInstance set, a reference that equals item but holds no instance is passed
        // over.
        if (reference->Equals(item) && (!needInstance || reference->HasInstance()))
            return i;
    }
    return -1;
}

int TPermaObjectReferenceList::IndexOfReference(TPermaObjectReference* objectReference) const
{
    return list_->IndexOf(objectReference);
}

int TPermaObjectReferenceList::Capacity() const
{
    return list_->Capacity();
}
void TPermaObjectReferenceList::SetCapacity(int value)
{
    list_->SetCapacity(value);
}
int TPermaObjectReferenceList::Count() const
{
    return list_->Count();
}

}  // namespace corvix
