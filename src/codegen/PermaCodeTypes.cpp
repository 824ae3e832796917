#include "PermaCodeTypes.h"

#include "AsciiText.h"
#include "PermaCodeClasses.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeSections.h"
#include "PermaCodeTypeNames.h"

#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace corvix {

namespace {

bool IsWord(const QString& token, QStringView word)
{
    return SameTextAscii(token, word);
}

// Directives of routine headings and procedural types that are no flag.
const QStringList& OtherDirectives()
{
    static const QStringList directives{u"assembler"_s,       u"cdecl"_s,      u"cppdecl"_s,
                                        u"deprecated"_s,      u"dispid"_s,     u"experimental"_s,
                                        u"export"_s,          u"external"_s,   u"far"_s,
                                        u"final"_s,           u"inline"_s,     u"interrupt"_s,
                                        u"iocheck"_s,         u"library"_s,    u"local"_s,
                                        u"message"_s,         u"near"_s,       u"noreturn"_s,
                                        u"nostackframe"_s,    u"pascal"_s,     u"platform"_s,
                                        u"register"_s,        u"static"_s,     u"unimplemented"_s,
                                        u"varargs"_s,         u"vectorcall"_s, u"winapi"_s,
                                        u"mwpascal"_s,        u"hardfloat"_s,  u"compilerproc"_s,
                                        u"internproc"_s,      u"syscall"_s,    u"ms_abi_default"_s,
                                        u"sysv_abi_default"_s};
    return directives;
}

int ProcFlagOrdinal(const QString& token)
{
    const QMetaEnum flags = QMetaEnum::fromType<TPermaCodeProcFlag>();
    for (int i = 0; i < flags.keyCount(); ++i)
        if (SameTextAscii(QStringLiteral("pf") + token, QString::fromLatin1(flags.key(i))))
            return flags.value(i);
    return -1;
}

}  // namespace

bool IsRoutineDirective(const QString& Token)
{
    if (Token.isEmpty() || ProcFlagOrdinal(Token) >= 0)
        return !Token.isEmpty();
    for (const QString& directive : OtherDirectives())
        if (SameTextAscii(Token, directive))
            return true;
    return false;
}

void ReadRoutineDirectives(TPermaCodeReader& Reader, uint& Flags, QStringList* Kept)
{
    while (!Reader.Finished()) {
        const TPermaTextPos at = Reader.Here();
        const QString token = Reader.ReadToken();
        // A field or variable of a directive's name ("Message: string;") is none.
        const QString next = Reader.NextToken();
        if (!IsRoutineDirective(token) || next == u':' || next == u',' || next == u'=') {
            Reader.Restore(at);
            return;
        }
        const int flag = ProcFlagOrdinal(token);
        const QString rest = Reader.ReadStatement();
        if (flag >= 0)
            Flags |= 1u << flag;
        else if (Kept)
            Kept->append((token + (rest.startsWith(u';') ? QString() : QStringLiteral(" ")) + rest.trimmed()));
    }
}

// --- Types ------------------------------------------------------------------------------

bool TPermaCodeType::TypeAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    Name = Reader.ReadToken();
    if (Name.isEmpty() || !TPermaCodeReader::IsIdentChar(Name[0]) || Reader.ReadToken() != u'=')
        return false;
    if (Self.Class == &TPermaCodeUnknownType::staticMetaObject)
        return true;
    const QString token = Reader.ReadToken();
    if (Self.Class == &TPermaCodeRecord::staticMetaObject && IsWord(token, u"packed"))
        return Self.IsIdentifier(Reader.ReadToken());
    if (Self.Class == &TPermaCodeProcType::staticMetaObject)
        return IsWord(token, u"procedure") || IsWord(token, u"function");
    return Self.IsIdentifier(token);
}

CORVIX_DEFINE_CODE_CLASS(TPermaCodeType, "", &TPermaCodeType::TypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeRecord, "record", &TPermaCodeType::TypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeTypeDef, "type", &TPermaCodeType::TypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeEnum, "(", &TPermaCodeType::TypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeSet, "set", &TPermaCodeType::TypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeProcType, "procedure", &TPermaCodeType::TypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeUnknownType, "", &TPermaCodeType::TypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeClassRttiAttribute, "[", &RttiAttributeAtInstance)

TPermaCodeType::~TPermaCodeType()
{
    UnregisterType();
}

