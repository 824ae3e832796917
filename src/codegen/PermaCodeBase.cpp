#include "PermaCodeBase.h"

#include "AsciiText.h"
#include "PermaStringStream.h"

#include <QScopeGuard>

#include <algorithm>

namespace corvix {

// --- TPermaCodeObjectClass --------------------------------------------------------------

bool TPermaCodeObjectClass::IsIdentifier(const QString& Token) const
{
    return SameTextAscii(Token, Identifier);
}

bool TPermaCodeObjectClass::InternalAtIdentifier(TPermaCodeReader& Reader) const
{
    return IsIdentifier(Reader.ReadToken());
}

bool TPermaCodeObjectClass::AtIdentifier(TPermaCodeReader& Reader) const
{
    const TPermaTextPos at = Reader.Here();
    const auto restore = qScopeGuard([&] { Reader.Restore(at); });
    return InternalAtIdentifier(Reader);
}

bool TPermaCodeObjectClass::AtInstance(TPermaCodeReader& Reader) const
{
    QString name;
    return AtInstance(Reader, name);
}

bool TPermaCodeObjectClass::AtInstance(TPermaCodeReader& Reader, QString& Name) const
{
    const TPermaTextPos at = Reader.Here();
    const auto restore = qScopeGuard([&] { Reader.Restore(at); });
    Name.clear();
    return InternalAtInstance(*this, Reader, Name);
}

bool TPermaCodeObjectClass::IdentifierTest(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    Name.clear();
    return Self.InternalAtIdentifier(Reader);
}

// --- TPermaCodeObject -------------------------------------------------------------------

CORVIX_DEFINE_CODE_CLASS(TPermaCodeObject, "", &TPermaCodeObjectClass::IdentifierTest)

TPermaCodeObject::TPermaCodeObject(TPermaCodeObject* AOwner)
{
    if (AOwner)
        AOwner->AddObject(this);
}

TPermaCodeObject::~TPermaCodeObject()
{
    FreeObjects();
    for (TPermaCodeObjectLink* link : std::exchange(linkedBy_, {}))
        link->instance_ = nullptr;
    if (owner_)
        owner_->ExtractObject(this);
}

void TPermaCodeObject::FreeObjects()
{
    for (TPermaCodeObject* child : std::exchange(objects_, {})) {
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
    TPermaCodeWriter writer;
    WriteObject(writer);
    return writer.DataString();
}

void TPermaCodeObject::SetAsString(const QString& value)
{
    TPermaCodeReader reader(value);
    Read(reader);
}

int TPermaCodeObject::AddObject(TPermaCodeObject* Child)
{
    if (!Child)
        return -1;
    if (Child->owner_ && Child->owner_ != this)
        Child->owner_->ExtractObject(Child);
    objects_.append(Child);
    Child->owner_ = this;
    Child->AttachShiftLog(shiftLog_);
    Changed();
    return int(objects_.size()) - 1;
}

void TPermaCodeObject::InsertObject(int Index, TPermaCodeObject* Child)
{
    if (!Child)
        return;
    if (Child->owner_)
        Child->owner_->ExtractObject(Child);
    objects_.insert(qBound(0, Index, int(objects_.size())), Child);
    Child->owner_ = this;
    Child->AttachShiftLog(shiftLog_);
}

void TPermaCodeObject::ExtractObject(TPermaCodeObject* Child)
{
    if (objects_.removeOne(Child)) {
        Child->owner_ = nullptr;
        Child->AttachShiftLog(nullptr);
        Changed();
    }
}

void TPermaCodeObject::DestroyObject(TPermaCodeObject* Child)
{
    if (!Child)
        return;
    Child->Delete();
    delete Child;
}

void TPermaCodeObject::Clear()
{
    InternalClear();
    FreeObjects();
}

void TPermaCodeObject::Changed()
{
    for (TPermaCodeObject* object = this; object; object = object->owner_)
        object->InternalChanged();
}

TPermaCodeObject* TPermaCodeObject::Find(const QString& AName) const
{
    for (TPermaCodeObject* child : objects_)
        if (SameTextAscii(child->Name(), AName))
            return child;
    return nullptr;
}

TPermaCodeObject* TPermaCodeObject::FindFirst(TClass AClass) const
{
    for (TPermaCodeObject* child : objects_)
        if (child->ClassType() == AClass)
            return child;
    return nullptr;
}

TPermaCodeObject* TPermaCodeObject::FindLast(TClass AClass) const
{
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        if ((*it)->ClassType() == AClass)
            return *it;
    return nullptr;
}

bool TPermaCodeObject::FindNearest(const QList<TPermaCodeObject*>& List, TPermaCodeObject* Instance,
                                   const TCompare& Compare, const TFilter& Filter, TPermaCodeObject*& Prior,
                                   TPermaCodeObject*& Next)
{
    QList<TPermaCodeObject*> sorted;
    for (TPermaCodeObject* object : List)
        if (object == Instance || !Filter || Filter(object))
            sorted.append(object);
    if (!sorted.contains(Instance))
        sorted.append(Instance);
    const auto less = [&](TPermaCodeObject* a, TPermaCodeObject* b) {
        if (Compare)
            return Compare(a, b) < 0;
        return FoldAsciiText(a->Name()) < FoldAsciiText(b->Name());
    };
    std::stable_sort(sorted.begin(), sorted.end(), less);
    const qsizetype at = sorted.indexOf(Instance);
    Prior = at > 0 ? sorted[at - 1] : nullptr;
    Next = at + 1 < sorted.size() ? sorted[at + 1] : nullptr;
    return Prior || Next;
}

void TPermaCodeObject::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TPermaCodeObject*>(Source)) {
        SetName(source->Name());
        SetStartPos(source->StartPos());
        SetEndPos(source->EndPos());
        return;
    }
    TPersistent::Assign(Source);
}

