#pragma once

#include "AsciiText.h"
#include "Object.h"
#include "PermaCodeReader.h"
#include "StringList.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

namespace corvix {

class TPermaCodeObject;
class TPermaCodeObjectLink;
class TPermaCodeModule;

// The class operations of a node class: its keyword, its instance test and its factory. Every
// node class has one (CodeClass()); lists of them say what may be read at a place.
class TPermaCodeObjectClass {
public:
    // Reads from where the reader stands whether an instance starts there; name gets its name.
    using TInstanceTest = bool (*)(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
    using TFactory = TPermaCodeObject* (*)(TPermaCodeObject* owner);

    TClass Class;
    QString Identifier;
    TInstanceTest InternalAtInstance;
    TFactory Create;

    bool IsIdentifier(const QString& token) const;
    // Reads one token and tests it with IsIdentifier.
    bool InternalAtIdentifier(TPermaCodeReader& reader) const;
    // The tests, the reader's position restored however they end.
    bool AtIdentifier(TPermaCodeReader& reader) const;
    bool AtInstance(TPermaCodeReader& reader) const;
    bool AtInstance(TPermaCodeReader& reader, QString& name) const;

    // The base test: the keyword, no name.
    static bool IdentifierTest(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name);
};

using TPermaCodeObjectClasses = std::initializer_list<const TPermaCodeObjectClass*>;

// The offset changes of the edits made to a text, in order. The objects of a tree attached to
// it take the changes made since they last looked when their positions are next asked for, so
// that an edit costs the same however many objects follow it.
class TPermaCodeShiftLog {
public:
    TPermaCodeShiftLog() = default;
    TPermaCodeShiftLog(const TPermaCodeShiftLog&) = delete;
    TPermaCodeShiftLog& operator=(const TPermaCodeShiftLog&) = delete;
    // At At, Delta characters put in (> 0) or taken out (< 0), and after those taken out Inserted
    // put in; an insertion moves the offsets behind At, and those at At when AtPos; a deletion
    // moves the offsets inside the range to its start. Plain values, made whole when logged.
    struct TShift {
        qint64 At;
        qint64 Delta;
        bool AtPos;
        qint64 Inserted;
        // Offsets beyond Beyond (behind all it takes out) move by Net, whatever the mode.
        qint64 Beyond;
        qint64 Net;
        // The first shift logged after this one whose At is smaller (Unknown while there is none):
        // those between stand at this one's At or behind it.
        qsizetype Lower;
        // While Lower is unknown: the one before it whose Lower is unknown too, -1 when none is.
        qsizetype Below;
    };
    static constexpr qsizetype Unknown = std::numeric_limits<qsizetype>::max();

    void Add(qint64 at, qint64 delta, bool atPos) { Push(at, delta, atPos, 0); }
    // A replacement: removed characters taken out at at and inserted put in, as one shift.
    void AddReplacement(qint64 at, qint64 removed, qint64 inserted, bool atPos)
    {
        if (removed > 0)
            Push(at, -removed, atPos, inserted);
        else if (inserted > 0)
            Push(at, inserted, atPos, 0);
    }
    qsizetype Count() const { return count_; }
    const TShift& Shifts(qsizetype index) const { return shifts_[index]; }
    void Clear()
    {
        count_ = 0;
        rising_ = -1;
    }
    static void Apply(const TShift& shift, TPermaTextPos& pos) { pos.Offset = Applied(shift, pos.Offset); }
    // The offset as the shift moves it.
    static qint64 Applied(const TShift& shift, qint64 offset)
    {
        if (offset == 0)
            return offset;
        if (shift.Delta > 0) {
            if (offset > shift.At || (offset == shift.At && shift.AtPos))
                offset += shift.Delta;
        } else if (offset > shift.At) {
            offset = qMax(shift.At, offset + shift.Delta);
            // Then what is put in, which moves an offset at At as it would have moved before.
            if (offset > shift.At || (shift.AtPos && offset != 0))
                offset += shift.Inserted;
        } else if (offset == shift.At && shift.AtPos) {
            offset += shift.Inserted;
        }
        return offset;
    }

private:
    void Push(qint64 at, qint64 delta, bool atPos, qint64 inserted)
    {
        // Growing is out of the way, so that a shift logged where there is room calls nothing.
        if (count_ == room_) {
            PushGrown(at, delta, atPos, inserted);
            return;
        }
        const qsizetype index = count_;
        qsizetype below = rising_;
        for (; below >= 0 && shifts_[below].At > at; below = shifts_[below].Below)
            shifts_[below].Lower = index;
        shifts_[index] = {
            at,      delta, atPos, inserted, delta > 0 ? at : at - delta, delta > 0 ? delta : delta + inserted,
            Unknown, below};
        count_ = index + 1;
        rising_ = index;
    }
    // Makes room, then pushes.
    void PushGrown(qint64 at, qint64 delta, bool atPos, qint64 inserted);