void TPermaCodeType::RegisterType()
{
    TPermaCodeModule* module = IsLinkable() ? Module() : nullptr;
    if (module == registeredIn_)
        return;
    UnregisterType();
    if (module) {
        registeredIn_ = module;
        module->InsertType(this);
    }
}

void TPermaCodeType::UnregisterType()
{
    if (TPermaCodeModule* module = std::exchange(registeredIn_, nullptr))
        module->RemoveType(this);
}

void TPermaCodeType::DoSetName(const QString& value)
{
    TPermaCodeObject::DoSetName(value);
    if (registeredIn_)
        registeredIn_->TypesChanged();
}

void TPermaCodeType::InternalRead(TPermaCodeReader& Reader)
{
    SetName(Reader.ReadToken());
    Reader.ReadTokenMatching(QStringLiteral("="));
    ReadDeclaration(Reader);
}

void TPermaCodeType::ReadDeclaration(TPermaCodeReader& Reader)
{
    declarationText_ = Reader.ReadDeclarationText(u";", QStringLiteral("="));
    Reader.ReadEndOfStatement(false);
}

void TPermaCodeType::InternalWrite(TPermaCodeWriter& Writer)
{
    Writer.Write(Name() + QStringLiteral(" = "));
    if (!declarationText_.isEmpty())
        Writer.Write(declarationText_ + u';');
}

void TPermaCodeTypeDef::ReadDeclaration(TPermaCodeReader& Reader)
{
    TPermaCodeType::ReadDeclaration(Reader);
    typeDef_ = declarationText_.mid(4).trimmed();
}

void TPermaCodeEnum::ReadDeclaration(TPermaCodeReader& Reader)
{
    TPermaCodeType::ReadDeclaration(Reader);
    items_.Clear();
    TPermaCodeReader items(declarationText_);
    items.ReadToken();
    int depth = 0;
    QString item;
    for (QString token = items.ReadToken(); !token.isEmpty(); token = items.ReadToken()) {
        if (depth == 0 && (token == u',' || token == u')')) {
            items_.Add(item);
            item.clear();
            if (token == u')')
                break;
            continue;
        }
        depth += token == u'(' ? 1 : token == u')' ? -1 : 0;
        items.AppendToken(item, token);
    }
    declarationText_.clear();
}

void TPermaCodeEnum::InternalWrite(TPermaCodeWriter& Writer)
{
    if (items_.Count() == 0) {
        TPermaCodeType::InternalWrite(Writer);
        return;
    }
    QStringList names;
    for (int i = 0; i < items_.Count(); ++i)
        names.append(items_.Strings(i));
    Writer.Write(Name() + QStringLiteral(" = (") + names.join(QStringLiteral(", ")) + QStringLiteral(");"));
}

void TPermaCodeProcType::ReadDeclaration(TPermaCodeReader& Reader)
{
    TPermaCodeType::ReadDeclaration(Reader);
    QStringList directives;
    uint flags = 0;
    ReadRoutineDirectives(Reader, flags, &directives);
    // The directives become part of the declaration: "procedure; stdcall".
    const QMetaEnum flagNames = QMetaEnum::fromType<TPermaCodeProcFlag>();
    for (int i = 0; i < flagNames.keyCount(); ++i)
        if (flags & (1u << flagNames.value(i)))
            declarationText_ += QStringLiteral("; ") + QString::fromLatin1(flagNames.key(i)).mid(2).toLower();
    for (const QString& directive : directives)
        declarationText_ += QStringLiteral("; ") + directive.chopped(directive.endsWith(u';') ? 1 : 0);
}

void TPermaCodeClassRttiAttribute::InternalRead(TPermaCodeReader& Reader)
{
    const TPermaTextPos at = Reader.Here();
    QString name;
    RttiAttributeAtInstance(CodeClass(), Reader, name);
    Reader.Restore(at);
    SetName(name);
    SkipRttiAttribute(Reader);
}

TPermaCodeObject* TPermaCodeTypeLink::InternalResolve()
{
    TPermaCodeModule* module = Module();
    return module ? module->FindType(Name()) : nullptr;
}

// --- Symbols ----------------------------------------------------------------------------