void TPermaCodeObject::Read(TPermaCodeReader& Reader)
{
    SetStartPos(Reader.Here());
    InternalRead(Reader);
    SetEndPos(Reader.Here());
}

void TPermaCodeObject::ReadObjects(TPermaCodeReader& Reader, TPermaCodeObjectClasses Classes)
{
    while (!Reader.Finished()) {
        const TPermaTextPos at = Reader.Here();
        Reader.SkipSpace();
        const TPermaCodeObjectClass* found = nullptr;
        for (const TPermaCodeObjectClass* cls : Classes)
            if (cls->AtInstance(Reader)) {
                found = cls;
                break;
            }
        if (!found) {
            Reader.Restore(at);
            return;
        }
        found->Create(this)->Read(Reader);
        // An instance that read nothing would be found again at the same place.
        if (Reader.Here().Offset == at.Offset)
            return;
    }
}

void TPermaCodeObject::Write(TPermaCodeWriter& Writer)
{
    if (IsEmpty()) {
        SetStartPos(Writer.Position());
    } else {
        Writer.WriteMargin();
        SetStartPos(Writer.Position());
        InternalWrite(Writer);
    }
    SetEndPos(Writer.Position());
}

void TPermaCodeObject::WriteObjects(TPermaCodeWriter& Writer)
{
    for (TPermaCodeObject* child : QList(objects_))
        child->Write(Writer);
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
    std::stable_sort(objects_.begin(), objects_.end(), [](TPermaCodeObject* a, TPermaCodeObject* b) {
        return FoldAsciiText(a->Name()) < FoldAsciiText(b->Name());
    });
}

void TPermaCodeObject::Lock()
{
    for (TPermaCodeObject* child : objects_)
        child->Lock();
    ++lockCount_;
}

void TPermaCodeObject::Unlock()
{
    if (!IsLocked())
        return;
    for (TPermaCodeObject* child : objects_)
        child->Unlock();
    --lockCount_;
}

void TPermaCodeObject::MovePos(TPermaTextPos& pos, const TPermaTextPos& origin, const TPermaTextPos& delta,
                               bool moveOrigin)
{
    const bool after = pos.Offset != 0 && pos.Offset > origin.Offset;
    const bool atOrigin = pos == origin && moveOrigin;
    if (!after && !atOrigin)
        return;
    pos.Offset += delta.Offset;
    pos.Line += delta.Line;
    pos.Column += delta.Column;
}

