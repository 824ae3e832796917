/*
 * Models Pascal-style class declarations in a code tree, reading "Name = class(Base, interfaces) …
 * end;" text and writing it back, and answers member and neighbour queries over it. A class owns
 * divisions (visibility sections), each a member list. Divisions add themselves to their class's
 * divisions_ when built and take themselves out when destroyed. The base class is held by a
 * base-class link that keeps the base's name while it is unresolved, refuses cycles, and records
 * the class in its base's subClasses_. Lookups that found no class are memoized against a version
 * of class names. Neighbour searches rank members by kind and then name in one pass with
 * TNearestMembers; forward, class-of and interface declarations are told apart by the tokens after
 * "=".
 */
#include "PermaCodeClasses.h"

#include "AsciiText.h"
#include "PermaCodeProject.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeSections.h"
#include "TextBytes.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

namespace corvix {

namespace {

// Case is ignored only for ASCII letters, so "END" matches "end".
bool IsWord(const QString& token, QStringView word)
{
    return SameTextAscii(token, word);
}

// "Name" "=" "class" (any case); the next token is left to read.
bool AtClassKeyword(TPermaCodeReader& reader)
{
    // Reads up to three tokens and stops at the first that fails: for "TFoo = record" it reads
    // TFoo, "=" and "record" and returns false. The reader is left past what was read.
    const QString name = reader.ReadToken();
    return !name.isEmpty() && TPermaCodeReader::IsIdentChar(name[0]) && reader.ReadToken() == u'=' &&
           IsWord(reader.ReadToken(), u"class");
}

// Fields, then methods, then properties (other members with fields), the member's class known.
Q_ALWAYS_INLINE int MemberKindOf(const TPermaCodeObject* member, TClass cls)
{
    // The members' own classes answer at once; a class derived from one is asked what it is.
    if (cls == &TPermaCodeField::staticMetaObject)
        return 0;
    if (cls == &TPermaCodeMethod::staticMetaObject)
        return 1;
    if (cls == &TPermaCodeProperty::staticMetaObject)
        return 2;
    if (CodeCast<TPermaCodeMethod>(member))
        return 1;
    if (CodeCast<TPermaCodeProperty>(member))
        return 2;
    // Anything else, attributes included, counts as a field (kind 0).
    return 0;
}

int MemberKind(const TPermaCodeObject* member)
{
    // For callers that do not already hold the member's class; the pass loops fetch it once and
    // call MemberKindOf.
    return MemberKindOf(member, member->ClassType());
}

}  // namespace

// --- Division ---------------------------------------------------------------------------

CORVIX_DEFINE_CODE_CLASS(TPermaCodeDivision, "", &TPermaCodeDivision::DivisionAtInstance)

TPermaCodeDivision::TPermaCodeDivision(TPermaCodeObject* owner) : TPermaCodeMembers(owner)
{
    // Only an owner that is a class gets the division in its list; for any other owner class_
    // stays null and the destructor skips the removal.
    if ((class_ = dynamic_cast<TPermaCodeClass*>(owner)))
        class_->divisions_.append(this);
}

TPermaCodeDivision::~TPermaCodeDivision()
{
    // Frees the division's members first, then takes the division out of the class so MembersOf
    // and the searches no longer walk it.
    FreeObjects();
    if (class_)
        class_->divisions_.removeOne(this);
}

TPermaCodeClass* TPermaCodeDivision::OwnerClass() const
{
    return class_;
}

QString TPermaCodeDivision::VisibilityWord(TPermaCodeVisibility visibility)
{
    // Takes the enumerator's name, drops its two-letter prefix and lowercases it: viPublished
    // gives "Published", then "published".
    return QString::fromLatin1(QMetaEnum::fromType<TPermaCodeVisibility>().valueToKey(visibility)).mid(2).toLower();
}

bool TPermaCodeDivision::IsVisibilityWord(const QString& token, TPermaCodeVisibility* visibility)
{
    // viDefault is not a candidate, so it never matches a word; a division with no heading keeps
    // viDefault.
    for (const TPermaCodeVisibility candidate : {viPrivate, viProtected, viPublic, viPublished})
        if (IsWord(token, VisibilityWord(candidate))) {
            if (visibility)
                *visibility = candidate;
            return true;
        }
    return false;
}

bool TPermaCodeDivision::DivisionAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    const TPermaTextPos at = reader.Here();
    // A visibility word starts a division. Otherwise the position is restored and the plain
    // member-list test decides, so members with no heading still form a default division.
    if (IsVisibilityWord(reader.ReadToken()))
        return true;
    reader.Restore(at);
    return TPermaCodeMembers::CodeClass().InternalAtInstance(TPermaCodeMembers::CodeClass(), reader, name);
}

TPermaCodeMember* TPermaCodeDivision::AddMember(const TPermaCodeObjectClass& cls)
{
    // The new member is owned by this division and takes its visibility; the static_cast requires
    // cls to create a TPermaCodeMember.
    auto* member = static_cast<TPermaCodeMember*>(cls.Create(this));
    member->SetVisibility(visibility_);
    return member;
}

TPermaCodeField* TPermaCodeDivision::AddField()
{
    return static_cast<TPermaCodeField*>(AddMember(TPermaCodeField::CodeClass()));
}

TPermaCodeMethod* TPermaCodeDivision::AddMethod()
{
    return static_cast<TPermaCodeMethod*>(AddMember(TPermaCodeMethod::CodeClass()));
}

TPermaCodeProperty* TPermaCodeDivision::AddProperty()
{
    return static_cast<TPermaCodeProperty*>(AddMember(TPermaCodeProperty::CodeClass()));
}