CORVIX_DEFINE_CODE_CLASS(TPermaCodeSymbol, "", &TPermaCodeSymbol::SymbolAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeVar, "", &TPermaCodeSymbol::SymbolAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeConst, "", &TPermaCodeSymbol::SymbolAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeResString, "", &TPermaCodeSymbol::SymbolAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeParameter, "", &TPermaCodeSymbol::SymbolAtInstance)

TPermaCodeSymbol::TPermaCodeSymbol(TPermaCodeObject* AOwner)
    : TPermaCodeObject(AOwner), typeLink_(std::make_unique<TPermaCodeTypeLink>(this))
{}

TPermaCodeSymbol::~TPermaCodeSymbol() = default;

QString TPermaCodeSymbol::TypeName() const
{
    return typeLink_->Name();
}

void TPermaCodeSymbol::SetTypeName(const QString& value)
{
    typeLink_->SetName(value);
}

TPermaCodeType* TPermaCodeSymbol::TypeValue()
{
    return typeLink_->TypeInstance();
}

void TPermaCodeSymbol::Assign(const TPersistent* Source)
{
    TPermaCodeObject::Assign(Source);
    if (const auto* source = dynamic_cast<const TPermaCodeSymbol*>(Source))
        SetTypeName(source->TypeName());
}

bool TPermaCodeSymbol::SymbolAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    Name = Reader.ReadToken();
    if (Name.isEmpty() || !TPermaCodeReader::IsIdentChar(Name[0]))
        return false;
    Reader.SkipSpace();
    const QChar ch = Reader.ReadChar();
    return ch == u',' || ch == u':';
}

QStringList TPermaCodeSymbol::ReadNames(TPermaCodeReader& Reader)
{
    QStringList names{Reader.ReadToken()};
    for (;;) {
        const TPermaTextPos at = Reader.Here();
        if (Reader.ReadToken() != u',') {
            Reader.Restore(at);
            break;
        }
        const QString name = Reader.ReadToken();
        if (name.isEmpty() || !TPermaCodeReader::IsIdentChar(name[0])) {
            Reader.Restore(at);
            break;
        }
        names.append(name);
    }
    SetName(names.takeFirst());
    return names;
}

void TPermaCodeSymbol::ReadType(TPermaCodeReader& Reader, QStringView TypeStops)
{
    const TPermaTextPos at = Reader.Here();
    if (Reader.ReadToken() == u':') {
        SetTypeName(Reader.ReadDeclarationText(TypeStops));
    } else {
        Reader.Restore(at);
        SetTypeName({});
    }
}

void TPermaCodeSymbol::AddSiblings()
{
    TPermaCodeObject* owner = Owner();
    if (!owner)
        return;
    for (const QString& name : std::exchange(moreNames_, {})) {
        TPermaCodeObject* sibling = GetCodeClass().Create(nullptr);
        sibling->Assign(this);
        sibling->SetName(name);
        owner->AddObject(sibling);
    }
}

void TPermaCodeSymbol::InternalRead(TPermaCodeReader& Reader)
{
    moreNames_ = ReadNames(Reader);
    ReadType(Reader, u";=");
    AddSiblings();
}

void TPermaCodeSymbol::InternalWrite(TPermaCodeWriter& Writer)
{
    Writer.Write(Name() + QStringLiteral(": ") + TypeName());
}

void TPermaCodeVar::InternalRead(TPermaCodeReader& Reader)
{
    moreNames_ = ReadNames(Reader);
    ReadType(Reader, u";=");
    // An initial value or a directive, brackets and blocks whole.
    Reader.ReadDeclarationText(u";");
    Reader.ReadEndOfStatement(false);
    AddSiblings();
}

void TPermaCodeConst::InternalRead(TPermaCodeReader& Reader)
{
    moreNames_ = ReadNames(Reader);
    Reader.SkipSpace();
    if (Reader.PeekChar() == u':') {
        Reader.ReadChar();
        SetTypeName(Reader.ReadDeclarationText(u"="));
    }
    Reader.ReadTokenMatching(QStringLiteral("="));
    value_ = Reader.ReadDeclarationText(u";");
    Reader.ReadEndOfStatement(false);
    AddSiblings();
}

void TPermaCodeParameter::Assign(const TPersistent* Source)
{
    TPermaCodeSymbol::Assign(Source);
    if (const auto* source = dynamic_cast<const TPermaCodeParameter*>(Source)) {
        options_ = source->options_;
        defaultValue_ = source->defaultValue_;
    }
}

