#include "PermaCodeClasses.h"

#include "AsciiText.h"
#include "PermaCodeProject.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeSections.h"

namespace corvix {

namespace {

bool IsWord(const QString& token, QStringView word)
{
    return SameTextAscii(token, word);
}

// "Name" "=" "class" (any case); the next token is left to read.
bool AtClassKeyword(TPermaCodeReader& reader)
{
    const QString name = reader.ReadToken();
    return !name.isEmpty() && TPermaCodeReader::IsIdentChar(name[0]) && reader.ReadToken() == u'=' &&
           IsWord(reader.ReadToken(), u"class");
}

// Fields, then methods, then properties (other members with fields).
int MemberKind(const TPermaCodeObject* member)
{
    if (dynamic_cast<const TPermaCodeMethod*>(member))
        return 1;
    if (dynamic_cast<const TPermaCodeProperty*>(member))
        return 2;
    return 0;
}

}  // namespace

// --- Division ---------------------------------------------------------------------------

CORVIX_DEFINE_CODE_CLASS(TPermaCodeDivision, "", &TPermaCodeDivision::DivisionAtInstance)

TPermaCodeDivision::TPermaCodeDivision(TPermaCodeObject* AOwner) : TPermaCodeMembers(AOwner)
{
    if ((class_ = dynamic_cast<TPermaCodeClass*>(AOwner)))
        class_->divisions_.append(this);
}

TPermaCodeDivision::~TPermaCodeDivision()
{
    FreeObjects();
    if (class_)
        class_->divisions_.removeOne(this);
}

TPermaCodeClass* TPermaCodeDivision::OwnerClass() const
{
    return class_;
}

QString TPermaCodeDivision::VisibilityWord(TPermaCodeVisibility Visibility)
{
    return QString::fromLatin1(QMetaEnum::fromType<TPermaCodeVisibility>().valueToKey(Visibility)).mid(2).toLower();
}

bool TPermaCodeDivision::IsVisibilityWord(const QString& Token, TPermaCodeVisibility* Visibility)
{
    for (const TPermaCodeVisibility visibility : {viPrivate, viProtected, viPublic, viPublished})
        if (IsWord(Token, VisibilityWord(visibility))) {
            if (Visibility)
                *Visibility = visibility;
            return true;
        }
    return false;
}

bool TPermaCodeDivision::DivisionAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    const TPermaTextPos at = Reader.Here();
    if (IsVisibilityWord(Reader.ReadToken()))
        return true;
    Reader.Restore(at);
    return TPermaCodeMembers::CodeClass().InternalAtInstance(TPermaCodeMembers::CodeClass(), Reader, Name);
}

TPermaCodeMember* TPermaCodeDivision::AddMember(const TPermaCodeObjectClass& AClass)
{
    auto* member = static_cast<TPermaCodeMember*>(AClass.Create(this));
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

void TPermaCodeDivision::InternalRead(TPermaCodeReader& Reader)
{
    const TPermaTextPos at = Reader.Here();
    TPermaCodeVisibility visibility = viDefault;
    if (!IsVisibilityWord(Reader.ReadToken(), &visibility))
        Reader.Restore(at);
    visibility_ = visibility;
    TPermaCodeMembers::InternalRead(Reader);
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetVisibility(visibility_);
}

void TPermaCodeDivision::InternalWrite(TPermaCodeWriter& Writer)
{
    if (visibility_ != viDefault)
        Writer.WriteLn(Name());
    Writer.Indent();
    const auto unindent = Finally([&] { Writer.Unindent(); });
    TPermaCodeMembers::InternalWrite(Writer);
}

// --- Class links ------------------------------------------------------------------------

TPermaCodeClass* TPermaCodeClassLink::ClassInstance()
{
    return static_cast<TPermaCodeClass*>(Instance());
}

TPermaCodeObject* TPermaCodeClassLink::InternalResolve()
{
    TPermaCodeModule* module = Module();
    return module ? module->FindClass(Name()) : nullptr;
}

void TPermaCodeBaseClassLink::Forget()
{
    const QString name = Name();
    SetInstance(nullptr);
    SetName(name);
}

void TPermaCodeBaseClassLink::InternalSetInstance(TPermaCodeObject* value)
{
    auto* owner = static_cast<TPermaCodeClass*>(Owner());
    auto* base = dynamic_cast<TPermaCodeClass*>(value);
    if (value && (!base || base->DerivesFrom(owner)))
        return;
    TPermaCodeClassLink::InternalSetInstance(value);
}

void TPermaCodeBaseClassLink::AttachInstance()
{
    auto* owner = static_cast<TPermaCodeClass*>(Owner());
    auto* base = static_cast<TPermaCodeClass*>(LinkedInstance());
    if (!base->subClasses_.contains(owner))
        base->subClasses_.append(owner);
    owner->MetadataInfo()->AttachTo(base->MetadataInfo());
}

void TPermaCodeBaseClassLink::DetachInstance()
{
    auto* owner = static_cast<TPermaCodeClass*>(Owner());
    auto* base = static_cast<TPermaCodeClass*>(LinkedInstance());
    const QString name = base->Name();
    base->subClasses_.removeOne(owner);
    owner->MetadataInfo()->AttachTo(nullptr);
    owner->Metadata()->SetParentName(name);
}

TPermaCodeObject* TPermaCodeBaseClassLink::InternalResolve()
{
    TPermaCodeObject* found = TPermaCodeClassLink::InternalResolve();
    if (found && found != LinkedInstance())
        SetInstance(found);
    return LinkedInstance();
}

// --- Class ------------------------------------------------------------------------------

bool TPermaCodeClass::ClassAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    if (!AtClassKeyword(Reader))
        return false;
    const QString next = Reader.ReadToken();
    return next != u';' && !IsWord(next, u"of");
}

