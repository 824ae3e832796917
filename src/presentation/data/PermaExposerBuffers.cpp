/*
 * Records, per object, what is needed to undo an edit or a change to a dataset's content, and
 * plays it back. A TPermaRecordBuffer holds one count on a persistent subject. It keeps copies of
 * the attributes or property values behind the fields written, and can also keep the whole
 * simple-attribute state of the subject and of the other objects stored with it. On deletion it
 * keeps an instance with its record number. A TPermaContentBuffer owns its record buffers in the
 * order added and indexes them by subject, merging a second buffer for a subject into the first.
 * RevertChanges undoes them last first and then frees them all.
 */
#include "PermaExposerBuffers.h"

#include "PermaAccessors.h"
#include "PermaAttributes.h"
#include "PermaContainers.h"
#include "PermaModel.h"
#include "PermaObjectClasses.h"
#include "PermaUtils.h"
#include "Variants.h"
#include "db/Fields.h"

namespace corvix {

namespace {

TPermaObject* AsPersistent(TObject* object)
{
    // The cast yields null for an object that is not persistent, so every count taken or given
    // back below touches only persistent subjects.
    return dynamic_cast<TPermaObject*>(object);
}

// A new attribute of the attribute's class, without owner, holding its value.
std::unique_ptr<TPermaAttribute> CopyOf(TPermaAttribute* attribute)
{
    // The factory returns the abstract base; the cast on the next line relies on an attribute's
    // own class creating a TPermaAttribute.
    std::unique_ptr<TPermaAbstractAttribute> made = PermaAttributeInfo(attribute->ClassType()).Create(nullptr, nullptr);
    std::unique_ptr<TPermaAttribute> copy(static_cast<TPermaAttribute*>(made.release()));
    copy->Assign(attribute);
    return copy;
}

// The simple attributes of a persistent object, each once.
template <class Visit>
void ForEachSimpleAttribute(TPermaObject* object, Visit&& visit)
{
    // Members come from the class metadata and are looked up on the object by name; any member
    // that is not simple, such as parts, fails the cast and is skipped.
    TPermaAttributeMap* members = object->Metadata()->MemberMap();
    for (int i = 0; i < members->Count(); ++i)
        if (auto* attribute = dynamic_cast<TPermaSimple*>(object->FindAttribute(members->Items(i)->GetName())))
            visit(attribute);
}

// The object and each part it holds, its parts' parts too, the object first.
template <class Visit>
void ForEachPartOf(TPermaObject* object, Visit&& visit)
{
    // Pre-order walk: the visitor sees an owner before its parts, and null items in a parts list
    // are passed over.
    visit(object);
    TPermaAttributeMap* members = object->Metadata()->MemberMap();
    for (int i = 0; i < members->Count(); ++i)
        if (auto* parts = dynamic_cast<TPermaParts*>(object->FindAttribute(members->Items(i)->GetName())))
            for (int item = 0; item < parts->Count(); ++item)
                if (TPermaObject* part = parts->Items(item))
                    ForEachPartOf(part, visit);
}

bool HasChangedAttribute(TPermaObject* object)
{
    // Once one attribute is found changed, the || skips IsChanged for the rest, though every
    // attribute is still visited.
    bool changed = false;
    ForEachSimpleAttribute(object,
                           [&changed](TPermaSimple* attribute) { changed = changed || attribute->IsChanged(); });
    return changed;
}

}  // namespace

// --- TPermaRecordBuffer -----------------------------------------------------------------------

TPermaRecordBuffer::TPermaRecordBuffer(TObject* subject, TPermaContentBuffer* owner) : owner_(owner), subject_(subject)
{
    // Paired with the Free in the destructor, so a persistent subject outlives every buffer that
    // records it.
    if (TPermaObject* persistent = AsPersistent(subject_))
        persistent->AddRef();
}

TPermaRecordBuffer::~TPermaRecordBuffer()
{
    // Leaving the owner first keeps its list and map from pointing at a freed buffer; this is what
    // lets RegisterAsDeleted delete this.
    if (owner_)
        owner_->Forget(this);
    ReleaseDeletedInstance();
    ForgetUnitState();
    // Field buffers point at the subject's attributes, so they go before the subject's own count
    // is given back.
    fieldBuffers_.clear();
    // The last count frees the object: a removed object lives only as long as it is recorded.
    if (TPermaObject* persistent = AsPersistent(subject_))
        persistent->Free();
}

void TPermaRecordBuffer::ReleaseDeletedInstance()
{
    // The pointer is cleared before Free, so a later call, such as the destructor's after a
    // deletion, frees nothing twice.
    if (TPermaObject* instance = std::exchange(deletedObjectBM_.Instance, nullptr))
        instance->Free();
}

bool TPermaRecordBuffer::IsRecorded(const TField* field) const
{
    for (const auto& buffer : fieldBuffers_)
        if (buffer->Field == field)
            return true;
    return false;
}

void TPermaRecordBuffer::RegisterField(TField* field)
{
    // Without a subject or field nothing is recorded and the status stays as it is.
    if (!subject_ || !field)
        return;
    // A derived value written in its own right goes back as the others do.
    for (const auto& buffer : fieldBuffers_) {
        // A second write to the same field keeps the value recorded first and only clears Derived.
        if (buffer->Field == field) {
            buffer->Derived = false;
            return;
        }
    }
    auto buffer = std::make_unique<TPermaFieldBuffer>();
    buffer->Field = field;
    // For a subject that is not persistent, Attribute stays null and the value is read through the
    // property path instead.
    if (TPermaObject* persistent = AsPersistent(subject_))
        buffer->Attribute = FindAttributeByPath(field->FieldName(), persistent, false);
    if (buffer->Attribute)
        buffer->ClonedAttr = CopyOf(buffer->Attribute);
    else
        ReadPathValue(subject_, field->FieldName(), buffer->PropertyValue);
    fieldBuffers_.push_back(std::move(buffer));
    // Only an unmodified record becomes modified; inserted or deleted status is kept.
    if (updateStatus_ == usUnmodified)
        updateStatus_ = usModified;
}

void TPermaRecordBuffer::TakeDerived(TPermaRecordBuffer& before)
{
    for (auto& buffer : before.fieldBuffers_) {
        // Buffers already moved out by an earlier call leave null slots in before; a field this
        // buffer recorded itself keeps its own value.
        if (!buffer || IsRecorded(buffer->Field))
            continue;
        QVariant now;
        if (buffer->Attribute)
            now = buffer->Attribute->AsVariant();
        else
            ReadPathValue(subject_, buffer->Field->FieldName(), now);
        // Unchanged by the write: the buffer stays in before. For example, Caption recorded as "A"
        // and now "B" after Description was written is moved here as derived.
        if (now == (buffer->Attribute ? buffer->ClonedAttr->AsVariant() : buffer->PropertyValue))
            continue;
        buffer->Derived = true;
        fieldBuffers_.push_back(std::move(buffer));
        if (updateStatus_ == usUnmodified)
            updateStatus_ = usModified;
    }
}

void TPermaRecordBuffer::RegisterAttribute(TField* field, TPermaAttribute* attribute)
{
    if (!subject_ || !attribute)
        return;
    // Deduplicated by attribute, not by field, so one field can own several buffers, one per
    // attribute it changes.
    for (const auto& buffer : fieldBuffers_)
        if (buffer->Attribute == attribute)
            return;
    auto buffer = std::make_unique<TPermaFieldBuffer>();
    buffer->Field = field;
    buffer->Attribute = attribute;
    buffer->ClonedAttr = CopyOf(attribute);
    fieldBuffers_.push_back(std::move(buffer));
    if (updateStatus_ == usUnmodified)
        updateStatus_ = usModified;
}

void TPermaRecordBuffer::RegisterObjectState(TPermaObject* unit)
{
    TPermaObject* persistent = AsPersistent(subject_);
    // A persistent subject always leaves at least one flag in changedBefore_, so a non-empty list
    // means the state is already recorded; RestoreChangeFlags clears it again.
    if (!persistent || !changedBefore_.empty())
        return;
    ForEachSimpleAttribute(persistent, [this](TPermaSimple* attribute) {
        objectState_.push_back({attribute, CopyOf(attribute)});
    });
    // Index 0 is the subject, 1 its owner, 2 the owner's owner, matching the walk in
    // RestoreChangeFlags.
    for (TPermaObject* object = persistent; object; object = object->Owner())
        changedBefore_.push_back(object->IsChanged());
    if (!unit)
        for (unit = persistent; unit->Owner();)
            unit = unit->Owner();
    ForEachPartOf(unit, [this, persistent](TPermaObject* object) {
        // The subject's attributes are already in objectState_.
        if (object == persistent)
            return;
        // Given back in ForgetUnitState.
        object->AddRef();
        // The reference stays valid: the inner visitor grows only state.Attributes, never
        // unitState_.
        TUnitObjectState& state = unitState_.emplace_back(TUnitObjectState{object, object->IsChanged(), {}});
        ForEachSimpleAttribute(object, [&state](TPermaSimple* attribute) {
            state.Attributes.push_back({attribute, CopyOf(attribute)});
        });
    });
}

void TPermaRecordBuffer::ForgetUnitState()
{
    // The vector is emptied before the counts are given back, so a second call frees nothing.
    for (const TUnitObjectState& state : std::exchange(unitState_, {}))
        state.Object->Free();
}

void TPermaRecordBuffer::UndoChanges()
{
    // Inserted, deleted or unmodified records have nothing to put back.
    if (updateStatus_ != usModified)
        return;
    // Last recorded first, so where two buffers reach the same value the one recorded first is
    // written last and wins.
    for (auto it = fieldBuffers_.rbegin(); it != fieldBuffers_.rend(); ++it) {
        TPermaFieldBuffer& buffer = **it;
        if (buffer.Attribute)
            buffer.Attribute->Assign(buffer.ClonedAttr.get());
        // Unassigned is what was not recorded; Null is no value.
        else if (!VarIsEmpty(buffer.PropertyValue) && !VarIsNull(buffer.PropertyValue))
            WritePathValue(subject_, buffer.Field->FieldName(), buffer.PropertyValue);
    }
    // Straight into the attributes, past the setters' rules: each value as it was, in the subject
    // and in every object stored with it.
    const auto restore = [](const std::vector<TAttributeState>& states) {
        // Only differing attributes are assigned.
        for (const TAttributeState& state : states)
            if (state.Attribute->Value() != state.Copy->Value())
                state.Attribute->Assign(state.Copy.get());
    };
    restore(objectState_);
    // Unit state is restored but kept: RestoreChangeFlags still needs each object's Changed flag
    // and frees the counts.
    for (const TUnitObjectState& state : unitState_)
        restore(state.Attributes);
    // changedBefore_ and unitState_ stay for RestoreChangeFlags.
    fieldBuffers_.clear();
    objectState_.clear();
    updateStatus_ = usUnmodified;
}

void TPermaRecordBuffer::RestoreChangeFlags()
{
    std::size_t level = 0;
    // Walks the subject and its owners alongside changedBefore_. For example, an owner unchanged
    // before the edit that now counts as changed only through the subject is reset, unless one of
    // its own simple attributes is changed.
    for (TPermaObject* object = AsPersistent(subject_); object && level < changedBefore_.size();
         object = object->Owner(), ++level)
        if (!changedBefore_[level] && object->IsChanged() && (level == 0 || !HasChangedAttribute(object)))
            object->Unchanged();
    // Cleared so RegisterObjectState can record again for the next edit.
    changedBefore_.clear();
    // The other objects stored with the subject were put back whole: each counts as it did.
    for (const TUnitObjectState& state : unitState_)
        if (!state.Changed && state.Object->IsChanged())
            state.Object->Unchanged();
    // An owner counted unchanged again counts its parts so too: one with a change of its own
    // before the edit keeps it.
    for (const TUnitObjectState& state : unitState_)
        if (state.Changed && !state.Object->IsChanged())
            state.Object->SetIsChanged(true);
    // Gives back the counts on the other objects; this must follow both loops that read
    // unitState_.
    ForgetUnitState();
}

void TPermaRecordBuffer::RegisterAsModified()
{
    if (updateStatus_ == usUnmodified)
        updateStatus_ = usModified;
}

void TPermaRecordBuffer::RegisterAsInserted()
{
    // A modified record stays modified rather than becoming inserted.
    if (updateStatus_ == usUnmodified)
        updateStatus_ = usInserted;
}

void TPermaRecordBuffer::RegisterAsDeleted(int recNo, bool autoApplyChanges, bool dispose)
{
    // Restoring first means the kept instance carries the values from before the edit, and the
    // status falls back to unmodified.
    if (updateStatus_ == usModified)
        UndoChanges();
    if (updateStatus_ == usInserted) {
        // Inserted and deleted since Remember: nothing to put back.
        delete this;
        return;
    }
    deletedObjectBM_.RecNo = recNo;
    // A record deleted again gives back the instance kept the first time.
    ReleaseDeletedInstance();
    if (TPermaObject* persistent = AsPersistent(subject_)) {
        if (autoApplyChanges && dispose) {
            // The object itself is about to be disposed. A copy of a part takes no Id of its own:
            // the one kept here comes back as the very part, with its Id.
            TPermaObject* copy = persistent->Clone();
            copy->SetId(persistent->Id());
            deletedObjectBM_.Instance = copy;
        } else {
            // Paired with the Free in ReleaseDeletedInstance.
            persistent->AddRef();
            deletedObjectBM_.Instance = persistent;
        }
    }
    deletedObjectBM_.WasDisposed = dispose;
    updateStatus_ = usDeleted;
}

void TPermaRecordBuffer::MergeFields(TPermaRecordBuffer* other)
{
    // The state recorded first wins.
    if (objectState_.empty())
        objectState_ = std::move(other->objectState_);
    // Other's field buffers are moved out, so its destructor frees only its own counts and unit
    // state.
    other->objectState_.clear();
    for (auto& buffer : other->fieldBuffers_)
        if (!IsRecorded(buffer->Field))
            fieldBuffers_.push_back(std::move(buffer));
    other->fieldBuffers_.clear();
    // Any status of other, inserted and deleted included, makes this buffer modified only if it
    // was unmodified.
    if (other->updateStatus_ != usUnmodified)
        RegisterAsModified();
}

// --- TPermaContentBuffer ----------------------------------------------------------------------

TPermaContentBuffer::~TPermaContentBuffer()
{
    // Each delete removes the buffer from recordBuffers_ through Forget, which is what ends the
    // loop.
    while (!recordBuffers_.isEmpty())
        delete recordBuffers_.last();
}

void TPermaContentBuffer::Forget(TPermaRecordBuffer* recordBuffer)
{
    recordBuffers_.removeOne(recordBuffer);
    const auto it = bySubject_.constFind(recordBuffer->Subject());
    // The subject's entry goes only when it points at this buffer, so another buffer indexed for
    // the subject stays found.
    if (it != bySubject_.constEnd() && it.value() == recordBuffer)
        bySubject_.erase(it);
    // Keeps the buffer's destructor from calling Forget again.
    recordBuffer->owner_ = nullptr;
}

void TPermaContentBuffer::AddRecordBuffer(TPermaRecordBuffer* recordBuffer)
{
    if (!recordBuffer)
        return;
    // A buffer for the same subject already exists: its first recorded values win, and the
    // newcomer is freed, which detaches it from any other owner.
    if (TPermaRecordBuffer* existing = FindRecordBuffer(recordBuffer->Subject());
        existing && existing != recordBuffer) {
        existing->MergeFields(recordBuffer);
        delete recordBuffer;
        return;
    }
    // A buffer moving from another content buffer leaves that one first.
    if (recordBuffer->owner_ && recordBuffer->owner_ != this)
        recordBuffer->owner_->Forget(recordBuffer);
    if (recordBuffer->owner_ == this)
        return;
    recordBuffer->owner_ = this;
    recordBuffers_.append(recordBuffer);
    bySubject_.insert(recordBuffer->Subject(), recordBuffer);
}

void TPermaContentBuffer::ReleaseRecordBuffer(TPermaRecordBuffer* recordBuffer)
{
    if (recordBuffer && recordBuffer->owner_ == this)
        Forget(recordBuffer);
}

TPermaRecordBuffer* TPermaContentBuffer::EnsureRecordBuffer(TObject* object)
{
    if (TPermaRecordBuffer* existing = FindRecordBuffer(object))
        return existing;
    // Made without an owner so that AddRecordBuffer sets owner_ and indexes it; with no existing
    // buffer, nothing is merged.
    auto* made = new TPermaRecordBuffer(object, nullptr);
    AddRecordBuffer(made);
    return made;
}

void TPermaContentBuffer::RegisterAsModified(TObject* object, bool inserting)
{
    if (inserting)
        RegisterAsInserted(object);
    else
        EnsureRecordBuffer(object)->RegisterAsModified();
}

void TPermaContentBuffer::RegisterAsInserted(TObject* object)
{
    EnsureRecordBuffer(object)->RegisterAsInserted();
}

void TPermaContentBuffer::RegisterAsDeleted(TObject* object, int recNo, bool dispose)
{
    EnsureRecordBuffer(object)->RegisterAsDeleted(recNo, autoApplyChanges_, dispose);
}

void TPermaContentBuffer::DisposeDeletedObjects()
{
    // With autoApplyChanges_ false, RegisterAsDeleted always keeps the object itself, so the real
    // deleted object is disposed here.
    if (autoApplyChanges_)
        return;
    // Loops over a copy, so changes to the list while disposing do not disturb the loop.
    for (TPermaRecordBuffer* buffer : QList<TPermaRecordBuffer*>(recordBuffers_))
        if (buffer->UpdateStatus() == usDeleted && buffer->DeletedObjectWasDisposed())
            if (TPermaObject* instance = buffer->DeletedObjectInstance(); instance && instance->CanDispose())
                instance->Dispose(caFail);
}

void TPermaContentBuffer::RevertChanges(IPermaRevertTarget* target)
{
    bool storeOwner = false;
    for (qsizetype i = recordBuffers_.size() - 1; i >= 0; --i) {
        // Checked again every step: the list is not assumed to keep its size while the target is
        // called.
        if (i >= recordBuffers_.size())
            continue;
        TPermaRecordBuffer* buffer = recordBuffers_[i];
        TPermaObject* persistent = AsPersistent(buffer->Subject());
        switch (buffer->UpdateStatus()) {
        case usModified:
            buffer->UndoChanges();
            // Under automatic apply the restored values are stored at once, so storage matches the
            // reverted object.
            if (autoApplyChanges_ && persistent)
                persistent->Store(caFail);
            target->Accessor()->RepositionObject(buffer->Subject());
            break;
        case usInserted:
            // Under automatic apply a stored new object leaves the storage too, in any dataset.
            if (autoApplyChanges_ && persistent && persistent->IsPersistent() && persistent->CanDispose())
                persistent->Dispose(caFail);
            target->DoRemoveObject(buffer->Subject());
            target->Resync();
            break;
        case usDeleted:
            if (TPermaObject* instance = buffer->DeletedObjectInstance()) {
                // A record number beyond the content appends: recNo 5 with 3 objects goes through
                // AddObject, while recNo 4 with 3 objects is inserted before record 4.
                if (target->ObjectCount() < buffer->DeletedObjectRecNo())
                    target->Accessor()->AddObject(instance);
                else
                    target->InsertObjectAtRecNo(buffer->DeletedObjectRecNo(), instance);
                // A part comes back into storage with its owner; any other object (in a selector,
                // a list or a references container) is stored itself, or it would stay disposed.
                if (autoApplyChanges_ && buffer->DeletedObjectWasDisposed()) {
                    if (!target->IsSelector() && instance->IsOwned())
                        storeOwner = true;
                    else
                        instance->Store(caFail);
                }
            }
            break;
        case usUnmodified: break;
        }
    }
    // Parts are stored through their owner once, after all buffers, not once per part.
    if (storeOwner)
        if (TPermaObject* owner = AsPersistent(target->RevertSubject()))
            owner->Store(caFail);
    // Every buffer is freed, giving back all the counts it held.
    while (!recordBuffers_.isEmpty())
        delete recordBuffers_.last();
}

}  // namespace corvix