    // Room for a change's shifts at first, rather than growing (and moving them) step by step.
    static constexpr qsizetype firstRoom = 64;
    std::unique_ptr<TShift[]> shifts_;
    qsizetype count_ = 0;
    qsizetype room_ = 0;
    // The last shift whose Lower is unknown (-1: none); those before it are chained by Below, their
    // At falling.
    qsizetype rising_ = -1;
};

// Declares the class operations of a node class (after Q_GADGET and CORVIX_CLASS).
#define CORVIX_CODE_CLASS                                                \
public:                                                                  \
    static const ::corvix::TPermaCodeObjectClass& CodeClass();           \
    const ::corvix::TPermaCodeObjectClass& GetCodeClass() const override \
    {                                                                    \
        return CodeClass();                                              \
    }                                                                    \
                                                                         \
private:

// Defines the class operations of Class, made by its constructor with an owner.
#define CORVIX_DEFINE_CODE_CLASS(Class, Identifier, Test)                                                       \
    const ::corvix::TPermaCodeObjectClass& Class::CodeClass()                                                   \
    {                                                                                                           \
        static const ::corvix::TPermaCodeObjectClass codeClass{                                                 \
            &Class::staticMetaObject, QStringLiteral(Identifier), Test,                                         \
            [](::corvix::TPermaCodeObject* owner) -> ::corvix::TPermaCodeObject* { return new Class(owner); }}; \
        return codeClass;                                                                                       \
    }

// A node of the source model: a module, a section, a paragraph, a type, a member, a routine. It
// owns its children and keeps where its text began and ended when last read or written.
class TPermaCodeObject : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    // Appended to the owner's children when there is one.
    explicit TPermaCodeObject(TPermaCodeObject* owner = nullptr);
    TPermaCodeObject(const TPermaCodeObject&) = delete;
    TPermaCodeObject& operator=(const TPermaCodeObject&) = delete;
    // Frees the children, clears the links to this object, leaves the owner.
    ~TPermaCodeObject() override;

    static const TPermaCodeObjectClass& CodeClass();
    virtual const TPermaCodeObjectClass& GetCodeClass() const { return CodeClass(); }

    TPermaCodeObject* Owner() const { return owner_; }
    TPersistent* GetOwner() const override { return owner_; }
    QString Name() const { return GetName(); }
    void SetName(const QString& value) { DoSetName(value); }
    const TPermaTextPos& StartPos() const
    {
        Settle();
        return startPos_;
    }
    const TPermaTextPos& EndPos() const
    {
        Settle();
        return endPos_;
    }
    void SetStartPos(const TPermaTextPos& value)
    {
        Settle();
        startPos_ = value;
    }
    void SetEndPos(const TPermaTextPos& value)
    {
        Settle();
        endPos_ = value;
    }
    // Both ends at once, as given: the shifts logged before are not taken, as the new ends
    // replace what they would move.
    void SetSpan(const TPermaTextPos& start, const TPermaTextPos& end)
    {
        if (shiftLog_)
            shiftCount_ = shiftLog_->Count();
        startPos_ = start;
        endPos_ = end;
    }