void TPermaCodeDivision::InternalRead(TPermaCodeReader& reader)
{
    const TPermaTextPos at = reader.Here();
    TPermaCodeVisibility visibility = viDefault;
    // With no visibility word the token is put back so the member reader sees it, and the division
    // stays viDefault.
    if (!IsVisibilityWord(reader.ReadToken(), &visibility))
        reader.Restore(at);
    visibility_ = visibility;
    TPermaCodeMembers::InternalRead(reader);
    // After reading, every member is given the division's visibility, whatever it held before.
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetVisibility(visibility_);
}

void TPermaCodeDivision::InternalWrite(TPermaCodeWriter& writer)
{
    // A default division writes no heading line, matching InternalRead, which accepts members
    // without a visibility word.
    if (visibility_ != viDefault)
        writer.WriteLn(Name());
    writer.Indent();
    // Unindents even when writing the members throws, so the writer's indent stays balanced.
    const auto unindent = Finally([&] { writer.Unindent(); });
    TPermaCodeMembers::InternalWrite(writer);
}

// --- Class links ------------------------------------------------------------------------

TPermaCodeClass* TPermaCodeClassLink::ClassInstance()
{
    // The memo holds the very string the link holds while that name stands.
    if (!LinkedInstance() && missedAt_ != 0 && missedName_.constData() == KeptName().constData() &&
        missedName_.size() == KeptName().size() && missedIn_ == Module() &&
        !CodeClassNameGivenSince(missedSlot_, missedAt_))
        return nullptr;
    // The memo short-cuts the lookup only for the same kept string, the same module, and no class
    // name given in its slot since the miss; otherwise Instance() is asked.
    return static_cast<TPermaCodeClass*>(Instance());
}

bool TPermaCodeClassLink::StillMissedIn(TPermaCodeModule* module) const
{
    // A missedAt_ of 0 means no memo, so this answers false after a successful lookup.
    return missedAt_ != 0 && missedIn_ == module && !CodeClassNameGivenSince(missedSlot_, missedAt_);
}

TPermaCodeObject* TPermaCodeClassLink::InternalResolve()
{
    TPermaCodeModule* module = Module();
    if (!module)
        return nullptr;
    const QString name = Name();
    // The same name already missed in this module, with no class of that name slot named since, is
    // not searched again.
    if (missedName_ == name && StillMissedIn(module))
        return nullptr;
    // The version is taken before FindClass, so the memo is dated no later than the search it
    // records.
    const quint64 version = CodeClassNamesVersion();
    TPermaCodeClass* found = module->FindClass(name);
    // A successful lookup clears all four memo fields; a miss records the version, the name's
    // slot, the module and the name.
    missedAt_ = found ? 0 : version;
    missedSlot_ = found ? 0 : CodeClassNameSlot(name);
    missedIn_ = found ? nullptr : module;
    missedName_ = found ? QString() : name;
    return found;
}

void TPermaCodeBaseClassLink::Forget()
{
    const QString name = Name();
    // SetName puts the saved name back after the instance is dropped, so the link falls back to an
    // unresolved name.
    SetInstance(nullptr);
    SetName(name);
}

void TPermaCodeBaseClassLink::InternalSetInstance(TPermaCodeObject* value)
{
    auto* owner = static_cast<TPermaCodeClass*>(Owner());
    auto* base = dynamic_cast<TPermaCodeClass*>(value);
    // Null passes through to clear the link. A non-class value, or a base that already derives
    // from the owner, is refused. If B's base is A, then giving A the base B fails because B
    // derives from A. A class as its own base fails because DerivesFrom counts the class itself.
    if (value && (!base || base->DerivesFrom(owner)))
        return;
    TPermaCodeClassLink::InternalSetInstance(value);
}

void TPermaCodeBaseClassLink::AttachInstance()
{
    auto* owner = static_cast<TPermaCodeClass*>(Owner());
    auto* base = static_cast<TPermaCodeClass*>(LinkedInstance());
    // The owner is listed once in its base's subclasses, and its metadata is attached to the
    // base's metadata.
    if (!base->subClasses_.contains(owner))
        base->subClasses_.append(owner);
    owner->MetadataInfo()->AttachTo(base->MetadataInfo());
}

void TPermaCodeBaseClassLink::DetachInstance()
{
    auto* owner = static_cast<TPermaCodeClass*>(Owner());
    auto* base = static_cast<TPermaCodeClass*>(LinkedInstance());
    // The base's name is read before unlinking, so the owner's metadata keeps it as its parent
    // name once detached.
    const QString name = base->Name();
    base->subClasses_.removeOne(owner);
    owner->MetadataInfo()->AttachTo(nullptr);
    owner->Metadata()->SetParentName(name);
}

TPermaCodeObject* TPermaCodeBaseClassLink::InternalResolve()
{
    // SetInstance can refuse the found class (a cycle), so the result is whatever the link holds
    // afterwards, not what the lookup found.
    TPermaCodeObject* found = TPermaCodeClassLink::InternalResolve();
    if (found && found != LinkedInstance())
        SetInstance(found);
    return LinkedInstance();
}

// --- Class ------------------------------------------------------------------------------

bool TPermaCodeClass::ClassAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    if (!AtClassKeyword(reader))
        return false;
    // "Name = class" is a class body unless ";" (a forward declaration) or "of" (a class
    // reference) follows; those two go to TPermaCodeClassForward and TPermaCodeClassRef.
    const QString next = reader.ReadToken();
    return next != u';' && !IsWord(next, u"of");
}

CORVIX_DEFINE_CODE_CLASS(TPermaCodeClass, "class", &TPermaCodeClass::ClassAtInstance)

TPermaCodeClass::TPermaCodeClass(TPermaCodeObject* owner)
    : TPermaCodeType(owner),
      baseLink_(std::make_unique<TPermaCodeBaseClassLink>(this)),
      metadataInfo_(new TPermaCodeMetadataInfo(this))
{}