CORVIX_DEFINE_CODE_CLASS(TPermaCodeClass, "class", &TPermaCodeClass::ClassAtInstance)

TPermaCodeClass::TPermaCodeClass(TPermaCodeObject* AOwner)
    : TPermaCodeType(AOwner),
      baseLink_(std::make_unique<TPermaCodeBaseClassLink>(this)),
      metadataInfo_(new TPermaCodeMetadataInfo(this))
{}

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

void TPermaCodeClass::SetBaseClassName(const QString& value)
{
    baseLink_->SetName(value);
    Metadata()->SetParentName(value);
}

TPermaCodeClass* TPermaCodeClass::BaseClass()
{
    return static_cast<TPermaCodeClass*>(baseLink_->Instance());
}

void TPermaCodeClass::SetBaseClass(TPermaCodeClass* value)
{
    baseLink_->SetInstance(value);
}

QList<TPermaCodeMember*> TPermaCodeClass::MembersOf(const TPermaCodeObjectClass* Kind) const
{
    QList<TPermaCodeMember*> list;
    for (TPermaCodeDivision* division : divisions_)
        for (int i = 0; i < division->Count(); ++i) {
            TPermaCodeMember* member = division->Items(i);
            if (!Kind || member->ClassType() == Kind->Class ||
                (Kind == &TPermaCodeField::CodeClass() && MemberKind(member) == 0 &&
                 !dynamic_cast<TPermaCodeMemberRttiAttribute*>(member)))
                list.append(member);
        }
    return list;
}

QList<TPermaCodeMember*> TPermaCodeClass::Members() const
{
    return MembersOf(nullptr);
}

