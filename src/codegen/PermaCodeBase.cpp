/*
 * Implements the tree of source-model nodes and the pieces around it: class operations that probe
 * a reader for an instance, a log of offset shifts from text edits, nodes that own children and
 * read and write themselves, and name links to nodes. ReadObjects asks each listed class's
 * AtInstance, which always rewinds the reader, and then creates and reads a child of the first
 * class that matches. AddObject and InsertObject put the child on its owner's shift log. Position
 * getters call Settle, which runs TakeShifts over the shifts logged since the node last looked.
 * Links chain through the target's linkedBy_, and the target's destructor clears every one.
 */
#include "PermaCodeBase.h"

#include "AsciiText.h"
#include "PermaStringStream.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <utility>

namespace corvix {

// --- TPermaCodeObjectClass --------------------------------------------------------------

bool TPermaCodeObjectClass::IsIdentifier(const QString& token) const
{
    return SameTextAscii(token, Identifier);
}

bool TPermaCodeObjectClass::InternalAtIdentifier(TPermaCodeReader& reader) const
{
    // Consumes a token; callers that must leave the reader where it was go through AtIdentifier or
    // AtInstance.
    return IsIdentifier(reader.ReadToken());
}

bool TPermaCodeObjectClass::AtIdentifier(TPermaCodeReader& reader) const
{
    const TPermaTextPos at = reader.Here();
    // The guard rewinds on every exit path, thrown exceptions included, so a probe never consumes
    // input.
    const auto restore = qScopeGuard([&] { reader.Restore(at); });
    return InternalAtIdentifier(reader);
}

bool TPermaCodeObjectClass::AtInstance(TPermaCodeReader& reader) const
{
    QString name;
    return AtInstance(reader, name);
}

bool TPermaCodeObjectClass::AtInstance(TPermaCodeReader& reader, QString& name) const
{
    const TPermaTextPos at = reader.Here();
    const auto restore = qScopeGuard([&] { reader.Restore(at); });
    // Cleared so that a failed test leaves no name from an earlier call; the guard rewinds the
    // reader but keeps whatever the test wrote to name.
    name.clear();
    return InternalAtInstance(*this, reader, name);
}

bool TPermaCodeObjectClass::IdentifierTest(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    name.clear();
    // Name stays empty: the base test only matches the keyword.
    return self.InternalAtIdentifier(reader);
}

// --- TPermaCodeShiftLog -----------------------------------------------------------------

void TPermaCodeShiftLog::PushGrown(qint64 at, qint64 delta, bool atPos, qint64 inserted)
{
    // Room doubles, starting at firstRoom: 64, 128, 256, and so on. A push into a full log of 64
    // copies those 64 shifts into room for 128.
    const qsizetype room = room_ > 0 ? 2 * room_ : firstRoom;
    // The shifts are plain values: the new room is left as it is until pushed to.
    std::unique_ptr<TShift[]> grown = std::make_unique_for_overwrite<TShift[]>(size_t(room));
    if (count_ > 0)
        std::memcpy(grown.get(), shifts_.get(), size_t(count_) * sizeof(TShift));
    shifts_ = std::move(grown);
    room_ = room;
    // Now count_ < room_, so Push stores the shift without coming back here.
    Push(at, delta, atPos, inserted);
}

// --- TPermaCodeObject -------------------------------------------------------------------

CORVIX_DEFINE_CODE_CLASS(TPermaCodeObject, "", &TPermaCodeObjectClass::IdentifierTest)

TPermaCodeObject::TPermaCodeObject(TPermaCodeObject* owner)
{
    if (owner)
        owner->AddObject(this);
}

TPermaCodeObject::~TPermaCodeObject()
{
    // Most objects have no children: nothing to free nor to take apart.
    if (!objects_.isEmpty())
        FreeObjects();
    // linkedBy_ is emptied first, so a link's later Unchain sees no instance and touches nothing.
    // Each link keeps its name_ and will Resolve again on its next Instance().
    for (TPermaCodeObjectLink* link = std::exchange(linkedBy_, nullptr); link;) {
        TPermaCodeObjectLink* next = link->nextLinked_;
        link->instance_ = nullptr;
        link->priorLinked_ = nullptr;
        link->nextLinked_ = nullptr;
        link = next;
    }
    // Going, it takes no more shifts: leaving its owner settles none.
    shiftLog_ = nullptr;
    if (owner_)
        owner_->ExtractObject(this);
}

void TPermaCodeObject::FreeObjects()
{
    // The list is swapped out first and owner_ is nulled, so a child's destructor never calls back
    // into ExtractObject on this object.
    const QList<TPermaCodeObject*> children = std::exchange(objects_, {});
    for (TPermaCodeObject* child : children) {
        child->owner_ = nullptr;
        delete child;
    }
}

TPermaCodeModule* TPermaCodeObject::GetModule() const
{
    return owner_ ? owner_->Module() : nullptr;
}

QString TPermaCodeObject::AsString()
{
    // Write sets this object's span to offsets in the temporary writer, so AsString replaces
    // startPos_ and endPos_.
    TPermaCodeWriter writer;
    WriteObject(writer);
    return writer.DataString();
}

void TPermaCodeObject::SetAsString(const QString& value)
{
    TPermaCodeReader reader(value);
    // In the same way, Read sets the span to positions within value.
    Read(reader);
}

int TPermaCodeObject::AddObject(TPermaCodeObject* child)
{
    if (!child)
        return -1;
    // A child of another owner leaves that owner's list first.
    if (child->owner_ && child->owner_ != this)
        child->owner_->ExtractObject(child);
    objects_.append(child);
    child->owner_ = this;
    // Only a hint for IndexOfObject; later siblings keep their stored index even when this list
    // changes.
    child->ownerIndex_ = objects_.size() - 1;
    // AttachShiftLog settles the child against its old log before it follows this one.
    child->AttachShiftLog(shiftLog_);
    return int(objects_.size()) - 1;
}

void TPermaCodeObject::InsertObject(int index, TPermaCodeObject* child)
{
    if (!child)
        return;
    if (child->owner_)
        child->owner_->ExtractObject(child);
    // The index is clamped: with 3 children, 10 appends at 3 and -2 inserts at 0.
    const qsizetype at = qBound(0, index, int(objects_.size()));
    objects_.insert(at, child);
    child->owner_ = this;
    child->ownerIndex_ = at;
    child->AttachShiftLog(shiftLog_);
}

qsizetype TPermaCodeObject::IndexOfObject(const TPermaCodeObject* child) const
{
    // Where the child was put, or a few places from it when others came or went before it since
    // (going first, as a deletion leaves the next ones a place lower); else a walk.
    constexpr qsizetype nearby = 4;
    const qsizetype put = child->ownerIndex_;
    const qsizetype size = objects_.size();
    // Child put at 5 after two earlier siblings were removed: step 0 checks 5, step 1 checks 4 and
    // 6, step 2 finds it at 3. A child more than 4 places from its hint needs the linear walk.
    for (qsizetype step = 0; step <= nearby; ++step) {
        if (put - step >= 0 && put - step < size && objects_[put - step] == child)
            return put - step;
        if (step > 0 && put + step >= 0 && put + step < size && objects_[put + step] == child)
            return put + step;
    }
    return objects_.indexOf(child);
}

void TPermaCodeObject::ExtractObject(TPermaCodeObject* child)
{
    if (const qsizetype at = IndexOfObject(child); at >= 0) {
        // Later siblings move down by one, which is the drift the nearby search allows for.
        objects_.remove(at);
        child->owner_ = nullptr;
        child->AttachShiftLog(nullptr);
    }
}

void TPermaCodeObject::DestroyObject(TPermaCodeObject* child)
{
    if (!child)
        return;
    // Delete runs while the child is still in the tree. The destructor then takes it out of its
    // owner.
    child->Delete();
    delete child;
}

void TPermaCodeObject::Clear()
{
    InternalClear();
    FreeObjects();
}

TPermaCodeObject* TPermaCodeObject::Find(const QString& name) const
{
    // Direct children only; the first match wins.
    for (TPermaCodeObject* child : objects_)
        if (SameTextAscii(child->Name(), name))
            return child;
    return nullptr;
}

TPermaCodeObject* TPermaCodeObject::FindFirst(TClass cls) const
{
    for (TPermaCodeObject* child : objects_)
        if (child->ClassType() == cls)
            return child;
    return nullptr;
}

TPermaCodeObject* TPermaCodeObject::FindLast(TClass cls) const
{
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        if ((*it)->ClassType() == cls)
            return *it;
    return nullptr;
}

bool TPermaCodeObject::FindNearest(const QList<TPermaCodeObject*>& list, TPermaCodeObject* instance,
                                   const TCompare& compare, const TFilter& filter, TPermaCodeObject*& prior,
                                   TPermaCodeObject*& next)
{
    // The neighbours of instance in the stable order of compare (by name when none): the objects
    // filter accepts, instance where it stands in list or else last. Ties keep the list's order.
    const auto order = [&](TPermaCodeObject* a, TPermaCodeObject* b) {
        return compare ? compare(a, b) : CompareTextAscii(a->Name(), b->Name());
    };
    // An instance that is not in list counts as standing after every object, so ties all fall
    // before it.
    qsizetype self = list.indexOf(instance);
    if (self < 0)
        self = list.size();
    prior = nullptr;
    next = nullptr;
    for (qsizetype i = 0; i < list.size(); ++i) {
        TPermaCodeObject* object = list[i];
        // The filter never rejects instance itself, only the other objects.
        if (i == self || (object != instance && filter && !filter(object)))
            continue;
        const int placed = order(object, instance);
        // Names A, B, B (instance, at 2), B, C: the B at 1 ties and comes earlier, so it is a
        // prior candidate; the B at 3 is a next candidate. The >= makes the closest tie in list
        // order win as prior, and the < keeps the earliest as next.
        if (placed < 0 || (placed == 0 && i < self)) {
            if (!prior || order(object, prior) >= 0)
                prior = object;
        } else if (!next || order(object, next) < 0) {
            next = object;
        }
    }
    return prior || next;
}

void TPermaCodeObject::Assign(const TPersistent* source)
{
    // An object of the same class is one without asking what it derives from.
    const auto* original = source && typeid(*source) == typeid(*this) ? static_cast<const TPermaCodeObject*>(source)
                                                                      : dynamic_cast<const TPermaCodeObject*>(source);
    if (original) {
        SetName(original->Name());
        // The source's ends are settled when read; SetSpan stores them without taking this
        // object's logged shifts.
        SetSpan(original->StartPos(), original->EndPos());
        return;
    }
    TPersistent::Assign(source);
}

void TPermaCodeObject::Read(TPermaCodeReader& reader)
{
    SetStartPos(reader.Here());
    InternalRead(reader);
    SetEndPos(reader.Here());
}

void TPermaCodeObject::ReadObjects(TPermaCodeReader& reader, TPermaCodeObjectClasses classes)
{
    while (!reader.Finished()) {
        // Saved before SkipSpace so that, when no class matches, the skipped space is given back.
        const TPermaTextPos at = reader.Here();
        reader.SkipSpace();
        const TPermaCodeObjectClass* found = nullptr;
        // Order matters: the first class in classes that matches wins.
        for (const TPermaCodeObjectClass* cls : classes)
            if (cls->AtInstance(reader)) {
                found = cls;
                break;
            }
        if (!found) {
            reader.Restore(at);
            return;
        }
        found->Create(this)->Read(reader);
        // An instance that read nothing would be found again at the same place.
        if (reader.Here().Offset == at.Offset)
            return;
    }
}

void TPermaCodeObject::Write(TPermaCodeWriter& writer)
{
    // An empty object gets no margin and a zero-width span at the writer's position.
    WriteBy(writer, [&] { InternalWrite(writer); });
}

void TPermaCodeObject::WriteObjects(TPermaCodeWriter& writer)
{
    // Walks a copy, so a child may add or remove siblings while the loop runs.
    for (TPermaCodeObject* child : QList(objects_))
        child->Write(writer);
}

void TPermaCodeObject::Fixup()
{
    for (TPermaCodeObject* child : QList(objects_))
        child->Fixup();
}

void TPermaCodeObject::Organize()
{
    for (TPermaCodeObject* child : QList(objects_))
        child->Organize();
}

void TPermaCodeObject::Reset()
{
    for (TPermaCodeObject* child : QList(objects_))
        child->Reset();
}

void TPermaCodeObject::Sort()
{
    // Stable, so names that fold equal keep their order. ownerIndex_ hints are not updated here,
    // and IndexOfObject may fall back to its walk.
    std::stable_sort(objects_.begin(), objects_.end(), [](TPermaCodeObject* a, TPermaCodeObject* b) {
        return FoldAsciiText(a->Name()) < FoldAsciiText(b->Name());
    });
}

void TPermaCodeObject::Lock()
{
    // Counts nest and spread to the whole subtree, so each Lock needs a matching Unlock.
    for (TPermaCodeObject* child : objects_)
        child->Lock();
    ++lockCount_;
}

void TPermaCodeObject::Unlock()
{
    // An unlocked object leaves its children's counts alone.
    if (!IsLocked())
        return;
    for (TPermaCodeObject* child : objects_)
        child->Unlock();
    --lockCount_;
}

void TPermaCodeObject::MovePos(TPermaTextPos& pos, const TPermaTextPos& origin, const TPermaTextPos& delta,
                               bool moveOrigin)
{
    // Offset 0 marks an unfiled position and never moves. With origin offset 10 and delta 5,
    // offset 12 becomes 17, and offset 10 moves only when moveOrigin is set. Line and column get
    // the delta too.
    const bool after = pos.Offset != 0 && pos.Offset > origin.Offset;
    const bool atOrigin = pos == origin && moveOrigin;
    if (!after && !atOrigin)
        return;
    pos.Offset += delta.Offset;
    pos.Line += delta.Line;
    pos.Column += delta.Column;
}

void TPermaCodeObject::Move(const TPermaTextPos& origin, const TPermaTextPos& delta, bool moveOrigin)
{
    // A locked object skips its whole subtree; the children are not visited.
    if (IsLocked())
        return;
    // Logged shifts are taken first. Otherwise they would be applied later, on top of this direct
    // move.
    Settle();
    MovePos(startPos_, origin, delta, moveOrigin);
    MovePos(endPos_, origin, delta, moveOrigin);
    for (TPermaCodeObject* child : objects_)
        child->Move(origin, delta, moveOrigin);
}

void TPermaCodeObject::AttachShiftLog(TPermaCodeShiftLog* log)
{
    // A tree follows one log: children already on it are too.
    if (log == shiftLog_)
        return;
    Settle();
    shiftLog_ = log;
    // Shifts already in the new log count as seen and never move this object.
    shiftCount_ = log ? log->Count() : 0;
    // Read as it stands: an empty list that is asked for its items to write would be made anew.
    for (TPermaCodeObject* child : std::as_const(objects_))
        child->AttachShiftLog(log);
}

void TPermaCodeObject::SkipShifts(qsizetype from)
{
    if (shiftLog_) {
        // Takes only the shifts before from, then marks the rest as seen.
        TakeShifts(from);
        shiftCount_ = shiftLog_->Count();
    }
    for (TPermaCodeObject* child : std::as_const(objects_))
        child->SkipShifts(from);
}

void TPermaCodeObject::TakeShifts(qsizetype upto) const
{
    if (shiftCount_ >= upto)
        return;
    const TPermaCodeShiftLog::TShift* const shifts = &shiftLog_->Shifts(0);
    // The ends are moved here and stored once.
    qint64 start = startPos_.Offset;
    qint64 end = endPos_.Offset;
    // A shift behind both ends moves neither, nor does any after it up to the first that stands
    // lower. One before both ends and all it takes out moves both by its net growth.
    qint64 reach = qMax(start, end);
    qint64 low = qMin(start, end);
    for (qsizetype i = shiftCount_; i < upto; ++i) {
        const TPermaCodeShiftLog::TShift* const shift = shifts + i;
        // Shifts up to Lower stand at this At or after it, so they also lie past both ends. When
        // Lower is Unknown, i becomes Unknown and the loop ends.
        if (shift->At > reach) {
            // Back by one, as the loop steps on.
            i = shift->Lower - 1;
            continue;
        }
        // Example: At 10, Delta -3, Inserted 5 gives Beyond 13 and Net 2. Ends 20 and 30 become 22
        // and 32, the same result Applied gives.
        if (low > shift->Beyond) {
            start += shift->Net;
            end += shift->Net;
            reach += shift->Net;
            low += shift->Net;
            continue;
        }
        start = TPermaCodeShiftLog::Applied(*shift, start);
        end = TPermaCodeShiftLog::Applied(*shift, end);
        reach = qMax(start, end);
        low = qMin(start, end);
    }
    // Only offsets are shifted; Line and Column stay as they were last set.
    startPos_.Offset = start;
    endPos_.Offset = end;
    shiftCount_ = upto;
}

// --- TPermaCodeObjectLink ---------------------------------------------------------------

TPermaCodeObjectLink::TPermaCodeObjectLink(TPermaCodeObject* owner) : owner_(owner) {}

TPermaCodeObjectLink::~TPermaCodeObjectLink()
{
    Unchain();
}

TPermaCodeObject* TPermaCodeObjectLink::Instance()
{
    // Resolve may find nothing, so the result can still be null.
    if (!instance_)
        Resolve();
    return instance_;
}

void TPermaCodeObjectLink::Unchain()
{
    if (!instance_)
        return;
    (priorLinked_ ? priorLinked_->nextLinked_ : instance_->linkedBy_) = nextLinked_;
    if (nextLinked_)
        nextLinked_->priorLinked_ = priorLinked_;
    priorLinked_ = nullptr;
    nextLinked_ = nullptr;
}

void TPermaCodeObjectLink::Link(TPermaCodeObject* value)
{
    Unchain();
    instance_ = value;
    if (instance_) {
        // The new link is pushed at the head of the instance's chain.
        nextLinked_ = std::exchange(instance_->linkedBy_, this);
        if (nextLinked_)
            nextLinked_->priorLinked_ = this;
    }
}

void TPermaCodeObjectLink::SetInstance(TPermaCodeObject* value)
{
    if (value != instance_)
        InternalSetInstance(value);
}

void TPermaCodeObjectLink::InternalSetInstance(TPermaCodeObject* value)
{
    // DetachInstance sees the old instance still linked, and AttachInstance sees the new one.
    if (instance_)
        DetachInstance();
    Link(value);
    if (instance_)
        AttachInstance();
    else
        name_.clear();
}

QString TPermaCodeObjectLink::Name() const
{
    return instance_ ? instance_->Name() : name_;
}

void TPermaCodeObjectLink::SetName(const QString& value)
{
    // The name held is compared where it stands.
    if (instance_ ? SameTextAscii(value, instance_->Name()) : SameTextAscii(value, name_)) {
        // Only an unlinked link takes a same-name spelling change; a linked instance's name is
        // left unchanged.
        if (!instance_)
            name_ = value;
        return;
    }
    // A different name drops the link. A new instance is only found by a later Instance() or
    // Resolve().
    if (instance_) {
        DetachInstance();
        Link(nullptr);
    }
    name_ = value;
}

void TPermaCodeObjectLink::Resolve()
{
    // An empty name resolves nothing and leaves any current link as it is.
    if (!name_.isEmpty())
        Link(InternalResolve());
}

TPermaCodeModule* TPermaCodeObjectLink::Module() const
{
    return owner_ ? owner_->Module() : nullptr;
}

// --- TPermaCodeText ---------------------------------------------------------------------

CORVIX_DEFINE_CODE_CLASS(TPermaCodeText, "", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeBody, "", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeUses, "", &TPermaCodeObjectClass::IdentifierTest)

void TPermaCodeText::Assign(const TPersistent* source)
{
    TPermaCodeObject::Assign(source);
    // Lines are copied only from a TPermaCodeText or a class derived from it, such as
    // TPermaCodeBody.
    if (const auto* original = CodeCast<TPermaCodeText>(source))
        lines_.Assign(&original->lines_);
}

void TPermaCodeText::Reset()
{
    TPermaCodeObject::Reset();
    // Children are reset before the lines are emptied.
    lines_.Clear();
}

void TPermaCodeText::InternalWrite(TPermaCodeWriter& writer)
{
    for (int i = 0; i < lines_.Count(); ++i)
        writer.WriteLn(lines_.Strings(i));
}

void TPermaCodeUses::InternalWrite(TPermaCodeWriter& writer)
{
    // Only the unit name is written, with no line end.
    writer.Write(Name());
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeBase.cpp"