void TPermaCodeParameter::InternalRead(TPermaCodeReader& Reader)
{
    for (;;) {
        const TPermaTextPos at = Reader.Here();
        const QString token = Reader.ReadToken();
        if (IsWord(token, u"const")) {
            options_ |= poConst;
        } else if (IsWord(token, u"var")) {
            options_ |= poVar;
        } else if (IsWord(token, u"out")) {
            options_ |= poOut;
        } else {
            Reader.Restore(at);
            break;
        }
    }
    moreNames_ = ReadNames(Reader);
    ReadType(Reader, u";)=");
    const TPermaTextPos at = Reader.Here();
    if (Reader.ReadToken() == u'=')
        defaultValue_ = Reader.ReadDeclarationText(u";)");
    else
        Reader.Restore(at);
    AddSiblings();
}

void TPermaCodeParameter::InternalWrite(TPermaCodeWriter& Writer)
{
    if (options_ & poConst)
        Writer.Write(QStringLiteral("const "));
    else if (options_ & poVar)
        Writer.Write(QStringLiteral("var "));
    else if (options_ & poOut)
        Writer.Write(QStringLiteral("out "));
    Writer.Write(Name());
    if (!TypeName().isEmpty())
        Writer.Write(QStringLiteral(": ") + TypeName());
    if (!defaultValue_.isEmpty())
        Writer.Write(QStringLiteral(" = ") + defaultValue_);
}

// --- Members ----------------------------------------------------------------------------

bool TPermaCodeMember::MemberAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    if (!Self.InternalAtIdentifier(Reader))
        return false;
    Name = Reader.ReadToken();
    return true;
}

bool TPermaCodeMembers::MembersAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    for (const TPermaCodeObjectClass* cls :
         {&TPermaCodeField::CodeClass(), &TPermaCodeMethod::CodeClass(), &TPermaCodeProperty::CodeClass(),
          &TPermaCodeMemberRttiAttribute::CodeClass()})
        if (cls->AtInstance(Reader, Name))
            return true;
    return false;
}

bool TPermaCodeField::FieldAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    return TPermaCodeSymbol::CodeClass().InternalAtInstance(TPermaCodeVar::CodeClass(), Reader, Name);
}

bool TPermaCodeMethod::MethodAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    return TPermaCodePrototype::PrototypeAtInstance(Self, Reader, Name);
}

CORVIX_DEFINE_CODE_CLASS(TPermaCodeMember, "", &TPermaCodeMember::MemberAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeMembers, "", &TPermaCodeMembers::MembersAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeField, "", &TPermaCodeField::FieldAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeMethod, "", &TPermaCodeMethod::MethodAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeProperty, "property", &TPermaCodeMember::MemberAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeMemberRttiAttribute, "[", &RttiAttributeAtInstance)

TPermaCodeMembers* TPermaCodeMember::Members() const
{
    return dynamic_cast<TPermaCodeMembers*>(Owner());
}

TPermaCodeClass* TPermaCodeMember::HostClass() const
{
    const TPermaCodeMembers* members = Members();
    return members ? members->OwnerClass() : nullptr;
}

void TPermaCodeMember::Assign(const TPersistent* Source)
{
    TPermaCodeObject::Assign(Source);
    if (const auto* source = dynamic_cast<const TPermaCodeMember*>(Source))
        visibility_ = source->visibility_;
}

TPermaCodeClass* TPermaCodeMembers::OwnerClass() const
{
    return dynamic_cast<TPermaCodeClass*>(Owner());
}

void TPermaCodeMembers::Sort()
{
    const auto kind = [](TPermaCodeObject* member) {
        if (dynamic_cast<TPermaCodeMethod*>(member))
            return 1;
        if (dynamic_cast<TPermaCodeProperty*>(member))
            return 2;
        return 0;
    };
    std::stable_sort(ObjectList().begin(), ObjectList().end(), [&](TPermaCodeObject* a, TPermaCodeObject* b) {
        if (kind(a) != kind(b))
            return kind(a) < kind(b);
        return FoldAsciiText(a->Name()) < FoldAsciiText(b->Name());
    });
}

void TPermaCodeMembers::InternalRead(TPermaCodeReader& Reader)
{
    ReadObjects(Reader, {&TPermaCodeField::CodeClass(), &TPermaCodeMethod::CodeClass(),
                         &TPermaCodeProperty::CodeClass(), &TPermaCodeMemberRttiAttribute::CodeClass()});
}