QList<TPermaCodeMember*> TPermaCodeClass::Fields() const
{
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

void TPermaCodeClass::SetSubClasses(int Index, TPermaCodeClass* value)
{
    subClasses_[Index] = value;
}

void TPermaCodeClass::RemoveSubClass(TPermaCodeClass* AClass)
{
    if (AClass && AClass->baseLink_->LinkedInstance() == this)
        AClass->baseLink_->Forget();
    subClasses_.removeOne(AClass);
}

QString TPermaCodeClass::PascalUnitName() const
{
    TPermaCodeModule* module = Module();
    return module ? module->PascalUnitName() : QString();
}

void TPermaCodeClass::SetPascalUnitName(const QString& value)
{
    TPermaCodeModule* module = Module();
    TPermaCodeProject* project = module ? module->Project() : nullptr;
    TPermaCodeModule* target = project ? project->FindModule(value) : nullptr;
    if (target && target != module)
        target->InterfaceSection()->AddClass(this);
}

QString TPermaCodeClass::ImplementationComment() const
{
    return QStringLiteral("{ %1 }").arg(Name());
}

QString TPermaCodeClass::ImplementationString() const
{
    QString text;
    for (TPermaCodeMember* member : Methods())
        if (TPermaCodeObject* proc = static_cast<TPermaCodeMethod*>(member)->Proc())
            text += QStringLiteral("\r\n") + proc->AsString() + QStringLiteral("\r\n");
    return text;
}

TPermaCodeDivision* TPermaCodeClass::AddDivision(TPermaCodeVisibility Visibility)
{
    auto* division = new TPermaCodeDivision(this);
    division->SetVisibility(Visibility);
    return division;
}

TPermaCodeMember* TPermaCodeClass::AddMember(const TPermaCodeObjectClass& AClass, TPermaCodeVisibility Visibility)
{
    TPermaCodeDivision* division = FindDivision(Visibility);
    if (!division)
        division = AddDivision(Visibility);
    return division->AddMember(AClass);
}

TPermaCodeField* TPermaCodeClass::AddField(TPermaCodeVisibility Visibility)
{
    return static_cast<TPermaCodeField*>(AddMember(TPermaCodeField::CodeClass(), Visibility));
}

TPermaCodeMethod* TPermaCodeClass::AddMethod(TPermaCodeVisibility Visibility)
{
    return static_cast<TPermaCodeMethod*>(AddMember(TPermaCodeMethod::CodeClass(), Visibility));
}

TPermaCodeProperty* TPermaCodeClass::AddProperty(TPermaCodeVisibility Visibility)
{
    return static_cast<TPermaCodeProperty*>(AddMember(TPermaCodeProperty::CodeClass(), Visibility));
}

TPermaCodeAttribute* TPermaCodeClass::AddAttribute()
{
    return metadataInfo_->AddAttribute();
}

void TPermaCodeClass::AssignAttributes(const QList<TPermaCodeAttribute*>& List)
{
    metadataInfo_->AssignAttributes(List);
}

void TPermaCodeClass::CloneAttributes(QList<TPermaCodeAttribute*>& List) const
{
    metadataInfo_->CloneAttributes(List);
}

TPermaCodeAttribute* TPermaCodeClass::FindAttribute(const QString& Name) const
{
    return metadataInfo_->FindAttribute(Name);
}

TPermaCodeDivision* TPermaCodeClass::FindDivision(TPermaCodeVisibility Visibility) const
{
    for (TPermaCodeDivision* division : divisions_)
        if (division->Visibility() == Visibility)
            return division;
    return nullptr;
}

namespace {

TPermaCodeMember* FindByName(const QList<TPermaCodeMember*>& list, const QString& name)
{
    for (TPermaCodeMember* member : list)
        if (SameTextAscii(member->Name(), name))
            return member;
    return nullptr;
}

}  // namespace

TPermaCodeMember* TPermaCodeClass::FindField(const QString& Name) const
{
    return FindByName(Fields(), Name);
}

TPermaCodeMember* TPermaCodeClass::FindMethod(const QString& Name) const
{
    return FindByName(Methods(), Name);
}

TPermaCodeMember* TPermaCodeClass::FindProperty(const QString& Name) const
{
    return FindByName(Properties(), Name);
}

TPermaCodeMember* TPermaCodeClass::FindMember(const TPermaCodeObjectClass& AClass, const QString& Name) const
{
    for (TPermaCodeMember* member : Members())
        if (member->ClassType() == AClass.Class && SameTextAscii(member->Name(), Name))
            return member;
    return nullptr;
}

bool TPermaCodeClass::FindNearestDivisions(TPermaCodeDivision* Division, TPermaCodeDivision*& Prior,
                                           TPermaCodeDivision*& Next) const
{
    TPermaCodeObject* prior = nullptr;
    TPermaCodeObject* next = nullptr;
    const auto byVisibility = [](TPermaCodeObject* a, TPermaCodeObject* b) {
        return int(static_cast<TPermaCodeDivision*>(a)->Visibility()) -
               int(static_cast<TPermaCodeDivision*>(b)->Visibility());
    };
    const bool result = FindNearest(QList<TPermaCodeObject*>(divisions_.begin(), divisions_.end()), Division,
                                    byVisibility, {}, prior, next);
    Prior = static_cast<TPermaCodeDivision*>(prior);
    Next = static_cast<TPermaCodeDivision*>(next);
    return result;
}

bool TPermaCodeClass::FindNearestMembers(const QList<TPermaCodeMember*>& List, TPermaCodeMember* Instance,
                                         TPermaCodeMember*& Next, TPermaCodeMember*& Prior,
                                         const QList<TPermaCodeVisibility>& Visibilities) const
{
    const QList<TPermaCodeMember*> members = List.isEmpty() ? Members() : List;
    TPermaCodeObject* prior = nullptr;
    TPermaCodeObject* next = nullptr;
    const auto byKindAndName = [](TPermaCodeObject* a, TPermaCodeObject* b) {
        if (MemberKind(a) != MemberKind(b))
            return MemberKind(a) - MemberKind(b);
        return FoldAsciiText(a->Name()).compare(FoldAsciiText(b->Name()));
    };
    const auto visible = [&](TPermaCodeObject* member) {
        return Visibilities.contains(static_cast<TPermaCodeMember*>(member)->Visibility());
    };
    const bool result = FindNearest(QList<TPermaCodeObject*>(members.begin(), members.end()), Instance, byKindAndName,
                                    visible, prior, next);
    Prior = static_cast<TPermaCodeMember*>(prior);
    Next = static_cast<TPermaCodeMember*>(next);
    return result;
}

bool TPermaCodeClass::FindNearestFields(TPermaCodeMember* Member, TPermaCodeMember*& Prior,
                                        TPermaCodeMember*& Next) const
{
    return FindNearestMembers(Fields(), Member, Next, Prior, {Member->Visibility()});
}

bool TPermaCodeClass::FindNearestMethods(TPermaCodeMember* Member, TPermaCodeMember*& Prior,
                                         TPermaCodeMember*& Next) const
{
    return FindNearestMembers(Methods(), Member, Next, Prior, {Member->Visibility()});
}

bool TPermaCodeClass::FindNearestProperties(TPermaCodeMember* Member, TPermaCodeMember*& Prior,
                                            TPermaCodeMember*& Next) const
{
    return FindNearestMembers(Properties(), Member, Next, Prior, {Member->Visibility()});
}

bool TPermaCodeClass::DerivesFrom(TPermaCodeClass* AClass)
{
    // Base links refuse cycles; the bound guards against names that loop.
    TPermaCodeClass* cls = this;
    for (int depth = 0; cls && depth < 10000; ++depth, cls = cls->BaseClass())
        if (cls == AClass)
            return true;
    return false;
}

bool TPermaCodeClass::DerivesFrom(const QString& AClassName)
{
    TPermaCodeClass* cls = this;
    for (int depth = 0; cls && depth < 10000; ++depth) {
        if (SameTextAscii(cls->Name(), AClassName) || SameTextAscii(cls->BaseClassName(), AClassName))
            return true;
        cls = cls->BaseClass();
    }
    return false;
}

void TPermaCodeClass::DoSetName(const QString& value)
{
    TPermaCodeType::DoSetName(value);
    metadataInfo_->SetName(value);
    for (TPermaCodeMember* method : Methods())
        static_cast<TPermaCodeMethod*>(method)->UpdateProcName();
}

void TPermaCodeClass::Fixup()
{
    TPermaCodeType::Fixup();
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
    std::stable_sort(divisions_.begin(), divisions_.end(),
                     [](TPermaCodeDivision* a, TPermaCodeDivision* b) { return a->Visibility() < b->Visibility(); });
    QList<TPermaCodeObject*>& children = ObjectList();
    children.clear();
    children.append(metadataInfo_);
    for (TPermaCodeDivision* division : divisions_) {
        children.append(division);
        division->Sort();
    }
}

void TPermaCodeClass::InternalRead(TPermaCodeReader& Reader)
{
    SetName(Reader.ReadToken());
    Reader.ReadTokenMatching(QStringLiteral("="));
    Reader.ReadTokenMatching(QStringLiteral("class"));
    Reader.SkipBlanks();
    if (Reader.NextChar() == u'(') {
        Reader.ReadTextChar();
        Reader.SkipSpace();
        if (Reader.PeekChar() != u')')
            SetBaseClassName(ReadDottedName(Reader));
        if (Reader.ReadToken() == u',') {
            interfaces_ = Reader.ReadDeclarationText(u")");
        } else {
            Reader.UnreadToken();
        }
        Reader.ReadTokenMatching(QStringLiteral(")"));
        Reader.SkipBlanks();
    }
    if (TPermaCodeMetadataInfo::CodeClass().AtInstance(Reader)) {
        metadataInfo_->Read(Reader);
        hasMetadata_ = true;
    }
    Reader.SkipSpace();
    if (Reader.PeekChar() == u';') {
        Reader.ReadChar();
        return;
    }
    while (!Reader.SkipSpace()) {
        const TPermaTextPos at = Reader.Here();
        if (IsWord(Reader.ReadToken(), u"end")) {
            Reader.ReadStatement();
            return;
        }
        Reader.Restore(at);
        // What no division reads ("strict private", "class var", a nested type) is refused:
        // the class would end there unseen.
        if (!TPermaCodeDivision::CodeClass().AtInstance(Reader))
            Reader.ErrorExpected(QStringLiteral("end"));
        const TPermaTextPos before = Reader.Here();
        AddDivision(viDefault)->Read(Reader);
        if (Reader.Here().Offset == before.Offset)
            Reader.ErrorExpected(QStringLiteral("end"));
    }
    Reader.ErrorExpected(QStringLiteral("end"));
}

void TPermaCodeClass::InternalWrite(TPermaCodeWriter& Writer)
{
    Writer.Write(Name() + QStringLiteral(" = class"));
    if (!BaseClassName().isEmpty())
        Writer.Write(u'(' + BaseClassName() + (interfaces_.isEmpty() ? QString() : QStringLiteral(", ") + interfaces_) +
                     u')');
    Writer.WriteLn();
    if (HasMetadata()) {
        metadataInfo_->Write(Writer);
        Writer.WriteLn();
    }
    for (TPermaCodeDivision* division : divisions_) {
        division->Write(Writer);
        if (!division->IsEmpty())
            Writer.WriteLn();
    }
    Writer.Write(QStringLiteral("end;"));
}

// --- Forward declarations, class references, interfaces --------------------------------

bool TPermaCodeClassForward::ForwardAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader,
                                               QString& Name)
{
    return AtClassKeyword(Reader) && Reader.ReadToken() == u';';
}

