#pragma once

// The undo buffers of the object datasets. A record buffer keeps, for one object, the value each
// field had before its first write, so that cancelling an edit restores the object; a content
// buffer keeps one record buffer per object modified, inserted or deleted since Remember, so that
// Revert undoes every change of the content, also changes already stored.

#include "PermaObject.h"
#include "db/DB.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <memory>
#include <vector>

namespace corvix {

class TField;
class TPermaAccessor;
class TPermaAttribute;
class TPermaContentBuffer;

// What the buffers need of the dataset they revert.
class IPermaRevertTarget {
public:
    virtual ~IPermaRevertTarget() = default;
    virtual TPermaAccessor* Accessor() = 0;
    virtual TObject* RevertSubject() = 0;
    virtual int ObjectCount() = 0;
    // Takes the object out of the content; its former index.
    virtual int DoRemoveObject(TObject* object) = 0;
    // Puts the object into the content before record recNo (from 1).
    virtual int InsertObjectAtRecNo(int recNo, TObject* object) = 0;
    // Shows the content again after a change the dataset did not make itself.
    virtual void Resync() = 0;
    virtual bool IsSelector() const = 0;
};

// One recorded field: the attribute behind it with a copy, or the value of a plain property.
struct TPermaFieldBuffer {
    TField* Field = nullptr;
    TPermaAttribute* Attribute = nullptr;
    std::unique_ptr<TPermaAttribute> ClonedAttr;
    QVariant PropertyValue;
    // Changed by the object as another field was written (a caption that follows a description):
    // undone with the edit, but never written back when it is posted.
    bool Derived = false;
};

// The object a deletion took out of the content, at its record number; holds one count.
struct TPermaDeletedObjectBookmark {
    int RecNo = 0;
    TPermaObject* Instance = nullptr;
    bool WasDisposed = false;
};

class TPermaRecordBuffer {
public:
    // Holds one count on a persistent subject while it lives.
    TPermaRecordBuffer(TObject* subject, TPermaContentBuffer* owner);
    TPermaRecordBuffer(const TPermaRecordBuffer&) = delete;
    TPermaRecordBuffer& operator=(const TPermaRecordBuffer&) = delete;
    // Leaves its owner's list and gives back the counts it holds.
    ~TPermaRecordBuffer();

    // Records the field's value before the first write of the edit; once per field.
    void RegisterField(TField* field);
    // Takes over from a buffer recorded before a write the fields whose values that write changed
    // and that this one has not recorded, as derived.
    void TakeDerived(TPermaRecordBuffer& before);
    // Records one more attribute that a write through the field changes (a translation of its
    // memo); once per attribute.
    void RegisterAttribute(TField* field, TPermaAttribute* attribute);
    // Records, for a persistent subject, every simple attribute as it stands and whether the
    // subject and its owners count as changed: what the object's own rules set with a write (a
    // length that follows a type) is undone with the edit, though no field wrote it. The same is
    // recorded for every other object stored with it (unit: the object whose storage holds the
    // subject, with all its parts; null for the subject's topmost owner): what a rule wrote into
    // another part (a key field made required by a primary index) is undone too.
    void RegisterObjectState(TPermaObject* unit = nullptr);
    // After a post: the state of the other objects stored with the subject is no longer needed.
    void ForgetUnitState();
    // Puts the recorded values back, the last recorded first, then the object's state as recorded;
    // only when modified.
    void UndoChanges();
    // After a cancelled edit: the subject and its owners that did not count as changed when the
    // object's state was recorded count as unchanged again; an owner with a changed attribute of
    // its own (an edit of its own) still counts as changed.
    void RestoreChangeFlags();
    void RegisterAsModified();
    void RegisterAsInserted();
    // A modified object is first restored; an object inserted since Remember frees its buffer
    // (and this object with it); any other keeps the deleted instance: a copy when it is about to
    // be disposed under automatic apply, else the object itself.
    void RegisterAsDeleted(int recNo, bool autoApplyChanges, bool dispose);
    // Takes over the field buffers of another buffer of the same subject that this one has not
    // recorded (the value recorded first wins).
    void MergeFields(TPermaRecordBuffer* other);