// Subclasses are walked over a copy of subClasses_, so the loop is not disturbed if a Forget
// changes the list.
TPermaCodeClass::~TPermaCodeClass()
{
    // Subclasses keep this class's name as their base-class name.
    for (TPermaCodeClass* subClass : QList(subClasses_))
        subClass->baseLink_->Forget();
    baseLink_->Forget();
    FreeObjects();
}

QString TPermaCodeClass::BaseClassName() const
{
    return baseLink_->Name();
}

QStringView TPermaCodeClass::BaseClassNameView() const
{
    // The linked class's current name wins; the kept name is used only while the base is
    // unresolved. The view lives as long as that string does.
    if (TPermaCodeObject* base = baseLink_->LinkedInstance())
        return static_cast<TPermaCodeClass*>(base)->NameView();
    return baseLink_->KeptName();
}

void TPermaCodeClass::SetBaseClassName(const QString& value)
{
    baseLink_->SetName(value);
    // Only names the base and records it as the metadata's parent name; the link is resolved
    // later, in Fixup.
    Metadata()->SetParentName(value);
}

TPermaCodeClass* TPermaCodeClass::BaseClass()
{
    // Null while the base is unresolved, including while a memoized miss stands.
    return baseLink_->ClassInstance();
}

void TPermaCodeClass::SetBaseClass(TPermaCodeClass* value)
{
    // Goes through the base link's checks, so a value that would make a cycle, or is not a class,
    // leaves the link as it was.
    baseLink_->SetInstance(value);
}

namespace {

// Whether the member, of class cls, is one of the kind (any member without a kind).
Q_ALWAYS_INLINE bool IsMemberOf(TPermaCodeMember* member, TClass cls, const TPermaCodeObjectClass* kind)
{
    // A null kind matches every member. The exact class matches its kind. The field kind also
    // takes any member that MemberKindOf counts as a field, other than RTTI attribute members. For
    // the method and property kinds only the exact class matches.
    return !kind || cls == kind->Class ||
           (kind->Class == &TPermaCodeField::staticMetaObject && MemberKindOf(member, cls) == 0 &&
            !CodeCast<TPermaCodeMemberRttiAttribute>(member));
}

Q_ALWAYS_INLINE bool IsMemberOf(TPermaCodeMember* member, const TPermaCodeObjectClass* kind)
{
    // With no kind, the member's class is not fetched.
    return !kind || IsMemberOf(member, member->ClassType(), kind);
}

}  // namespace

QList<TPermaCodeMember*> TPermaCodeClass::MembersOf(const TPermaCodeObjectClass* kind) const
{
    QList<TPermaCodeMember*> list;
    // The total across all divisions is an upper bound for the filtered list, so one reservation
    // suffices.
    qsizetype members = 0;
    for (TPermaCodeDivision* division : divisions_)
        members += division->Count();
    list.reserve(members);
    for (TPermaCodeDivision* division : divisions_)
        for (int i = 0; i < division->Count(); ++i) {
            TPermaCodeMember* member = division->Items(i);
            if (IsMemberOf(member, kind))
                list.append(member);
        }
    return list;
}

TPermaCodeMember* TPermaCodeClass::FindMemberOf(const TPermaCodeObjectClass& kind, const QString& name) const
{
    return FindMemberOf(kind, {}, name);
}

TPermaCodeMember* TPermaCodeClass::FindMemberOf(const TPermaCodeObjectClass& kind, QStringView prefix,
                                                QStringView name) const
{
    // The prefix lets callers find "prefix + name" without building the string: prefix "F" and
    // name "Count" match a member "fcount" of length 6, ignoring ASCII case.
    const qsizetype size = prefix.size() + name.size();
    for (TPermaCodeDivision* division : divisions_)
        for (int i = 0; i < division->Count(); ++i) {
            TPermaCodeMember* member = division->Items(i);
            const QStringView memberName = member->NameView();
            // The name first: it tells most members apart at once.
            if (memberName.size() == size &&
                (prefix.isEmpty() || SameTextAscii(memberName.first(prefix.size()), prefix)) &&
                SameTextAscii(memberName.sliced(prefix.size()), name) && IsMemberOf(member, &kind))
                return member;
        }
    return nullptr;
}

QList<TPermaCodeMember*> TPermaCodeClass::Members() const
{
    return MembersOf(nullptr);
}

QList<TPermaCodeMember*> TPermaCodeClass::Fields() const
{
    // Fields here include any member that is not a method, property or RTTI attribute (see
    // IsMemberOf).
    return MembersOf(&TPermaCodeField::CodeClass());
}

QList<TPermaCodeMember*> TPermaCodeClass::Methods() const
{
    return MembersOf(&TPermaCodeMethod::CodeClass());
}

QList<TPermaCodeMember*> TPermaCodeClass::Properties() const
{
    return MembersOf(&TPermaCodeProperty::CodeClass());
}

int TPermaCodeClass::MethodCount(int upTo) const
{
    int count = 0;
    // Counting stops at upTo within each division, so no count goes past upTo.
    for (TPermaCodeDivision* division : divisions_)
        for (int i = 0; i < division->Count() && count < upTo; ++i)
            if (IsMemberOf(division->Items(i), &TPermaCodeMethod::CodeClass()))
                ++count;
    return count;
}

bool TPermaCodeClass::HasOneMethod() const
{
    // An upTo of 2 stops at the second method, so a class with many methods is not counted
    // through.
    return MethodCount(2) == 1;
}

void TPermaCodeClass::SetSubClasses(int index, TPermaCodeClass* value)
{
    subClasses_[index] = value;
}