void TPermaCodeMembers::InternalWrite(TPermaCodeWriter& Writer)
{
    for (int i = 0; i < Count(); ++i) {
        if (i > 0 && !Items(i - 1)->IsEmpty())
            Writer.WriteLn();
        Items(i)->Write(Writer);
    }
}

// Field.

TPermaCodeField::TPermaCodeField(TPermaCodeObject* AOwner)
    : TPermaCodeMember(AOwner), var_(std::make_unique<TPermaCodeVar>())
{}

TPermaCodeField::~TPermaCodeField() = default;

QString TPermaCodeField::GetName() const
{
    return var_->Name();
}

void TPermaCodeField::DoSetName(const QString& value)
{
    var_->SetName(value);
}

QString TPermaCodeField::TypeName() const
{
    return var_->TypeName();
}

void TPermaCodeField::SetTypeName(const QString& value)
{
    var_->SetTypeName(value);
}

void TPermaCodeField::Assign(const TPersistent* Source)
{
    TPermaCodeMember::Assign(Source);
    if (const auto* source = dynamic_cast<const TPermaCodeField*>(Source))
        SetTypeName(source->TypeName());
}

void TPermaCodeField::InternalRead(TPermaCodeReader& Reader)
{
    var_->Read(Reader);
    // "A, B: T": the further names become fields after this one, sharing its statement.
    TPermaCodeMembers* members = Members();
    for (const QString& name : var_->TakeMoreNames()) {
        if (!members)
            break;
        auto* field = new TPermaCodeField();
        field->Assign(this);
        field->SetName(name);
        field->SetStartPos(StartPos());
        field->SetEndPos(Reader.Here());
        members->AddObject(field);
    }
}

void TPermaCodeField::InternalWrite(TPermaCodeWriter& Writer)
{
    Writer.Write(Name() + QStringLiteral(": ") + TypeName() + u';');
}

// Method.

TPermaCodeMethod::TPermaCodeMethod(TPermaCodeObject* AOwner)
    : TPermaCodeMember(AOwner),
      prototype_(std::make_unique<TPermaCodePrototype>()),
      procLink_(std::make_unique<TPermaCodeProcLink>(this))
{}

TPermaCodeMethod::~TPermaCodeMethod() = default;

TPermaCodeObject* TPermaCodeMethod::Proc()
{
    return procLink_->Instance();
}

QString TPermaCodeMethod::GetName() const
{
    return prototype_->Name();
}

QString TPermaCodeMethod::QualifiedName() const
{
    const TPermaCodeClass* host = HostClass();
    return host ? host->Name() + u'.' + Name() : Name();
}

void TPermaCodeMethod::DoSetName(const QString& value)
{
    prototype_->SetName(value);
    procLink_->SetName(QualifiedName());
}

void TPermaCodeMethod::Delete()
{
    if (TPermaCodeObject* proc = procLink_->LinkedInstance()) {
        procLink_->SetInstance(nullptr);
        if (TPermaCodeObject* owner = proc->Owner())
            owner->DestroyObject(proc);
        else
            delete proc;
    }
}

void TPermaCodeMethod::UpdateProcName()
{
    if (TPermaCodeObject* proc = procLink_->LinkedInstance())
        proc->SetName(QualifiedName());
}

void TPermaCodeMethod::UpdatePrototype()
{
    auto* proc = static_cast<TPermaCodeProc*>(procLink_->LinkedInstance());
    if (!proc)
        return;
    const QString name = Name();
    const auto keep = qScopeGuard([&] { prototype_->SetName(name); });
    prototype_->Assign(proc->Header());
}

void TPermaCodeMethod::Assign(const TPersistent* Source)
{
    TPermaCodeMember::Assign(Source);
    if (const auto* source = dynamic_cast<const TPermaCodeMethod*>(Source)) {
        prototype_->Assign(source->prototype_.get());
        prototype_->SetFlags(source->prototype_->Flags());
        prototype_->SetName(source->Name());
    }
}

void TPermaCodeMethod::InternalRead(TPermaCodeReader& Reader)
{
    prototype_->Read(Reader);
    procLink_->SetName(QualifiedName());
    const TPermaTextPos at = Reader.Here();
    if (IsWord(Reader.ReadToken(), u"message"))
        Reader.ReadStatement();
    else
        Reader.Restore(at);
}

