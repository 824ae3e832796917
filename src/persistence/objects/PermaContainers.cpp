/*
 * Implements ordered object containers for attributes: a common base plus two storage kinds, owned
 * parts and references. Public operations follow one order: check the index, validate the object,
 * send the owner the before-notification, call the kind's Internal* hook, mark the container
 * changed, then send the after-notification. Parts keep embedded objects in a plain list, or
 * owning references when storage is not embedded, and link each item to the container's owner.
 * References keep every item in a lazily created reference list, with an optional connector of
 * their own. Streaming writes and reads items as binary or XML, chosen by the connector's blob
 * format.
 */
#include "PermaContainers.h"

#include "AsciiText.h"
#include "PermaConnector.h"
#include "PermaMessages.h"
#include "PermaObjectClasses.h"
#include "PermaQuery.h"
#include "PermaRegistry.h"
#include "PermaXml.h"

#include <QScopeGuard>

namespace corvix {

namespace {

TPermaObject* ItemAt(const TList* list, int index)
{
    // Reads a raw list slot as an object; the lists passed here are filled only through the parts'
    // Internal* methods.
    return static_cast<TPermaObject*>(list->Items(index));
}

// The reference list's references, one added for the class name and Id; -1 when that fails.
int AddReferenceTo(TPermaObjectReferenceList* list, const QString& objectClassName, const QString& objectId)
{
    try {
        list->Add()->ReferenceObject(objectClassName, objectId);
        // The new reference is appended last, so its index is Count() - 1; with three references
        // before, the result is 3.
        return list->Count() - 1;
    } catch (const Exception&) {
        // Turning the failure into -1 lets AddReference return without marking a change or
        // notifying after.
        return -1;
    }
}

// The partition-exchange sort over lower..upper, exchanging through the container.
void QuickSort(TPermaContainer* container, const TPermaSortCompare& compare, int lower, int upper)
{
    // The owner is fetched once and passed to every comparison as the holder argument.
    TPermaObject* holder = container->Owner();
    int i;
    // Recurses into the left part and loops over the right part instead of a second recursive
    // call.
    do {
        i = lower;
        int j = upper;
        // The pivot is tracked as a position, not a value, so it must follow its item when an
        // exchange moves it.
        int pivot = (lower + upper) / 2;
        do {
            while (compare(holder, container->Items(i), container->Items(pivot)) < 0)
                ++i;
            while (compare(holder, container->Items(j), container->Items(pivot)) > 0)
                --j;
            if (i <= j) {
                container->Exchange(i, j);
                // When the pivot item is swapped away, pivot takes the other index: with i = 2, j
                // = 5 and pivot = 2, pivot becomes 5.
                if (pivot == i)
                    pivot = j;
                else if (pivot == j)
                    pivot = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (lower < j)
            QuickSort(container, compare, lower, j);
        lower = i;
    } while (i < upper);
}

}  // namespace

// TPermaContainer

void TPermaContainer::CheckIndex(int index) const
{
    // The valid range is 0..Count()-1; with three items, index 3 throws, and any index throws on
    // an empty container.
    if (index < 0 || index >= Count())
        throw EPermaRangeError(PermaMessage(permamsg::SIndexOutOfBounds, index));
}

int TPermaContainer::Add(TPermaObject* object)
{
    // Validation runs before any notification, so a rejected object leaves the owner unnotified
    // and the container unmarked.
    ValidateObject(object);
    TPermaObject* owner = Owner();
    if (owner)
        owner->DoBeforeContentChange(this, ctAdd, -1, object);
    const int index = InternalAdd(object);
    Changed();
    if (owner)
        owner->DoAfterContentChange(this, ctAdd, index, object);
    return index;
}

int TPermaContainer::AddReference(const QString& objectClassName, const QString& objectId)
{
    // Embedded storage holds objects inline, so it has no place for a reference by class name and
    // Id.
    if (isExmbedded())
        throw EPermaError(PermaMessage(permamsg::SOperationNotSupported, QStringLiteral("AddReference"), ClassName(),
                                       Name(), QStringLiteral("StorageKind = skEmbedded")));
    if (!ClassInheritsFrom(GetPermaObjectClass(objectClassName), RequiredClass()))
        InvalidClassError(objectClassName);
    TPermaObject* owner = Owner();
    if (owner)
        owner->DoBeforeContentChange(this, ctAddRef, -1, nullptr);
    const int index = InternalAddReference(objectClassName, objectId);
    // A refused reference changes nothing: no change mark, no notification of a change.
    if (index < 0)
        return index;
    Changed();
    if (owner)
        owner->DoAfterContentChange(this, ctAddRef, index, nullptr);
    return index;
}

void TPermaContainer::Insert(int index, TPermaObject* object)
{
    // Index 0 skips the check so an empty container accepts its first item; any other index must
    // already exist, so inserting at Count() throws unless Count() is 0.
    if (index != 0)
        CheckIndex(index);
    ValidateObject(object);
    TPermaObject* owner = Owner();
    if (owner)
        owner->DoBeforeContentChange(this, ctAdd, index, object);
    InternalInsert(index, object);
    Changed();
    if (owner)
        owner->DoAfterContentChange(this, ctAdd, index, object);
}

TPermaObject* TPermaContainer::GetItems(int index)
{
    CheckIndex(index);
    return InternalGetItems(index);
}

void TPermaContainer::SetItems(int index, TPermaObject* object)
{
    CheckIndex(index);
    ValidateObject(object);
    // The previous item is held until SetItems returns, past the point where InternalSetItems
    // gives up the container's hold on it.
    const auto old = TPermaHolder<TPermaObject>::Share(GetLoadedItem(index));
    TPermaObject* owner = Owner();
    if (owner)
        owner->DoBeforeContentChange(this, ctReplace, index, object);
    InternalSetItems(index, object);
    Changed();
    if (owner)
        owner->DoAfterContentChange(this, ctReplace, index, object);
}

void TPermaContainer::Delete(int index)
{
    CheckIndex(index);
    // Holding the removed item keeps object.Get() usable for the after-notification once
    // InternalDelete has let it go.
    const auto object = TPermaHolder<TPermaObject>::Share(GetLoadedItem(index));
    TPermaObject* owner = Owner();
    // The owner lives through the removal, also when the item held its last counts.
    const auto keep = TPermaHolder<TPermaObject>::Share(owner && owner->RefCount() > 0 ? owner : nullptr);
    if (owner)
        owner->DoBeforeContentChange(this, ctRemove, index, object.Get());
    InternalDelete(index);
    Changed();
    if (owner)
        owner->DoAfterContentChange(this, ctRemove, index, object.Get());
}

int TPermaContainer::Remove(TPermaObject* object)
{
    // Returns the former index of the object, or -1 with no deletion and no notification when it
    // is absent.
    const int index = IndexOf(object);
    if (index >= 0)
        Delete(index);
    return index;
}

void TPermaContainer::Clear()
{
    TPermaObject* owner = Owner();
    // An owner being torn down has no count left to hold.
    const auto keep = TPermaHolder<TPermaObject>::Share(owner && owner->RefCount() > 0 ? owner : nullptr);
    if (owner)
        owner->DoBeforeContentChange(this, ctClear, -1, nullptr);
    // Clear notifies once for the whole list, with index -1 and no object.
    InternalClear();
    Changed();
    if (owner)
        owner->DoAfterContentChange(this, ctClear, -1, nullptr);
}

void TPermaContainer::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    // Exchange and Move only mark a change and send no owner notifications; Sort relies on
    // Exchange and so notifies nothing either.
    InternalExchange(index1, index2);
    Changed();
}

void TPermaContainer::Move(int curIndex, int newIndex)
{
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    InternalMove(curIndex, newIndex);
    Changed();
}

int TPermaContainer::IndexOf(TPermaObject* object)
{
    return InternalIndexOf(object);
}

int TPermaContainer::IndexOfInstance(TPermaObject* instance)
{
    return InternalIndexOfInstance(instance);
}

bool TPermaContainer::HasItem(int index)
{
    // Looks only at what is already in memory: an unloaded reference counts as no item and is not
    // loaded.
    return GetLoadedItem(index) != nullptr;
}

int TPermaContainer::ChangeCount()
{
    int changed = 0;
    // Goes through Items, so referenced objects are loaded to ask whether they changed; missing
    // ones are skipped.
    for (int i = 0; i < Count(); ++i)
        if (TPermaObject* object = Items(i); object && object->IsChanged())
            ++changed;
    return changed;
}

bool TPermaContainer::isExmbedded() const
{
    // Without metadata, isExmbedded, isExternal and isVirtual all answer false.
    return Metadata() && Metadata()->StorageKind() == skEmbedded;
}

bool TPermaContainer::isExternal() const
{
    return Metadata() && Metadata()->StorageKind() == skExternal;
}

bool TPermaContainer::isVirtual() const
{
    return Metadata() && Metadata()->StorageKind() == skVirtual;
}

void TPermaContainer::Sort(const TPermaSortCompare& compare)
{
    // Zero or one item is already ordered; five items sort over indexes 0..4.
    if (Count() < 2)
        return;
    QuickSort(this, compare, 0, Count() - 1);
}

void TPermaContainer::AddMade(TPermaObject* object)
{
    // The holder keeps the made object's only count while Add runs, so the count is dropped if Add
    // throws.
    TPermaHolder<TPermaObject> made(object);
    Add(object);
    // Parts keep the count they were handed, so the holder lets go; references took a count of
    // their own, so the holder's count is dropped at scope end.
    if (TakesOverCount())
        made.Release();
}

void TPermaContainer::AssignItems(TPermaContainer* source, bool share)
{
    Clear();
    for (int i = 0; i < source->Count(); ++i) {
        TPermaObject* object = source->Items(i);
        // Missing items of the source are skipped, so this container can end up shorter than the
        // source.
        if (!object)
            continue;
        if (share)
            Add(object);
        else
            AddMade(object->Clone(Connector()));
    }
}

void TPermaContainer::LoadObjectsFromStream(TStream* stream)
{
    if (!stream)
        return;
    Clear();
    void* connector = static_cast<TComponent*>(Connector());
    const auto addObjectFrom = [&](TStream* source) {
        AddMade(static_cast<TPermaObject*>(ReadObjectFromStream(source, nullptr, connector)));
    };
    // Binary blobs hold objects back to back, read until the stream position reaches its size.
    if (Connector()->BlobStreamFormat() == sfBinary) {
        while (stream->Position() < stream->Size())
            addObjectFrom(stream);
    } else {
        // The blob holds UTF-8 text; blanks after the last element are no further object.
        const QString xml = ReadUtf8Rest(stream);
        TPermaXMLProcessor rest(xml);
        while (rest.Token() != xtNone) {
            TMemoryStream binary;
            // Each pass converts one element, starting at the tokenizer's position, into a fresh
            // binary stream and moves the tokenizer past that element.
            rest.SetPosition(ConvertXmlToBinary(xml, &binary, rest.Position()));
            // The conversion leaves the stream at its end; rewinding lets the object be read from
            // its start.
            binary.SetPosition(0);
            addObjectFrom(&binary);
        }
    }
    // AddMade marks each item already; this mark also covers a blob with no objects.
    Changed();
}

void TPermaContainer::SaveObjectsToStream(TStream* stream)
{
    if (!stream)
        return;
    // The format is read once for the whole save; missing items are skipped and do not appear in
    // the blob.
    const TPermaStreamFormat format = Connector()->BlobStreamFormat();
    for (int i = 0; i < Count(); ++i)
        if (TPermaObject* object = Items(i))
            WriteObjectInFormat(stream, format, object);
}

void TPermaContainer::ValidateObject(TPermaObject* object)
{
    // The base check sees the object before the null check, so it is also reached with nullptr.
    TPermaComplex::ValidateObject(object);
    if (!object)
        throw EPermaError(PermaMessage(permamsg::SObjectNotAssigned, ClassName(), Name()));
}

bool TPermaContainer::AttachObject(TPermaObject* object)
{
    // Attaching and detaching report success as an index other than -1.
    return Add(object) != -1;
}

bool TPermaContainer::DetachObject(TPermaObject* object)
{
    return Remove(object) != -1;
}

// TPermaParts

TPermaParts::TPermaParts() = default;

// Embedded objects are released from the last index down; referenced objects only lose their owner
// link, and only those already loaded.
TPermaParts::~TPermaParts()
{
    // The parts still alive elsewhere keep no link to an owner that goes.
    if (objects_)
        for (int i = objects_->Count() - 1; i >= 0; --i)
            ReleaseItem(i);
    if (references_)
        for (int i = 0; i < references_->Count(); ++i)
            if (TPermaObject* object = references_->RefItems(i)->Instance())
                object->ClearOwnerLink();
}

bool TPermaParts::IsEmbeddedList() const
{
    // Unlike isExmbedded, this requires metadata instead of answering false without it.
    CheckHasMetadata();
    return Metadata()->StorageKind() == skEmbedded;
}

TList* TPermaParts::Objects() const
{
    // Created on first use; mutable lets const accessors create it.
    if (!objects_)
        objects_ = std::make_unique<TList>();
    return objects_.get();
}

TPermaObjectReferenceList* TPermaParts::References() const
{
    if (!references_)
        references_ = std::make_unique<TPermaObjectReferenceList>(true, Connector(), nullptr);
    return references_.get();
}

void TPermaParts::Adopt(TPermaObject* object)
{
    object->SetOwnerLink(Owner(), this);
}

// Takes the embedded object at index out of the list and gives back its count.
void TPermaParts::ReleaseItem(int index)
{
    // The slot is removed before the object is freed, so the list never holds a freed pointer.
    TPermaObject* object = ItemAt(objects_.get(), index);
    objects_->Delete(index);
    object->ClearOwnerLink();
    object->Free();
}

int TPermaParts::Count() const
{
    // Count never creates a list: a list not yet created counts as 0.
    if (IsEmbeddedList())
        return objects_ ? objects_->Count() : 0;
    return references_ ? references_->Count() : 0;
}

TPermaObject* TPermaParts::GetLoadedItem(int index)
{
    // Embedded items are always in memory; a reference gives only its loaded instance, which can
    // be nil.
    return IsEmbeddedList() ? ItemAt(Objects(), index) : References()->RefItems(index)->Instance();
}

int TPermaParts::InternalAdd(TPermaObject* object)
{
    int index;
    if (IsEmbeddedList()) {
        // The embedded list keeps the caller's count as the item's one count.
        index = Objects()->Add(object);
    } else {
        index = References()->Add(object);
        // The reference holds the one count that came in.
        object->Free();
    }
    Adopt(object);
    return index;
}

int TPermaParts::InternalAddReference(const QString& objectClassName, const QString& objectId)
{
    // Only external storage accepts references added by name; every other kind answers -1.
    return isExternal() ? AddReferenceTo(References(), objectClassName, objectId) : -1;
}

void TPermaParts::InternalInsert(int index, TPermaObject* object)
{
    if (IsEmbeddedList()) {
        Objects()->Insert(index, object);
    } else {
        References()->Insert(index, object);
        object->Free();
    }
    Adopt(object);
}

TPermaObject* TPermaParts::InternalGetItems(int index)
{
    if (IsEmbeddedList())
        return ItemAt(Objects(), index);
    TPermaObjectReference* reference = References()->RefItems(index);
    TPermaObject* object =
        reference->HasInstance() ? reference->Instance() : reference->Dereference(Connector(), true, false);
    // Only an object without an owner is adopted, so one already owned elsewhere keeps its owner
    // link.
    if (object && !object->Owner())
        Adopt(object);
    return object;
}

void TPermaParts::InternalSetItems(int index, TPermaObject* object)
{
    // The outgoing item loses its owner link unless it is the very object being stored again.
    if (TPermaObject* old = GetLoadedItem(index); old && old != object)
        old->ClearOwnerLink();
    if (IsEmbeddedList()) {
        // The embedded slot's old object keeps its count until the slot holds the new object, then
        // gives it back.
        TPermaObject* old = ItemAt(Objects(), index);
        Objects()->SetItems(index, object);
        old->Free();
    } else {
        // The count the caller hands in goes to the reference, as with Add.
        References()->RefItems(index)->SetInstance(object);
        object->Free();
    }
    Adopt(object);
}

void TPermaParts::InternalDelete(int index)
{
    if (IsEmbeddedList()) {
        ReleaseItem(index);
        return;
    }
    // Only a loaded instance has a link to clear; the reference is deleted either way.
    if (TPermaObject* object = GetLoadedItem(index))
        object->ClearOwnerLink();
    References()->Delete(index);
}

void TPermaParts::InternalClear()
{
    if (IsEmbeddedList()) {
        // Releasing from the end keeps the lower indexes valid while each release deletes its
        // slot.
        for (int i = Count() - 1; i >= 0; --i)
            ReleaseItem(i);
        return;
    }
    for (int i = 0; i < Count(); ++i)
        if (TPermaObject* object = GetLoadedItem(i))
            object->ClearOwnerLink();
    References()->Clear();
}

void TPermaParts::InternalExchange(int index1, int index2)
{
    if (IsEmbeddedList())
        Objects()->Exchange(index1, index2);
    else
        References()->Exchange(index1, index2);
}

void TPermaParts::InternalMove(int curIndex, int newIndex)
{
    if (IsEmbeddedList())
        Objects()->Move(curIndex, newIndex);
    else
        References()->Move(curIndex, newIndex);
}

int TPermaParts::InternalIndexOf(TPermaObject* object)
{
    return IsEmbeddedList() ? Objects()->IndexOf(object) : References()->IndexOf(object, false);
}

int TPermaParts::InternalIndexOfInstance(TPermaObject* instance)
{
    return IsEmbeddedList() ? Objects()->IndexOf(instance) : References()->IndexOfInstance(instance);
}

void TPermaParts::DestroyObject(int index)
{
    // Embedded parts have no separate instance to destroy, so the call does nothing.
    if (IsEmbeddedList())
        return;
    TPermaObjectReference* reference = References()->RefItems(index);
    // The link is cleared before the instance is destroyed, while the instance still exists.
    if (TPermaObject* object = reference->Instance())
        object->ClearOwnerLink();
    reference->DestroyInstance();
}

bool TPermaParts::DestroyObject(TPermaObject* object)
{
    // Answers false for embedded storage and when the object is not found.
    if (IsEmbeddedList())
        return false;
    const int index = IndexOf(object);
    if (index >= 0)
        DestroyObject(index);
    return index >= 0;
}

bool TPermaParts::GetIsChanged() const
{
    if (TPermaContainer::GetIsChanged())
        return true;
    // Items is not const; the const cast lets the item scan load referenced objects.
    auto* self = const_cast<TPermaParts*>(this);
    for (int i = 0; i < Count(); ++i)
        if (TPermaObject* object = self->Items(i); object && object->IsChanged())
            return true;
    return false;
}

void TPermaParts::Unchanged()
{
    TPermaContainer::Unchanged();
    // Clears the container's own mark and each present item's, loading referenced items on the
    // way.
    for (int i = 0; i < Count(); ++i)
        if (TPermaObject* object = Items(i))
            object->Unchanged();
}

void TPermaParts::Assign(const TPersistent* source)
{
    auto* parts = dynamic_cast<const TPermaParts*>(source);
    if (!parts) {
        TPermaStreamable::Assign(source);
        return;
    }
    // Parts are always cloned from another parts container, never shared with it.
    AssignItems(const_cast<TPermaParts*>(parts), false);
}

void TPermaParts::ValidateObject(TPermaObject* object)
{
    TPermaContainer::ValidateObject(object);
    // Embedded storage refuses persistent objects, and no container may hold its own owner as a
    // part.
    if (isExmbedded() && object->IsPersistent())
        throw EPermaValidationError(PermaMessage(permamsg::SObjectNotAllowed, object->ClassName(), object->Id()));
    if (object == Owner())
        throw EPermaError(PermaMessage(permamsg::SOwnerRecursion, object->ClassName(), object->Id()));
}

void TPermaParts::WriteValue(TPermaWriter* writer)
{
    // Writes a collection marker, each present item, then the list end.
    writer->WriteValue(vaCollection);
    for (int i = 0; i < Count(); ++i)
        if (TPermaObject* object = Items(i))
            writer->WriteObject(object);
    writer->WriteListEnd();
}

void TPermaParts::ReadValue(TPermaReader* reader)
{
    Clear();
    // The collection marker is checked before anything is read; each read object passes through
    // ReadPart before it is added.
    reader->CheckValue(vaCollection);
    void* connector = static_cast<TComponent*>(Connector());
    while (!reader->EndOfList())
        AddMade(ReadPart(static_cast<TPermaObject*>(reader->ReadObject(nullptr, connector))));
    reader->ReadListEnd();
}

void TPermaParts::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    Clear();
    void* connector = static_cast<TComponent*>(Connector());
    // Reads up to the end tag but leaves that tag unread.
    while (!reader->AtEndTag())
        AddMade(ReadPart(static_cast<TPermaObject*>(reader->ReadObject(nullptr, connector))));
}

// TPermaReferences

TPermaReferences::TPermaReferences() = default;
TPermaReferences::~TPermaReferences() = default;

TPermaObjectReferenceList* TPermaReferences::List() const
{
    if (!list_)
        list_ = std::make_unique<TPermaObjectReferenceList>(true, Connector(), const_cast<TPermaReferences*>(this));
    return list_.get();
}

TPermaConnector* TPermaReferences::GetConnector() const
{
    // A connector set on this container overrides the inherited one.
    return connector_ ? connector_ : TPermaContainer::GetConnector();
}

void TPermaReferences::SetConnector(TPermaConnector* value)
{
    connector_ = value;
    // The references load from the connector in use.
    if (list_ && value)
        list_->SetConnector(value);
}

int TPermaReferences::Count() const
{
    return list_ ? list_->Count() : 0;
}

TPermaObjectReference* TPermaReferences::RefItems(int index) const
{
    return List()->RefItems(index);
}

TPermaObject* TPermaReferences::GetLoadedItem(int index)
{
    return RefItems(index)->Instance();
}

int TPermaReferences::InternalAdd(TPermaObject* object)
{
    // The reference list takes a count of its own; the caller keeps its count.
    return List()->Add(object);
}

int TPermaReferences::InternalAddReference(const QString& objectClassName, const QString& objectId)
{
    // References added by name are accepted in external and virtual storage only.
    return isExternal() || isVirtual() ? AddReferenceTo(List(), objectClassName, objectId) : -1;
}

void TPermaReferences::InternalInsert(int index, TPermaObject* object)
{
    List()->Insert(index, object);
}

TPermaObject* TPermaReferences::InternalGetItems(int index)
{
    return List()->Items(index);
}

void TPermaReferences::InternalSetItems(int index, TPermaObject* object)
{
    List()->SetItems(index, object);
}

void TPermaReferences::InternalDelete(int index)
{
    List()->Delete(index);
}

void TPermaReferences::InternalClear()
{
    // Clearing never creates a list that does not exist yet.
    if (list_)
        list_->Clear();
}

void TPermaReferences::InternalExchange(int index1, int index2)
{
    List()->Exchange(index1, index2);
}

void TPermaReferences::InternalMove(int curIndex, int newIndex)
{
    List()->Move(curIndex, newIndex);
}

int TPermaReferences::InternalIndexOf(TPermaObject* object)
{
    return list_ ? list_->IndexOf(object, false) : -1;
}

int TPermaReferences::InternalIndexOfInstance(TPermaObject* instance)
{
    // References have no separate instance lookup here: this answers as IndexOf does.
    return InternalIndexOf(instance);
}

void TPermaReferences::DestroyObject(int index)
{
    RefItems(index)->DestroyInstance();
}

bool TPermaReferences::DestroyObject(TPermaObject* object)
{
    // Unlike DestroyObject of parts, this finds the object by its loaded instance; without a list
    // it answers false.
    const int index = list_ ? list_->IndexOfInstance(object) : -1;
    if (index >= 0)
        DestroyObject(index);
    return index >= 0;
}

void TPermaReferences::ValidateObject(TPermaObject* object)
{
    TPermaContainer::ValidateObject(object);
    // Every referenced object must pass its Id check.
    object->CheckId();
}

void TPermaReferences::Assign(const TPersistent* source)
{
    auto* references = dynamic_cast<const TPermaReferences*>(source);
    if (!references) {
        TPermaStreamable::Assign(source);
        return;
    }
    auto* from = const_cast<TPermaReferences*>(references);
    // Objects are shared only when both containers use the same connector; otherwise they are
    // cloned onto this one.
    AssignItems(from, from->Connector() == Connector());
}

void TPermaReferences::SaveReferencesToStream(TStream* stream)
{
    if (!stream)
        return;
    if (Connector()->BlobStreamFormat() == sfBinary) {
        // Binary form writes each reference as a stream object with no wrapper, so an empty
        // container writes nothing.
        for (int i = 0; i < Count(); ++i)
            WriteObjectToStream(stream, RefItems(i));
        return;
    }
    if (Count() == 0)
        return;
    const QString lineBreak = QStringLiteral("\r\n");
    TPermaXMLProducer producer(stream);
    // Layout: a root tag with the class name and a line break, then one element per reference
    // named by the object's class with its escaped Id as text, then the root end and a line break.
    producer.WriteStartTag(ClassName());
    producer.WriteData(lineBreak);
    for (int i = 0; i < Count(); ++i) {
        producer.WriteStartTag(RefItems(i)->ObjectClassName());
        producer.WriteEscapedData(RefItems(i)->ObjectId());
        producer.WriteEndTag();
    }
    producer.WriteEndTag();
    producer.WriteData(lineBreak);
    producer.Flush();
}

void TPermaReferences::LoadReferencesFromStream(TStream* stream)
{
    if (!stream)
        return;
    Clear();
    if (Connector()->BlobStreamFormat() == sfXML) {
        // The blob holds UTF-8 text, as SaveReferencesToStream writes it.
        TPermaXMLProcessor processor(ReadUtf8Rest(stream));
        if (processor.Token() == xtNone)
            return;
        // A blob with another root is ignored: the container stays cleared and gets no change
        // mark.
        if (!SameTextAscii(processor.ReadTagName(), ClassName()))
            return;
        const QString rootEnd = EndTagText(ClassName());
        // Each entry is read as its start tag, its data, then its end tag, until the root's end
        // tag comes next.
        while (!SameTextAscii(processor.PeekTag(), rootEnd)) {
            const QString objectClassName = processor.ReadTagName();
            const QString objectId = processor.ReadData();
            processor.ReadTag();
            List()->Add()->ReferenceObject(objectClassName, objectId);
        }
    } else {
        while (stream->Position() < stream->Size()) {
            // One reader per object: it hands its unread bytes back when it goes.
            TPermaReader reader(stream);
            std::unique_ptr<TPersistent> read(
                reader.ReadObject(nullptr, nullptr, &TPermaObjectReference::staticMetaObject));
            auto* reference = static_cast<TPermaObjectReference*>(read.get());
            // Only the class name and Id are copied into a new entry; the temporary reference is
            // freed when read goes out of scope.
            List()->Add()->ReferenceObject(reference->ObjectClassName(), reference->ObjectId());
        }
    }
    // Reached only by a load that was not cut short, so the early returns above leave no change
    // mark.
    Changed();
}

void TPermaReferences::WriteValue(TPermaWriter* writer)
{
    writer->WriteValue(vaCollection);
    for (int i = 0; i < Count(); ++i)
        RefItems(i)->WriteAsObject(writer);
    writer->WriteListEnd();
}

void TPermaReferences::ReadValue(TPermaReader* reader)
{
    Clear();
    reader->CheckValue(vaCollection);
    while (!reader->EndOfList()) {
        TPermaObjectReference* reference = List()->Add();
        // If reading throws, the guard removes the new empty reference, so no half-read entry
        // remains.
        auto drop = qScopeGuard([this] { List()->Delete(List()->Count() - 1); });
        reference->ReadAsObject(reader);
        drop.dismiss();
    }
    reader->ReadListEnd();
}

void TPermaReferences::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    Clear();
    while (!reader->AtEndTag()) {
        // The reference is read before an entry is added, so a failed read adds nothing.
        const auto [objectClassName, objectId] = reader->ReadReference();
        TPermaObjectReference* reference = List()->Add();
        auto drop = qScopeGuard([this] { List()->Delete(List()->Count() - 1); });
        reference->Reset();
        reference->ReferenceObject(objectClassName, objectId);
        drop.dismiss();
    }
}

void RegisterPermaContainerClasses()
{
    // Each class is registered and tied to its attribute type, parts to atParts and references to
    // atReferences.
    RegisterPermaAttributeClass(atParts, RegisterPermaClass<TPermaParts>());
    RegisterPermaAttributeClass(atReferences, RegisterPermaClass<TPermaReferences>());
}

}  // namespace corvix