void TPermaCodeClass::RemoveSubClass(TPermaCodeClass* cls)
{
    // The subclass's link is forgotten, keeping the name, only when it still points here; the
    // removal then runs either way.
    if (cls && cls->baseLink_->LinkedInstance() == this)
        cls->baseLink_->Forget();
    subClasses_.removeOne(cls);
}

QString TPermaCodeClass::PascalUnitName() const
{
    TPermaCodeModule* module = Module();
    // Empty when the class is not in a module.
    return module ? module->PascalUnitName() : QString();
}

void TPermaCodeClass::SetPascalUnitName(const QString& value)
{
    TPermaCodeModule* module = Module();
    TPermaCodeProject* project = module ? module->Project() : nullptr;
    // Only a different module of that name in the same project receives the class, in its
    // interface section; an unknown name or the class's own module does nothing.
    TPermaCodeModule* target = project ? project->FindModule(value) : nullptr;
    if (target && target != module)
        target->InterfaceSection()->AddClass(this);
}

QString TPermaCodeClass::ImplementationComment() const
{
    // A class named TFoo gives "{ TFoo }".
    return QStringLiteral("{ %1 }").arg(Name());
}

QString TPermaCodeClass::ImplementationString() const
{
    QString text;
    // Each method with a routine adds CRLF, the routine's text and CRLF; methods without one add
    // nothing, and a class with none gives an empty string.
    for (TPermaCodeMember* member : Methods())
        if (TPermaCodeObject* proc = static_cast<TPermaCodeMethod*>(member)->Proc())
            text += QStringLiteral("\r\n") + proc->AsString() + QStringLiteral("\r\n");
    return text;
}

TPermaCodeDivision* TPermaCodeClass::AddDivision(TPermaCodeVisibility visibility)
{
    // The division's constructor appends it to divisions_, so it comes last until Sort orders
    // divisions by visibility.
    auto* division = new TPermaCodeDivision(this);
    division->SetVisibility(visibility);
    return division;
}

TPermaCodeMember* TPermaCodeClass::AddMember(const TPermaCodeObjectClass& cls, TPermaCodeVisibility visibility)
{
    // The first division of that visibility is reused; a new one is made only when none exists.
    TPermaCodeDivision* division = FindDivision(visibility);
    if (!division)
        division = AddDivision(visibility);
    return division->AddMember(cls);
}

TPermaCodeField* TPermaCodeClass::AddField(TPermaCodeVisibility visibility)
{
    return static_cast<TPermaCodeField*>(AddMember(TPermaCodeField::CodeClass(), visibility));
}

TPermaCodeMethod* TPermaCodeClass::AddMethod(TPermaCodeVisibility visibility)
{
    return static_cast<TPermaCodeMethod*>(AddMember(TPermaCodeMethod::CodeClass(), visibility));
}

TPermaCodeProperty* TPermaCodeClass::AddProperty(TPermaCodeVisibility visibility)
{
    return static_cast<TPermaCodeProperty*>(AddMember(TPermaCodeProperty::CodeClass(), visibility));
}

TPermaCodeAttribute* TPermaCodeClass::AddAttribute()
{
    // Attribute work is delegated to the class's metadata info, which Sort always lists as the
    // first child.
    return metadataInfo_->AddAttribute();
}

void TPermaCodeClass::AssignAttributes(const QList<TPermaCodeAttribute*>& list)
{
    metadataInfo_->AssignAttributes(list);
}

void TPermaCodeClass::CloneAttributes(QList<TPermaCodeAttribute*>& list) const
{
    metadataInfo_->CloneAttributes(list);
}

TPermaCodeAttribute* TPermaCodeClass::FindAttribute(const QString& name) const
{
    return metadataInfo_->FindAttribute(name);
}

TPermaCodeDivision* TPermaCodeClass::FindDivision(TPermaCodeVisibility visibility) const
{
    // The first division in divisions_ order wins; after reading, several divisions can share one
    // visibility.
    for (TPermaCodeDivision* division : divisions_)
        if (division->Visibility() == visibility)
            return division;
    return nullptr;
}

TPermaCodeMember* TPermaCodeClass::FindField(const QString& name) const
{
    return FindMemberOf(TPermaCodeField::CodeClass(), name);
}

TPermaCodeMember* TPermaCodeClass::FindField(QStringView prefix, QStringView name) const
{
    return FindMemberOf(TPermaCodeField::CodeClass(), prefix, name);
}

TPermaCodeMember* TPermaCodeClass::FindMethod(const QString& name) const
{
    return FindMemberOf(TPermaCodeMethod::CodeClass(), name);
}

TPermaCodeMember* TPermaCodeClass::FindProperty(const QString& name) const
{
    return FindMemberOf(TPermaCodeProperty::CodeClass(), name);
}

TPermaCodeMember* TPermaCodeClass::FindMember(const TPermaCodeObjectClass& cls, const QString& name) const
{
    // Unlike FindMemberOf, only the exact class matches, and the whole member list is built first.
    for (TPermaCodeMember* member : Members())
        if (member->ClassType() == cls.Class && SameTextAscii(member->Name(), name))
            return member;
    return nullptr;
}

bool TPermaCodeClass::FindNearestDivisions(TPermaCodeDivision* division, TPermaCodeDivision*& prior,
                                           TPermaCodeDivision*& next) const
{
    TPermaCodeObject* priorFound = nullptr;
    TPermaCodeObject* nextFound = nullptr;
    // The difference of the enumerator values ranks divisions in the order the visibilities are
    // declared.
    const auto byVisibility = [](TPermaCodeObject* a, TPermaCodeObject* b) {
        return int(static_cast<TPermaCodeDivision*>(a)->Visibility()) -
               int(static_cast<TPermaCodeDivision*>(b)->Visibility());
    };
    const bool result = FindNearest(QList<TPermaCodeObject*>(divisions_.begin(), divisions_.end()), division,
                                    byVisibility, {}, priorFound, nextFound);
    prior = static_cast<TPermaCodeDivision*>(priorFound);
    next = static_cast<TPermaCodeDivision*>(nextFound);
    return result;
}