void TPermaCodeMethod::InternalWrite(TPermaCodeWriter& Writer)
{
    if (auto* proc = static_cast<TPermaCodeProc*>(procLink_->LinkedInstance()))
        proc->Header()->Write(Writer, this);
    else
        prototype_->Write(Writer);
}

TPermaCodeObject* TPermaCodeMethodLink::InternalResolve()
{
    auto* member = dynamic_cast<TPermaCodeMember*>(Owner());
    TPermaCodeClass* host = member ? member->HostClass() : nullptr;
    return host ? host->FindMethod(Name()) : nullptr;
}

// Property.

TPermaCodeProperty::TPermaCodeProperty(TPermaCodeObject* AOwner)
    : TPermaCodeMember(AOwner), typeLink_(std::make_unique<TPermaCodeTypeLink>(this)), getter_(this), setter_(this)
{}

TPermaCodeProperty::~TPermaCodeProperty() = default;

QString TPermaCodeProperty::TypeName() const
{
    return typeLink_->Name();
}

void TPermaCodeProperty::SetTypeName(const QString& value)
{
    typeLink_->SetName(value);
}

TPermaCodeType* TPermaCodeProperty::TypeValue()
{
    return typeLink_->TypeInstance();
}

QString TPermaCodeProperty::GetterName() const
{
    return getter_.Name();
}

void TPermaCodeProperty::SetGetterName(const QString& value)
{
    if (TPermaCodeObject* method = getter_.LinkedInstance())
        method->SetName(value);
    else
        getter_.SetName(value);
}

TPermaCodeMethod* TPermaCodeProperty::Getter()
{
    return getter_.Method();
}

void TPermaCodeProperty::SetGetter(TPermaCodeMethod* value)
{
    getter_.SetInstance(value);
}

QString TPermaCodeProperty::SetterName() const
{
    return setter_.Name();
}

void TPermaCodeProperty::SetSetterName(const QString& value)
{
    if (TPermaCodeObject* method = setter_.LinkedInstance())
        method->SetName(value);
    else
        setter_.SetName(value);
}

TPermaCodeMethod* TPermaCodeProperty::Setter()
{
    return ReadOnly() ? nullptr : setter_.Method();
}

void TPermaCodeProperty::SetSetter(TPermaCodeMethod* value)
{
    setter_.SetInstance(value);
}

QString ReadDottedName(TPermaCodeReader& Reader)
{
    QString name = Reader.ReadToken();
    while (Reader.NextChar() == u'.') {
        Reader.ReadTextChar();
        name += u'.' + Reader.ReadToken();
    }
    return name;
}

TPermaCodeAttribute* TPermaCodeProperty::FindAttribute() const
{
    const TPermaCodeClass* host = HostClass();
    return host ? host->FindAttribute(Name()) : nullptr;
}

TPermaAttributeType TPermaCodeProperty::AttributeType() const
{
    const TPermaAttributeType type = PascalTypeToAttributeType(TypeName());
    if (type != atUnknown)
        return type;
    // A class of the module or project is referred to.
    return dynamic_cast<TPermaCodeClass*>(typeLink_->TypeInstance()) ? atReference : atString;
}

bool TPermaCodeProperty::UsedByOtherProperty(TPermaCodeMethod* method) const
{
    const TPermaCodeMembers* members = Members();
    if (!members)
        return false;
    for (int i = 0; i < members->Count(); ++i) {
        const auto* property = dynamic_cast<const TPermaCodeProperty*>(members->Items(i));
        if (property && property != this &&
            (property->getter_.LinkedInstance() == method || property->setter_.LinkedInstance() == method))
            return true;
    }
    return false;
}

void TPermaCodeProperty::DestroyAccessor(TPermaCodeMethodLink& link)
{
    auto* method = static_cast<TPermaCodeMethod*>(link.LinkedInstance());
    link.SetInstance(nullptr);
    if (!method || UsedByOtherProperty(method))
        return;
    if (TPermaCodeObject* owner = method->Owner())
        owner->DestroyObject(method);
    else
        delete method;
}

void TPermaCodeProperty::Delete()
{
    Getter();
    Setter();
    // A method that is getter and setter at once goes once.
    if (getter_.LinkedInstance() == setter_.LinkedInstance())
        setter_.SetInstance(nullptr);
    DestroyAccessor(getter_);
    DestroyAccessor(setter_);
}