    int ObjectCount() const { return int(objects_.size()); }
    TPermaCodeObject* Objects(int index) const { return objects_.at(index); }
    // The child's place among the objects, -1 when it is none of them.
    qsizetype IndexOfObject(const TPermaCodeObject* child) const;
    bool IsEmpty() const { return GetIsEmpty(); }
    bool IsFiled() const { return StartPos().Offset != 0; }
    TPermaCodeModule* Module() const { return GetModule(); }
    QString AsString();
    void SetAsString(const QString& value);

    // Null is refused (-1); else appended and owned.
    int AddObject(TPermaCodeObject* child);
    void InsertObject(int index, TPermaCodeObject* child);
    // Out of the children, not freed.
    void ExtractObject(TPermaCodeObject* child);
    // Delete, then freed.
    void DestroyObject(TPermaCodeObject* child);
    // Removes what the object made elsewhere (a routine, accessors).
    virtual void Delete() {}
    void Clear();
    TPermaCodeObject* Find(const QString& name) const;
    // The first / last child of exactly that class.
    TPermaCodeObject* FindFirst(TClass cls) const;
    TPermaCodeObject* FindLast(TClass cls) const;
    using TCompare = std::function<int(TPermaCodeObject*, TPermaCodeObject*)>;
    using TFilter = std::function<bool(TPermaCodeObject*)>;
    // The neighbours of instance among the objects of list that filter accepts, by compare or by
    // name (any case); true when there is either.
    static bool FindNearest(const QList<TPermaCodeObject*>& list, TPermaCodeObject* instance, const TCompare& compare,
                            const TFilter& filter, TPermaCodeObject*& prior, TPermaCodeObject*& next);
    void Assign(const TPersistent* source) override;

    void Read(TPermaCodeReader& reader);
    // Reads instances of the first of classes found at the reader, as children, until none is.
    void ReadObjects(TPermaCodeReader& reader, TPermaCodeObjectClasses classes);
    void Write(TPermaCodeWriter& writer);
    void WriteObjects(TPermaCodeWriter& writer);
    virtual void WriteObject(TPermaCodeWriter& writer) { Write(writer); }
    virtual void ReadRes(TStream* stream) {}

    virtual void Fixup();
    virtual void Organize();
    virtual void Reset();
    virtual void Sort();
    void Lock();
    void Unlock();
    bool IsLocked() const { return lockCount_ > 0; }
    virtual void Move(const TPermaTextPos& origin, const TPermaTextPos& delta, bool moveOrigin);
    // The log whose shifts this object and its children take (none: they keep their offsets).
    // The shifts logged so far are taken first, from the log followed until now.
    void AttachShiftLog(TPermaCodeShiftLog* log);
    // The object and its children take the shifts logged before from and none of those after
    // (its text was written where it is now).
    void SkipShifts(qsizetype from);

protected:
    virtual bool GetIsEmpty() const { return false; }
    virtual TPermaCodeModule* GetModule() const;
    virtual QString GetName() const { return name_; }
    // The name this object keeps, what GetName answers unless a class answers otherwise.
    const QString& KeptName() const { return name_; }
    virtual void DoSetName(const QString& value) { name_ = value; }
    virtual void InternalClear() {}
    virtual void InternalRead(TPermaCodeReader& reader) {}
    virtual void InternalWrite(TPermaCodeWriter& writer) {}
    // Writes the object where the writer stands as Write does, its text by write.
    template <typename F>
    void WriteBy(TPermaCodeWriter& writer, F write)
    {
        if (!IsEmpty()) {
            writer.WriteMargin();
            SetStartPos(writer.Here());
            write();
        } else {
            SetStartPos(writer.Here());
        }
        SetEndPos(writer.Here());
    }
    // Frees the children now (for destructors that must outlive them).
    void FreeObjects();
    QList<TPermaCodeObject*>& ObjectList() { return objects_; }

private:
    friend class TPermaCodeObjectLink;
    static void MovePos(TPermaTextPos& pos, const TPermaTextPos& origin, const TPermaTextPos& delta, bool moveOrigin);
    void Settle() const
    {
        if (shiftLog_ && shiftCount_ != shiftLog_->Count())
            TakeShifts(shiftLog_->Count());
    }
    void TakeShifts(qsizetype upto) const;