namespace {

// The neighbours FindNearest gives by kind and then name, found in one pass over the members as
// they come, each asked its kind and name once: the members before instance's first place (all,
// when it has none) come before it on a tie.
class TNearestMembers {
public:
    // A list holding one visibility is kept as only_, so each member is tested by one comparison
    // instead of a search of the list. The instance's key is made once here.
    TNearestMembers(TPermaCodeMember* instance, const QList<TPermaCodeVisibility>& visibilities)
        : instance_(instance),
          visibilities_(visibilities),
          only_(visibilities.size() == 1 ? int(visibilities.front()) : -1),
          self_(MakeKey(MemberKind(instance), instance->NameView()))
    {}

    // The name is a view on the member's own, which the search leaves as it is. Head is the name's
    // first character folded (0 for none), which orders most names alone.
    struct TKey {
        int Kind = 0;
        char16_t Head = 0;
        QStringView Name;
    };
    static TKey MakeKey(int kind, QStringView name)
    {
        return {kind, name.isEmpty() ? char16_t(0) : FoldAscii(name.front()).unicode(), name};
    }

    // The member, of class cls; made whole where it is called, once for each member of a pass.
    Q_ALWAYS_INLINE void Take(TPermaCodeMember* member, TClass cls)
    {
        if (Passes(member))
            TakeKeyed(member, MakeKey(MemberKindOf(member, cls), member->NameView()));
    }
    // The same with the member's key, made by the caller already (for more than one search).
    Q_ALWAYS_INLINE void Take(TPermaCodeMember* member, const TKey& key)
    {
        if (Passes(member))
            TakeKeyed(member, key);
    }

private:
    // Whether the member is one to place: not the instance the first time it is met, and of the
    // visibilities.
    Q_ALWAYS_INLINE bool Passes(TPermaCodeMember* member)
    {
        // The first meeting with the instance is skipped and marks where it stands; a later
        // meeting with the same member is placed like any other, whatever its visibility.
        if (member == instance_ && !passedSelf_) {
            passedSelf_ = true;
            return false;
        }
        // Every other member must have one of the listed visibilities.
        return member == instance_ ||
               (only_ >= 0 ? int(member->Visibility()) == only_ : visibilities_.contains(member->Visibility()));
    }
    Q_ALWAYS_INLINE void TakeKeyed(TPermaCodeMember* member, const TKey& key)
    {
        // Members that sort below the instance, or tie with it before its place, compete for
        // prior, where the greatest wins and a later equal replaces an earlier one. All others
        // compete for next, where the smallest wins and the first of equals stays. For a method
        // "Load", the methods "Close", "Init" and "Save" give prior Init and next Save, and any
        // field ranks below every method.
        const int placed = Order(key, self_);
        if (placed < 0 || (placed == 0 && !passedSelf_)) {
            if (!prior_ || Order(key, priorKey_) >= 0) {
                prior_ = member;
                priorKey_ = key;
            }
        } else if (!next_ || Order(key, nextKey_) < 0) {
            next_ = member;
            nextKey_ = key;
        }
    }

public:
    // Neighbours found before, as a pass that met them would hold them.
    void Seed(TPermaCodeMember* prior, TPermaCodeMember* next)
    {
        // Keys are rebuilt for seeded neighbours; passedSelf_ stays false, so a member offered
        // afterwards that ties with the instance counts as before it.
        if ((prior_ = prior))
            priorKey_ = MakeKey(MemberKind(prior), prior->NameView());
        if ((next_ = next))
            nextKey_ = MakeKey(MemberKind(next), next->NameView());
    }

    bool Result(TPermaCodeMember*& prior, TPermaCodeMember*& next) const
    {
        prior = prior_;
        next = next_;
        // False only when no member qualified on either side.
        return prior_ || next_;
    }

private:
    static int Order(const TKey& a, const TKey& b)
    {
        // Kind decides first (fields, methods, properties). The folded first characters decide
        // next, and whole names are compared only when those agree.
        if (a.Kind != b.Kind)
            return a.Kind - b.Kind;
        if (a.Head != b.Head)
            return a.Head < b.Head ? -1 : 1;
        return CompareTextAscii(a.Name, b.Name);
    }

    TPermaCodeMember* instance_;
    // Held by reference: the list must outlive the search. VisibilityOf's lists are static, and
    // other callers pass their own.
    const QList<TPermaCodeVisibility>& visibilities_;
    // The one visibility of the list, when it holds one.
    int only_;
    TKey self_;
    bool passedSelf_ = false;
    TPermaCodeMember* prior_ = nullptr;
    TPermaCodeMember* next_ = nullptr;
    TKey priorKey_;
    TKey nextKey_;
};

// A method met in a pass for an accessor: a neighbour for near, and the accessor's own method
// (kept in named) when it has the accessor's name.
Q_ALWAYS_INLINE void TakeAccessorMethod(std::optional<TNearestMembers>& near, const QString& name,
                                        TPermaCodeMember*& named, TPermaCodeMember* member,
                                        const TNearestMembers::TKey& key)
{
    // A search that was not set up takes nothing. Otherwise the first method whose name equals the
    // accessor's name, ignoring ASCII case, is kept in named, and every method is offered as a
    // neighbour.
    if (!near)
        return;
    if (!named && SameTextAscii(key.Name, name))
        named = member;
    near->Take(member, key);
}

}  // namespace