    TPermaObject* DeletedObjectInstance() const { return deletedObjectBM_.Instance; }
    int DeletedObjectRecNo() const { return deletedObjectBM_.RecNo; }
    bool DeletedObjectWasDisposed() const { return deletedObjectBM_.WasDisposed; }
    int FieldBufferCount() const { return int(fieldBuffers_.size()); }
    const TPermaFieldBuffer& FieldBuffers(int index) const { return *fieldBuffers_[index]; }
    bool IsRecorded(const TField* field) const;
    bool IsChanged() const { return updateStatus_ != usUnmodified; }
    TObject* Subject() const { return subject_; }
    TUpdateStatus UpdateStatus() const { return updateStatus_; }
    TPermaContentBuffer* Owner() const { return owner_; }

private:
    friend class TPermaContentBuffer;
    void ReleaseDeletedInstance();

    // One simple attribute of the subject and a copy of its value when the state was recorded.
    struct TAttributeState {
        TPermaAttribute* Attribute;
        std::unique_ptr<TPermaAttribute> Copy;
    };

    TPermaDeletedObjectBookmark deletedObjectBM_;
    std::vector<TAttributeState> objectState_;
    // Whether the subject, its owner, the owner's owner... counted as changed; empty when the
    // state was not recorded.
    std::vector<bool> changedBefore_;
    // Every other object stored with the subject (one count held on each), its simple attributes
    // and whether it counted as changed.
    struct TUnitObjectState {
        TPermaObject* Object;
        bool Changed;
        std::vector<TAttributeState> Attributes;
    };
    std::vector<TUnitObjectState> unitState_;
    std::vector<std::unique_ptr<TPermaFieldBuffer>> fieldBuffers_;
    TPermaContentBuffer* owner_ = nullptr;
    TObject* subject_ = nullptr;
    TUpdateStatus updateStatus_ = usUnmodified;
};

class TPermaContentBuffer {
public:
    explicit TPermaContentBuffer(bool autoApplyChanges) : autoApplyChanges_(autoApplyChanges) {}
    TPermaContentBuffer(const TPermaContentBuffer&) = delete;
    TPermaContentBuffer& operator=(const TPermaContentBuffer&) = delete;
    // Frees every record buffer, the last first.
    ~TPermaContentBuffer();

    // Takes over a record buffer made elsewhere (null is ignored). When the object has a buffer
    // already, the new one is merged into it and freed.
    void AddRecordBuffer(TPermaRecordBuffer* recordBuffer);
    // Takes a record buffer out of the list without freeing it.
    void ReleaseRecordBuffer(TPermaRecordBuffer* recordBuffer);
    // As inserted in the insert state, else as modified.
    void RegisterAsModified(TObject* object, bool inserting);
    void RegisterAsInserted(TObject* object);
    void RegisterAsDeleted(TObject* object, int recNo, bool dispose);
    // Disposes the objects deleted with disposal, unless the changes were applied as they came.
    void DisposeDeletedObjects();
    // Undoes every recorded change in the target, the last first, then frees the record buffers.
    void RevertChanges(IPermaRevertTarget* target);

    bool AutoApplyChanges() const { return autoApplyChanges_; }
    int RecordBufferCount() const { return int(recordBuffers_.size()); }
    TPermaRecordBuffer* RecordBuffers(int index) const { return recordBuffers_[index]; }
    // The record buffer of the object, or null.
    TPermaRecordBuffer* FindRecordBuffer(TObject* object) const { return bySubject_.value(object); }

private:
    friend class TPermaRecordBuffer;
    TPermaRecordBuffer* EnsureRecordBuffer(TObject* object);
    void Forget(TPermaRecordBuffer* recordBuffer);

    bool autoApplyChanges_;
    QList<TPermaRecordBuffer*> recordBuffers_;
    QHash<TObject*, TPermaRecordBuffer*> bySubject_;
};

}  // namespace corvix