void TPermaCodeProperty::Assign(const TPersistent* Source)
{
    TPermaCodeMember::Assign(Source);
    if (const auto* source = dynamic_cast<const TPermaCodeProperty*>(Source)) {
        defaultValue_ = source->defaultValue_;
        SetGetterName(source->GetterName());
        SetSetterName(source->SetterName());
        isArray_ = source->isArray_;
        parameters_ = source->parameters_;
        index_ = source->index_;
        isDefault_ = source->isDefault_;
        noDefault_ = source->noDefault_;
        stored_ = source->stored_;
        implements_ = source->implements_;
        SetTypeName(source->TypeName());
    }
}

void TPermaCodeProperty::InternalRead(TPermaCodeReader& Reader)
{
    Reader.ReadTokenMatching(QStringLiteral("property"));
    SetName(Reader.ReadToken());
    TPermaTextPos at = Reader.Here();
    QString token = Reader.ReadToken();
    if (token == u'[') {
        isArray_ = true;
        parameters_ = Reader.ReadDeclarationText(u"]");
        Reader.ReadToken();
        at = Reader.Here();
        token = Reader.ReadToken();
    }
    if (token == u':')
        SetTypeName(ReadDottedName(Reader));
    else
        Reader.Restore(at);
    for (;;) {
        token = Reader.ReadToken();
        if (token.isEmpty() || token == u';')
            break;
        if (IsWord(token, u"index"))
            index_ = Reader.ReadToken();
        else if (IsWord(token, u"read"))
            getter_.SetName(ReadDottedName(Reader));
        else if (IsWord(token, u"write"))
            setter_.SetName(ReadDottedName(Reader));
        else if (IsWord(token, u"default"))
            defaultValue_ = Reader.ReadRestOfStatement().trimmed();
        else if (IsWord(token, u"stored"))
            stored_ = Reader.ReadToken();
        else if (IsWord(token, u"nodefault"))
            noDefault_ = true;
        else if (IsWord(token, u"implements"))
            implements_ = Reader.ReadRestOfStatement().trimmed();
    }
    at = Reader.Here();
    if (IsWord(Reader.ReadToken(), u"default")) {
        isDefault_ = true;
        Reader.ReadEndOfStatement(false);
    } else {
        Reader.Restore(at);
    }
}

void TPermaCodeProperty::InternalWrite(TPermaCodeWriter& Writer)
{
    QString text = QStringLiteral("property ") + Name();
    if (isArray_)
        text += u'[' + (parameters_.isEmpty() ? QStringLiteral("Index: Integer") : parameters_) + u']';
    if (!TypeName().isEmpty())
        text += QStringLiteral(": ") + TypeName();
    if (!index_.isEmpty())
        text += QStringLiteral(" index ") + index_;
    if (!GetterName().isEmpty())
        text += QStringLiteral(" read ") + GetterName();
    if (!SetterName().isEmpty())
        text += QStringLiteral(" write ") + SetterName();
    if (!stored_.isEmpty())
        text += QStringLiteral(" stored ") + stored_;
    if (!defaultValue_.isEmpty())
        text += QStringLiteral(" default ") + defaultValue_;
    if (noDefault_)
        text += QStringLiteral(" nodefault");
    if (!implements_.isEmpty())
        text += QStringLiteral(" implements ") + implements_;
    text += u';';
    if (isDefault_)
        text += QStringLiteral(" default;");
    Writer.Write(text);
}

// --- Bracketed attributes ---------------------------------------------------------------

bool RttiAttributeAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    Reader.SkipSpace();
    if (Reader.ReadChar() != u'[')
        return false;
    Name = Reader.ReadToken();
    return true;
}

void SkipRttiAttribute(TPermaCodeReader& Reader)
{
    Reader.SkipSpace();
    int depth = 0;
    do {
        const QString token = Reader.ReadToken();
        if (token.isEmpty())
            break;
        depth += token == u'[' ? 1 : token == u']' ? -1 : 0;
    } while (depth > 0);
}

void TPermaCodeMemberRttiAttribute::InternalRead(TPermaCodeReader& Reader)
{
    const TPermaTextPos at = Reader.Here();
    QString name;
    RttiAttributeAtInstance(CodeClass(), Reader, name);
    Reader.Restore(at);
    SetName(name);
    SkipRttiAttribute(Reader);
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeTypes.cpp"