bool TPermaCodeClass::FindNearestMembers(const QList<TPermaCodeMember*>& list, TPermaCodeMember* instance,
                                         TPermaCodeMember*& next, TPermaCodeMember*& prior,
                                         const QList<TPermaCodeVisibility>& visibilities) const
{
    // With no list given, the class's own members of every kind are searched. The out-parameters
    // are passed through in the same (next, prior) order.
    if (list.isEmpty())
        return FindNearestOf(nullptr, instance, next, prior, visibilities);
    TNearestMembers nearest(instance, visibilities);
    for (TPermaCodeMember* member : list)
        nearest.Take(member, member->ClassType());
    return nearest.Result(prior, next);
}

bool TPermaCodeClass::FindNearestOf(const TPermaCodeObjectClass* kind, TPermaCodeMember* instance,
                                    TPermaCodeMember*& next, TPermaCodeMember*& prior,
                                    const QList<TPermaCodeVisibility>& visibilities, TMethodsNear* found,
                                    const QString* name) const
{
    TNearestMembers nearest(instance, visibilities);
    bool any = false;
    for (TPermaCodeDivision* division : divisions_)
        for (int i = 0; i < division->Count(); ++i) {
            TPermaCodeMember* member = division->Items(i);
            const TClass cls = member->ClassType();
            if (IsMemberOf(member, cls, kind)) {
                any = true;
                // Count takes each member of the kind, of every visibility; Named takes the first
                // with the given name.
                if (found) {
                    ++found->Count;
                    if (name && !found->Named && SameTextAscii(member->NameView(), *name))
                        found->Named = member;
                }
                nearest.Take(member, cls);
            }
        }
    // Without members of the kind, the neighbours are looked for among all.
    if (!any && kind)
        return FindNearestOf(nullptr, instance, next, prior, visibilities);
    return nearest.Result(prior, next);
}

namespace {

// The list of the member's visibility alone, one made for each visibility for all searches.
const QList<TPermaCodeVisibility>& VisibilityOf(const TPermaCodeMember* member)
{
    static const QList<TPermaCodeVisibility> lists[] = {
        {viDefault}, {viPrivate}, {viProtected}, {viPublic}, {viPublished}};
    // Indexed by the visibility's int value clamped to 0..4, so a value outside that range uses
    // the list at the nearer end.
    return lists[qBound(0, int(member->Visibility()), int(std::size(lists)) - 1)];
}

}  // namespace

bool TPermaCodeClass::FindNearestFields(TPermaCodeMember* member, TPermaCodeMember*& prior,
                                        TPermaCodeMember*& next) const
{
    // Neighbours are sought among fields of the member's own visibility; prior and next are handed
    // over in FindNearestOf's (next, prior) order.
    return FindNearestOf(&TPermaCodeField::CodeClass(), member, next, prior, VisibilityOf(member));
}

bool TPermaCodeClass::FindNearestMethods(TPermaCodeMember* member, TPermaCodeMember*& prior,
                                         TPermaCodeMember*& next) const
{
    return FindNearestOf(&TPermaCodeMethod::CodeClass(), member, next, prior, VisibilityOf(member));
}

TPermaCodeClass::TMethodsNear TPermaCodeClass::FindMethodsNear(TPermaCodeMember* member, const QString* name) const
{
    TMethodsNear found;
    // Passing found makes the same pass fill Count and Named as well as the neighbours.
    FindNearestOf(&TPermaCodeMethod::CodeClass(), member, found.Next, found.Prior, VisibilityOf(member), &found, name);
    return found;
}

TPermaCodeClass::TPropertyNear TPermaCodeClass::FindPropertyNear(TPermaCodeMember* property, TPermaCodeMember* getter,
                                                                 const QString& getterName, TPermaCodeMember* setter,
                                                                 const QString& setterName,
                                                                 TPermaCodeMember* field) const
{
    TPropertyNear found;
    TNearestMembers nearProperty(property, VisibilityOf(property));
    std::optional<TNearestMembers> nearGetter;
    std::optional<TNearestMembers> nearSetter;
    // Each accessor and field search runs only when its member is given; the property search
    // always runs.
    if (getter)
        nearGetter.emplace(getter, VisibilityOf(getter));
    if (setter)
        nearSetter.emplace(setter, VisibilityOf(setter));
    std::optional<TNearestMembers> nearField;
    if (field)
        nearField.emplace(field, VisibilityOf(field));
    const TPermaCodeObjectClass& fieldKind = TPermaCodeField::CodeClass();
    const TClass propertyClass = TPermaCodeProperty::CodeClass().Class;
    const TClass methodClass = TPermaCodeMethod::CodeClass().Class;
    int properties = 0;
    int methods = 0;
    int fields = 0;
    // Methods and properties are of their classes alone; each kind excludes the others.
    for (TPermaCodeDivision* division : divisions_)
        for (int i = 0; i < division->Count(); ++i) {
            TPermaCodeMember* member = division->Items(i);
            const TClass cls = member->ClassType();
            if (cls == methodClass) {
                // Every method of the exact method class is counted, even when neither accessor
                // search runs.
                ++methods;
                if (!nearGetter && !nearSetter)
                    continue;
                // The method's key, made once for both accessors.
                const TNearestMembers::TKey key =
                    TNearestMembers::MakeKey(MemberKindOf(member, cls), member->NameView());
                TakeAccessorMethod(nearGetter, getterName, found.Getter.Named, member, key);
                TakeAccessorMethod(nearSetter, setterName, found.Setter.Named, member, key);
            } else if (cls == propertyClass) {
                ++properties;
                nearProperty.Take(member, cls);
            } else if (nearField && IsMemberOf(member, cls, &fieldKind)) {
                ++fields;
                nearField->Take(member, cls);
            }
        }
    // Without members of a kind, the neighbours are looked for among all, when they are needed.
    found.HasProperties = properties > 0;
    if (found.HasProperties)
        nearProperty.Result(found.Prior, found.Next);
    found.HasFields = fields > 0;
    if (found.HasFields)
        nearField->Result(found.FieldPrior, found.FieldNext);
    found.HasMethods = methods > 0;
    if (found.HasMethods) {
        // Both accessors get the count of all methods, of every visibility.
        found.Getter.Count = methods;
        found.Setter.Count = methods;
        if (nearGetter)
            nearGetter->Result(found.Getter.Prior, found.Getter.Next);
        if (nearSetter)
            nearSetter->Result(found.Setter.Prior, found.Setter.Next);
    }
    return found;
}