    TPermaCodeObject* owner_ = nullptr;
    QList<TPermaCodeObject*> objects_;
    // The place the owner put this object at, where it is unless others came or went before it.
    qsizetype ownerIndex_ = -1;
    QString name_;
    mutable TPermaTextPos startPos_{1, 1, 0};
    mutable TPermaTextPos endPos_{1, 1, 0};
    // The log the owner's tree follows, and how many of its shifts the positions have taken.
    TPermaCodeShiftLog* shiftLog_ = nullptr;
    mutable qsizetype shiftCount_ = 0;
    int lockCount_ = 0;
    // The links whose instance this object is, chained through them: told when it goes.
    TPermaCodeObjectLink* linkedBy_ = nullptr;
};

// The object as a T, or null when it is none: told by the meta-objects of the node classes (each
// declares CORVIX_CLASS), a walk up the superclasses where dynamic_cast compares type names.
// An object of T itself, as most are, is told at the first step.
template <typename T>
T* CodeCast(TPermaCodeObject* object)
{
    if (!object)
        return nullptr;
    const TClass cls = object->ClassType();
    return cls == &T::staticMetaObject || ClassInheritsFrom(cls, &T::staticMetaObject) ? static_cast<T*>(object)
                                                                                       : nullptr;
}

// Also the source of an Assign, which may be any persistent.
template <typename T>
const T* CodeCast(const TPersistent* object)
{
    if (!object)
        return nullptr;
    const TClass cls = object->ClassType();
    return cls == &T::staticMetaObject || ClassInheritsFrom(cls, &T::staticMetaObject) ? static_cast<const T*>(object)
                                                                                       : nullptr;
}

// A reference by name from an owning object to another object, resolved on demand. The link is
// cleared when its instance is destroyed; the name stays.
class TPermaCodeObjectLink : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaCodeObjectLink(TPermaCodeObject* owner);
    TPermaCodeObjectLink(const TPermaCodeObjectLink&) = delete;
    TPermaCodeObjectLink& operator=(const TPermaCodeObjectLink&) = delete;
    ~TPermaCodeObjectLink() override;

    TPermaCodeObject* Owner() const { return owner_; }
    // The linked object, resolved first when none is.
    TPermaCodeObject* Instance();
    TPermaCodeObject* LinkedInstance() const { return instance_; }
    void SetInstance(TPermaCodeObject* value);
    QString Name() const;
    void SetName(const QString& value);
    void Resolve();
    TPermaCodeModule* Module() const;
    // The name held while no instance is linked, and looked up by Resolve() once none is.
    const QString& KeptName() const { return name_; }

protected:
    virtual void InternalSetInstance(TPermaCodeObject* value);
    virtual void AttachInstance() {}
    virtual void DetachInstance() {}
    virtual TPermaCodeObject* InternalResolve() { return nullptr; }

private:
    friend class TPermaCodeObject;
    void Link(TPermaCodeObject* value);
    // Out of the instance's chain of links.
    void Unchain();

    TPermaCodeObject* owner_;
    TPermaCodeObject* instance_ = nullptr;
    // The instance's other links: each link is in one chain, with no allocation of its own.
    TPermaCodeObjectLink* priorLinked_ = nullptr;
    TPermaCodeObjectLink* nextLinked_ = nullptr;
    QString name_;
};

// Lines of text.
class TPermaCodeText : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    explicit TPermaCodeText(TPermaCodeObject* owner = nullptr) : TPermaCodeObject(owner) {}

    TStringList* Lines() { return &lines_; }
    QString Text() const { return lines_.Text(); }
    void SetText(const QString& value) { lines_.SetText(value); }
    void Assign(const TPersistent* source) override;
    void Reset() override;

protected:
    void InternalWrite(TPermaCodeWriter& writer) override;

private:
    TStringList lines_;
};

// The statements of a routine.
class TPermaCodeBody : public TPermaCodeText {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeText::TPermaCodeText;
};

// One unit of a uses clause.
class TPermaCodeUses : public TPermaCodeObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_CODE_CLASS
public:
    using TPermaCodeObject::TPermaCodeObject;

protected:
    void InternalWrite(TPermaCodeWriter& writer) override;
};

}  // namespace corvix