bool TPermaCodeClassRef::ClassRefAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    return AtClassKeyword(Reader) && IsWord(Reader.ReadToken(), u"of");
}

CORVIX_DEFINE_CODE_CLASS(TPermaCodeClassForward, "class", &TPermaCodeClassForward::ForwardAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeClassRef, "class", &TPermaCodeClassRef::ClassRefAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeInterface, "interface", &TPermaCodeType::TypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeDispInterface, "dispinterface", &TPermaCodeType::TypeAtInstance)

void TPermaCodeClassForward::InternalRead(TPermaCodeReader& Reader)
{
    SetName(Reader.ReadToken());
    Reader.ReadTokenMatching(QStringLiteral("="));
    Reader.ReadStatement();
}

void TPermaCodeClassForward::InternalWrite(TPermaCodeWriter& Writer)
{
    Writer.Write(Name() + QStringLiteral(" = class;"));
}

void TPermaCodeClassRef::InternalRead(TPermaCodeReader& Reader)
{
    SetName(Reader.ReadToken());
    Reader.ReadTokenMatching(QStringLiteral("="));
    declarationText_ = Reader.ReadDeclarationText(u";", QStringLiteral("="));
    Reader.ReadEndOfStatement(false);
}

void TPermaCodeInterface::InternalRead(TPermaCodeReader& Reader)
{
    SetName(Reader.ReadToken());
    Reader.ReadTokenMatching(QStringLiteral("="));
    Reader.ReadToken();
    const TPermaTextPos at = Reader.Here();
    // A forward declaration "IFoo = interface;" ends at once.
    if (Reader.ReadToken() == u';')
        return;
    Reader.Restore(at);
    // The declaration runs to its "end", blocks whole.
    Reader.SkipBlock(GetCodeClass().Identifier, StartPos());
    Reader.ReadStatement();
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeClasses.cpp"