TPermaCodeClass::TMethodsNear TPermaCodeClass::MethodsNearAfter(const TMethodsNear& near, TPermaCodeMember* member,
                                                                const QString& name, TPermaCodeMember* added) const
{
    // The added method, of a name of its own, ties with no member; one met on the way is taken
    // as it would be anywhere in the pass.
    const TPermaCodeObject* division = member->Owner();
    // A fresh pass runs when the earlier result found no methods, when the member already belongs
    // to this class, or when the added method shares the member's or the sought name. Otherwise
    // the earlier neighbours are seeded and only the added method is offered, as a full pass would
    // meet it.
    if (near.Count == 0 || (division && division->Owner() == this) ||
        SameTextAscii(added->NameView(), member->NameView()) || SameTextAscii(added->NameView(), name))
        return FindMethodsNear(member, &name);
    TMethodsNear found = near;
    // Named is not touched: the added method's name differs from the sought name here.
    ++found.Count;
    TNearestMembers nearest(member, VisibilityOf(member));
    nearest.Seed(near.Prior, near.Next);
    nearest.Take(added, added->ClassType());
    nearest.Result(found.Prior, found.Next);
    return found;
}

bool TPermaCodeClass::FindNearestProperties(TPermaCodeMember* member, TPermaCodeMember*& prior,
                                            TPermaCodeMember*& next) const
{
    return FindNearestOf(&TPermaCodeProperty::CodeClass(), member, next, prior, VisibilityOf(member));
}

bool TPermaCodeClass::DerivesFrom(TPermaCodeClass* cls)
{
    // Base links refuse cycles; the bound guards against names that loop.
    TPermaCodeClass* codeClass = this;
    // The class itself counts, so a class derives from itself. At most 10000 steps are taken up
    // the chain.
    for (int depth = 0; codeClass && depth < 10000; ++depth, codeClass = codeClass->BaseClass())
        if (codeClass == cls)
            return true;
    return false;
}

bool TPermaCodeClass::DerivesFrom(QStringView className, TPermaCodeClass** root)
{
    TPermaCodeClass* cls = this;
    for (int depth = 0; cls && depth < 10000; ++depth) {
        // The base name counts even when that base is unresolved: with A's base B and B's base
        // named "TRoot" but unresolved, DerivesFrom("TRoot") is true at B.
        if (SameTextAscii(cls->NameView(), className) || SameTextAscii(cls->BaseClassNameView(), className))
            return true;
        // root ends on the last class checked without a match. For A whose base B has no base, a
        // search for "X" leaves root at B and returns false.
        if (root)
            *root = cls;
        cls = cls->BaseClass();
    }
    return false;
}

void TPermaCodeClass::DoSetName(const QString& value)
{
    // Renaming the class renames the routines of all its methods with it.
    Rename(value, Methods());
}

void TPermaCodeClass::Rename(const QString& value, const QList<TPermaCodeMember*>& methods)
{
    TPermaCodeType::DoSetName(value);
    metadataInfo_->SetName(value);
    // The methods' routines take the new name together, so that their section moves them at once.
    QVarLengthArray<TPermaCodeProcRename, 32> renames;
    qsizetype size = 0;
    for (TPermaCodeMember* member : methods) {
        auto* method = static_cast<TPermaCodeMethod*>(member);
        if (TPermaCodeObject* proc = method->ProcLink()->LinkedInstance()) {
            renames.append({proc, {}});
            // Only methods with a linked routine are renamed. The reservation counts the class
            // name, the dot and the method name, plus one more character, for each.
            size += value.size() + 1 + method->NameView().size() + 1;
        }
    }
    // The names are made in one block that their strings share.
    if (size > 0) {
        TSharedTexts names(size);
        qsizetype next = 0;
        for (TPermaCodeMember* member : methods) {
            auto* method = static_cast<TPermaCodeMethod*>(member);
            if (!method->ProcLink()->LinkedInstance())
                continue;
            char16_t* at = names.Next();
            const QStringView name = method->NameView();
            // Each name is "Class.Method": renaming to TFoo gives "TFoo.Load" for method Load, and
            // "TFoo." for a method with no name.
            std::memcpy(at, value.constData(), size_t(value.size()) * sizeof(char16_t));
            at += value.size();
            *at++ = u'.';
            if (!name.isEmpty())
                std::memcpy(at, name.data(), size_t(name.size()) * sizeof(char16_t));
            // Both loops skip the same methods, so next walks renames in the order it was filled.
            renames[next++].Name = names.Made(value.size() + 1 + name.size());
        }
    }
    // Runs even when no routine was renamed, with an empty list.
    TPermaCodeSection::RenameProcs(renames, true);
}

void TPermaCodeClass::Fixup()
{
    TPermaCodeType::Fixup();
    // With no base name set, nothing is resolved and the link stays empty.
    if (!BaseClassName().isEmpty())
        baseLink_->Resolve();
}

void TPermaCodeClass::Organize()
{
    TPermaCodeType::Organize();
    Sort();
}