void TPermaCodeObject::Move(const TPermaTextPos& Origin, const TPermaTextPos& Delta, bool MoveOrigin)
{
    if (IsLocked())
        return;
    Settle();
    MovePos(startPos_, Origin, Delta, MoveOrigin);
    MovePos(endPos_, Origin, Delta, MoveOrigin);
    for (TPermaCodeObject* child : objects_)
        child->Move(Origin, Delta, MoveOrigin);
}

void TPermaCodeObject::AttachShiftLog(TPermaCodeShiftLog* Log)
{
    // A tree follows one log: children already on it are too.
    if (Log == shiftLog_)
        return;
    Settle();
    shiftLog_ = Log;
    shiftCount_ = Log ? Log->Count() : 0;
    for (TPermaCodeObject* child : objects_)
        child->AttachShiftLog(Log);
}

void TPermaCodeObject::SkipShifts(qsizetype From)
{
    if (shiftLog_) {
        TakeShifts(From);
        shiftCount_ = shiftLog_->Count();
    }
    for (TPermaCodeObject* child : objects_)
        child->SkipShifts(From);
}

void TPermaCodeObject::TakeShifts(qsizetype Upto) const
{
    for (; shiftCount_ < Upto; ++shiftCount_) {
        const TPermaCodeShiftLog::TShift& shift = shiftLog_->Shifts(shiftCount_);
        TPermaCodeShiftLog::Apply(shift, startPos_);
        TPermaCodeShiftLog::Apply(shift, endPos_);
    }
}

void TPermaCodeShiftLog::Apply(const TShift& shift, TPermaTextPos& pos)
{
    if (pos.Offset == 0)
        return;
    if (shift.Delta > 0) {
        if (pos.Offset > shift.At || (pos.Offset == shift.At && shift.AtPos))
            pos.Offset += shift.Delta;
    } else if (pos.Offset > shift.At) {
        pos.Offset = qMax(shift.At, pos.Offset + shift.Delta);
    }
}

// --- TPermaCodeObjectLink ---------------------------------------------------------------

TPermaCodeObjectLink::TPermaCodeObjectLink(TPermaCodeObject* AOwner) : owner_(AOwner) {}

TPermaCodeObjectLink::~TPermaCodeObjectLink()
{
    if (instance_)
        instance_->linkedBy_.removeOne(this);
}

TPermaCodeObject* TPermaCodeObjectLink::Instance()
{
    if (!instance_)
        Resolve();
    return instance_;
}

void TPermaCodeObjectLink::Link(TPermaCodeObject* value)
{
    if (instance_)
        instance_->linkedBy_.removeOne(this);
    instance_ = value;
    if (instance_)
        instance_->linkedBy_.append(this);
}

void TPermaCodeObjectLink::SetInstance(TPermaCodeObject* value)
{
    if (value != instance_)
        InternalSetInstance(value);
}

void TPermaCodeObjectLink::InternalSetInstance(TPermaCodeObject* value)
{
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
    if (SameTextAscii(value, Name())) {
        if (!instance_)
            name_ = value;
        return;
    }
    if (instance_) {
        DetachInstance();
        Link(nullptr);
    }
    name_ = value;
}

void TPermaCodeObjectLink::Resolve()
{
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

void TPermaCodeText::Assign(const TPersistent* Source)
{
    TPermaCodeObject::Assign(Source);
    if (const auto* source = dynamic_cast<const TPermaCodeText*>(Source))
        lines_.Assign(&source->lines_);
}

void TPermaCodeText::Reset()
{
    TPermaCodeObject::Reset();
    lines_.Clear();
}

void TPermaCodeText::InternalWrite(TPermaCodeWriter& Writer)
{
    for (int i = 0; i < lines_.Count(); ++i)
        Writer.WriteLn(lines_.Strings(i));
}

void TPermaCodeUses::InternalWrite(TPermaCodeWriter& Writer)
{
    Writer.Write(Name());
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeBase.cpp"