void TPermaCodeClass::Sort()
{
    // A stable sort keeps divisions of one visibility in the order they were read.
    std::stable_sort(divisions_.begin(), divisions_.end(),
                     [](TPermaCodeDivision* a, TPermaCodeDivision* b) { return a->Visibility() < b->Visibility(); });
    // The children list is rebuilt from scratch: the metadata info first, then the divisions in
    // sorted order, so any other child leaves the list.
    QList<TPermaCodeObject*>& children = ObjectList();
    children.clear();
    children.append(metadataInfo_);
    for (TPermaCodeDivision* division : divisions_) {
        children.append(division);
        division->Sort();
    }
}

void TPermaCodeClass::InternalRead(TPermaCodeReader& reader)
{
    SetName(reader.ReadToken());
    reader.ReadTokenMatching(QStringLiteral("="));
    reader.ReadTokenMatching(QStringLiteral("class"));
    reader.SkipBlanks();
    // "(" opens the base and interfaces; "()" leaves the base name unset.
    if (reader.NextChar() == u'(') {
        reader.ReadTextChar();
        reader.SkipSpace();
        if (reader.PeekChar() != u')')
            SetBaseClassName(ReadDottedName(reader));
        // A comma after the base keeps the rest up to ")" as raw interface text; any other token
        // is put back for the ")" match.
        if (reader.ReadToken() == u',') {
            interfaces_ = reader.ReadDeclarationText(u")");
        } else {
            reader.UnreadToken();
        }
        reader.ReadTokenMatching(QStringLiteral(")"));
        reader.SkipBlanks();
    }
    if (TPermaCodeMetadataInfo::CodeClass().AtInstance(reader)) {
        metadataInfo_->Read(reader);
        // Remembered so InternalWrite writes the metadata back.
        hasMetadata_ = true;
    }
    reader.SkipSpace();
    // "TFoo = class(TBar);" has no body and ends here.
    if (reader.PeekChar() == u';') {
        reader.ReadChar();
        return;
    }
    // The loop ends when SkipSpace returns true, and the reader then reports the missing "end".
    while (!reader.SkipSpace()) {
        const TPermaTextPos at = reader.Here();
        if (IsWord(reader.ReadToken(), u"end")) {
            reader.ReadStatement();
            return;
        }
        reader.Restore(at);
        // What no division reads ("strict private", "class var", a nested type) is refused:
        // the class would end there unseen.
        if (!TPermaCodeDivision::CodeClass().AtInstance(reader))
            reader.ErrorExpected(QStringLiteral("end"));
        const TPermaTextPos before = reader.Here();
        AddDivision(viDefault)->Read(reader);
        // A division that read nothing would repeat forever, so making no progress is an error.
        if (reader.Here().Offset == before.Offset)
            reader.ErrorExpected(QStringLiteral("end"));
    }
    reader.ErrorExpected(QStringLiteral("end"));
}

void TPermaCodeClass::InternalWrite(TPermaCodeWriter& writer)
{
    // Writes "TFoo = class(TBar, IOne)"; the interface text is written only inside the base's
    // parentheses.
    writer.Write(Name() + QStringLiteral(" = class"));
    if (!BaseClassName().isEmpty())
        writer.Write(u'(' + BaseClassName() + (interfaces_.isEmpty() ? QString() : QStringLiteral(", ") + interfaces_) +
                     u')');
    writer.WriteLn();
    if (HasMetadata()) {
        metadataInfo_->Write(writer);
        writer.WriteLn();
    }
    for (TPermaCodeDivision* division : divisions_) {
        division->Write(writer);
        // Each non-empty division is followed by a blank line.
        if (!division->IsEmpty())
            writer.WriteLn();
    }
    writer.Write(QStringLiteral("end;"));
}

// --- Forward declarations, class references, interfaces --------------------------------

bool TPermaCodeClassForward::ForwardAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader,
                                               QString& name)
{
    // Matches "TFoo = class;".
    return AtClassKeyword(reader) && reader.ReadToken() == u';';
}

bool TPermaCodeClassRef::ClassRefAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    // Matches "TFooClass = class of TFoo".
    return AtClassKeyword(reader) && IsWord(reader.ReadToken(), u"of");
}

CORVIX_DEFINE_CODE_CLASS(TPermaCodeClassForward, "class", &TPermaCodeClassForward::ForwardAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeClassRef, "class", &TPermaCodeClassRef::ClassRefAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeInterface, "interface", &TPermaCodeType::TypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeDispInterface, "dispinterface", &TPermaCodeType::TypeAtInstance)

void TPermaCodeClassForward::InternalRead(TPermaCodeReader& reader)
{
    SetName(reader.ReadToken());
    reader.ReadTokenMatching(QStringLiteral("="));
    // The rest of the forward declaration, up to its ";", is read as one statement.
    reader.ReadStatement();
}

void TPermaCodeClassForward::InternalWrite(TPermaCodeWriter& writer)
{
    writer.Write(Name());
    writer.Write(Tail);
}

void TPermaCodeClassRef::InternalRead(TPermaCodeReader& reader)
{
    SetName(reader.ReadToken());
    reader.ReadTokenMatching(QStringLiteral("="));
    // The text after "=" is kept up to the ";" as written.
    declarationText_ = reader.ReadDeclarationText(u";", QStringLiteral("="));
    reader.ReadEndOfStatement(false);
}

void TPermaCodeInterface::InternalRead(TPermaCodeReader& reader)
{
    SetName(reader.ReadToken());
    reader.ReadTokenMatching(QStringLiteral("="));
    // The token after "=" is the "interface" or "dispinterface" keyword.
    reader.ReadToken();
    const TPermaTextPos at = reader.Here();
    // A forward declaration "IFoo = interface;" ends at once.
    if (reader.ReadToken() == u';')
        return;
    reader.Restore(at);
    // The declaration runs to its "end", blocks whole.
    reader.SkipBlock(GetCodeClass().Identifier, StartPos());
    reader.ReadStatement();
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeClasses.cpp"
