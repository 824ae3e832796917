/*
 * Reads and writes Pascal declarations of types, symbols (variables, constants, parameters), class
 * members (fields, methods, properties) and bracketed attributes. Each code class comes with an
 * at-instance test that looks ahead in the reader to decide whether its declaration starts there;
 * InternalRead then parses it, and InternalWrite writes it back. Types enter their module's type
 * index so that type links resolve by name, methods link their routine by qualified name, and
 * properties link their getter and setter methods in the host class. A declaration of several
 * names ("A, B: T") becomes one object per name, the later ones copies of the first.
 */
#include "PermaCodeTypes.h"

#include "AsciiText.h"
#include "PermaCodeClasses.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeSections.h"
#include "PermaCodeTypeNames.h"

#include <QScopeGuard>
#include <QVarLengthArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace corvix {

namespace {

// Case-insensitive in ASCII only.
bool IsWord(const QString& token, QStringView word)
{
    return SameTextAscii(token, word);
}

// Directives of routine headings and procedural types that are no flag.
const QStringList& OtherDirectives()
{
    // Words here count as directives but set no bit; ReadRoutineDirectives keeps them as text.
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

// A token matches a key of TPermaCodeProcFlag with "pf" in front, in any case; the result is that
// key's value, or -1 when none matches.
int ProcFlagOrdinal(const QString& token)
{
    const QMetaEnum flags = QMetaEnum::fromType<TPermaCodeProcFlag>();
    for (int i = 0; i < flags.keyCount(); ++i)
        if (SameTextAscii(QStringLiteral("pf") + token, QString::fromLatin1(flags.key(i))))
            return flags.value(i);
    return -1;
}

}  // namespace

bool IsRoutineDirective(const QString& token)
{
    // An empty token is never a directive; a token naming a flag always is, and any other is
    // looked up in the list.
    if (token.isEmpty() || ProcFlagOrdinal(token) >= 0)
        return !token.isEmpty();
    for (const QString& directive : OtherDirectives())
        if (SameTextAscii(token, directive))
            return true;
    return false;
}

// Reads directive statements one after another until a token is no directive, adding a bit for
// each flag and, when kept is given, the text of the others. E.g. token "cdecl" with rest ";" is
// kept as "cdecl;", and with rest " 'x';" as "cdecl 'x';".
void ReadRoutineDirectives(TPermaCodeReader& reader, uint& flags, QStringList* kept)
{
    while (!reader.Finished()) {
        const TPermaTextPos at = reader.Here();
        const QString token = reader.ReadToken();
        // A field or variable of a directive's name ("Message: string;") is none.
        const QString next = reader.NextToken();
        if (!IsRoutineDirective(token) || next == u':' || next == u',' || next == u'=') {
            // The token that ends the run stays unread for the caller.
            reader.Restore(at);
            return;
        }
        const int flag = ProcFlagOrdinal(token);
        const QString rest = reader.ReadStatement();
        // flags holds one bit per flag, at the flag's value.
        if (flag >= 0)
            flags |= 1u << flag;
        else if (kept)
            kept->append((token + (rest.startsWith(u';') ? QString() : QStringLiteral(" ")) + rest.trimmed()));
    }
}

// --- Types ------------------------------------------------------------------------------

bool TPermaCodeType::TypeAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    // A type declaration begins "Name =", with Name starting with an identifier character.
    name = reader.ReadToken();
    if (name.isEmpty() || !TPermaCodeReader::IsIdentChar(name[0]) || reader.ReadToken() != u'=')
        return false;
    // The unknown type accepts any declaration after "=".
    if (self.Class == &TPermaCodeUnknownType::staticMetaObject)
        return true;
    const QString token = reader.ReadToken();
    // "packed" may stand before the word the record class tests for.
    if (self.Class == &TPermaCodeRecord::staticMetaObject && IsWord(token, u"packed"))
        return self.IsIdentifier(reader.ReadToken());
    // A procedural type may start with either word.
    if (self.Class == &TPermaCodeProcType::staticMetaObject)
        return IsWord(token, u"procedure") || IsWord(token, u"function");
    return self.IsIdentifier(token);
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
    // Leaves the module's index without a pointer to this type.
    UnregisterType();
}

void TPermaCodeType::RegisterType()
{
    // A type that is not linkable leaves whatever module held it.
    TPermaCodeModule* module = IsLinkable() ? Module() : nullptr;
    // Nothing to do when already registered in the same module, or in none.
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
    // The member is cleared before RemoveType, so a second call does nothing.
    if (TPermaCodeModule* module = std::exchange(registeredIn_, nullptr))
        module->RemoveType(this);
}

void TPermaCodeType::DoSetName(const QString& value)
{
    // Taken before the rename so that the module can find the entry kept under the old name.
    const QString oldName = KeptName();
    TPermaCodeObject::DoSetName(value);
    if (registeredIn_)
        registeredIn_->TypeRenamed(this, oldName);
}

void TPermaCodeType::InternalRead(TPermaCodeReader& reader)
{
    SetName(reader.ReadToken());
    reader.ReadTokenMatching(QStringLiteral("="));
    ReadDeclaration(reader);
}

void TPermaCodeType::ReadDeclaration(TPermaCodeReader& reader)
{
    // The raw text up to ";" is kept and written back as it was read.
    declarationText_ = reader.ReadDeclarationText(u";", QStringLiteral("="));
    reader.ReadEndOfStatement(false);
}

void TPermaCodeType::InternalWrite(TPermaCodeWriter& writer)
{
    writer.Write(Name() + QStringLiteral(" = "));
    // With no declaration text only "Name = " is written.
    if (!declarationText_.isEmpty())
        writer.Write(declarationText_ + u';');
}

void TPermaCodeTypeDef::ReadDeclaration(TPermaCodeReader& reader)
{
    TPermaCodeType::ReadDeclaration(reader);
    // The declaration starts with the word "type"; "type Integer" gives "Integer".
    typeDef_ = declarationText_.mid(4).trimmed();
}

void TPermaCodeEnum::ReadDeclaration(TPermaCodeReader& reader)
{
    TPermaCodeType::ReadDeclaration(reader);
    // Items from an earlier read are dropped first.
    items_.Clear();
    // A second reader over the kept text splits the items; its first token, the opening bracket,
    // is skipped.
    TPermaCodeReader items(declarationText_);
    items.ReadToken();
    int depth = 0;
    QString item;
    for (QString token = items.ReadToken(); !token.isEmpty(); token = items.ReadToken()) {
        // Only a comma or bracket at depth 0 ends an item: "(A, B = Ord(X), C)" gives "A", "B =
        // Ord(X)" as AppendToken joins it, and "C".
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
    // Cleared so that InternalWrite builds the text from the items.
    declarationText_.clear();
}

void TPermaCodeEnum::InternalWrite(TPermaCodeWriter& writer)
{
    // Without items it falls back to the plain form.
    if (items_.Count() == 0) {
        TPermaCodeType::InternalWrite(writer);
        return;
    }
    QStringList names;
    for (int i = 0; i < items_.Count(); ++i)
        names.append(items_.Strings(i));
    // Items are written joined by ", ", whatever their spacing was.
    writer.Write(Name() + QStringLiteral(" = (") + names.join(QStringLiteral(", ")) + QStringLiteral(");"));
}

void TPermaCodeProcType::ReadDeclaration(TPermaCodeReader& reader)
{
    TPermaCodeType::ReadDeclaration(reader);
    QStringList directives;
    uint flags = 0;
    // The directives come after the ";" that the base read stopped at.
    ReadRoutineDirectives(reader, flags, &directives);
    // The directives become part of the declaration: "procedure; stdcall".
    const QMetaEnum flagNames = QMetaEnum::fromType<TPermaCodeProcFlag>();
    // Flags come back first, in the order of the enum, each key without its "pf" and in lower
    // case; the kept directives follow in read order.
    for (int i = 0; i < flagNames.keyCount(); ++i)
        if (flags & (1u << flagNames.value(i)))
            declarationText_ += QStringLiteral("; ") + QString::fromLatin1(flagNames.key(i)).mid(2).toLower();
    for (const QString& directive : directives)
        declarationText_ += QStringLiteral("; ") + directive.chopped(directive.endsWith(u';') ? 1 : 0);
}

void TPermaCodeClassRttiAttribute::InternalRead(TPermaCodeReader& reader)
{
    // The test only finds the name, which is the first token after "["; the reader goes back and
    // the whole bracket is skipped.
    const TPermaTextPos at = reader.Here();
    QString name;
    RttiAttributeAtInstance(CodeClass(), reader, name);
    reader.Restore(at);
    SetName(name);
    SkipRttiAttribute(reader);
}

TPermaCodeObject* TPermaCodeTypeLink::InternalResolve()
{
    TPermaCodeModule* module = Module();
    // Without a module no type can be found.
    return module ? module->FindType(Name()) : nullptr;
}

// --- Symbols ----------------------------------------------------------------------------

CORVIX_DEFINE_CODE_CLASS(TPermaCodeSymbol, "", &TPermaCodeSymbol::SymbolAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeVar, "", &TPermaCodeSymbol::SymbolAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeConst, "", &TPermaCodeSymbol::SymbolAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeResString, "", &TPermaCodeSymbol::SymbolAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeParameter, "", &TPermaCodeSymbol::SymbolAtInstance)

TPermaCodeSymbol::TPermaCodeSymbol(TPermaCodeObject* owner) : TPermaCodeObject(owner) {}

TPermaCodeSymbol::~TPermaCodeSymbol() = default;

QString TPermaCodeSymbol::TypeName() const
{
    return typeLink_.Name();
}

void TPermaCodeSymbol::SetTypeName(const QString& value)
{
    typeLink_.SetName(value);
}

TPermaCodeType* TPermaCodeSymbol::TypeValue()
{
    // Resolved from the type name through the link.
    return typeLink_.TypeInstance();
}

void TPermaCodeSymbol::Assign(const TPersistent* source)
{
    TPermaCodeObject::Assign(source);
    // The type is copied by name only.
    if (const auto* original = CodeCast<TPermaCodeSymbol>(source))
        SetTypeName(original->TypeName());
}

// An identifier right followed by "," or ":" starts a symbol: "A: Integer" and "A, B: T" do, "A =
// 1" does not.
bool TPermaCodeSymbol::SymbolAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    name = reader.ReadToken();
    if (name.isEmpty() || !TPermaCodeReader::IsIdentChar(name[0]))
        return false;
    reader.SkipSpace();
    const QChar ch = reader.ReadChar();
    return ch == u',' || ch == u':';
}

// "A, B, C: T" names this symbol A and returns B and C for the siblings.
QStringList TPermaCodeSymbol::ReadNames(TPermaCodeReader& reader)
{
    QStringList names{reader.ReadToken()};
    for (;;) {
        const TPermaTextPos at = reader.Here();
        // The reader goes back before a token that is no comma, or a comma not followed by an
        // identifier, which stays unread.
        if (reader.ReadToken() != u',') {
            reader.Restore(at);
            break;
        }
        const QString name = reader.ReadToken();
        if (name.isEmpty() || !TPermaCodeReader::IsIdentChar(name[0])) {
            reader.Restore(at);
            break;
        }
        names.append(name);
    }
    SetName(names.takeFirst());
    return names;
}

void TPermaCodeSymbol::ReadType(TPermaCodeReader& reader, QStringView typeStops)
{
    const TPermaTextPos at = reader.Here();
    // Without ":" the symbol has no type name, and the reader is left where it was.
    if (reader.ReadToken() == u':') {
        SetTypeName(reader.ReadDeclarationText(typeStops));
    } else {
        reader.Restore(at);
        SetTypeName({});
    }
}

void TPermaCodeSymbol::AddSiblings()
{
    TPermaCodeObject* owner = Owner();
    // With no owner nothing is added and the further names stay in moreNames_.
    if (!owner)
        return;
    // The list is emptied first, so a second call adds nothing.
    for (const QString& name : std::exchange(moreNames_, {})) {
        // Each sibling is of this object's code class, a copy of it under the further name, made
        // ownerless and then handed to the owner.
        TPermaCodeObject* sibling = GetCodeClass().Create(nullptr);
        sibling->Assign(this);
        sibling->SetName(name);
        owner->AddObject(sibling);
    }
}

void TPermaCodeSymbol::InternalRead(TPermaCodeReader& reader)
{
    moreNames_ = ReadNames(reader);
    // The type stops before ";" or "=".
    ReadType(reader, u";=");
    AddSiblings();
}

void TPermaCodeSymbol::InternalWrite(TPermaCodeWriter& writer)
{
    writer.WriteParts({Name(), u": ", TypeName()});
}

void TPermaCodeVar::InternalRead(TPermaCodeReader& reader)
{
    moreNames_ = ReadNames(reader);
    ReadType(reader, u";=");
    // An initial value or a directive, brackets and blocks whole.
    reader.ReadDeclarationText(u";");
    reader.ReadEndOfStatement(false);
    AddSiblings();
}

void TPermaCodeConst::InternalRead(TPermaCodeReader& reader)
{
    moreNames_ = ReadNames(reader);
    reader.SkipSpace();
    // "C: Integer = 10;" gives type "Integer" and value "10"; "C = 10;" has no type name.
    if (reader.PeekChar() == u':') {
        reader.ReadChar();
        SetTypeName(reader.ReadDeclarationText(u"="));
    }
    reader.ReadTokenMatching(QStringLiteral("="));
    value_ = reader.ReadDeclarationText(u";");
    reader.ReadEndOfStatement(false);
    AddSiblings();
}

void TPermaCodeParameter::Assign(const TPersistent* source)
{
    // A parameter source is copied whole by Copy instead of through the base Assign.
    if (const auto* original = CodeCast<TPermaCodeParameter>(source)) {
        Copy(*original);
        return;
    }
    TPermaCodeSymbol::Assign(source);
}

void TPermaCodeParameter::Copy(const TPermaCodeParameter& original)
{
    // The name as this object keeps it, with the span, type, options and default.
    SetName(original.KeptName());
    SetSpan(original.StartPos(), original.EndPos());
    SetTypeName(original.TypeName());
    options_ = original.options_;
    defaultValue_ = original.defaultValue_;
}

void TPermaCodeParameter::InternalRead(TPermaCodeReader& reader)
{
    // Any run of const, var and out sets their bits; the first other token goes back for the
    // names.
    for (;;) {
        const TPermaTextPos at = reader.Here();
        const QString token = reader.ReadToken();
        if (IsWord(token, u"const")) {
            options_ |= poConst;
        } else if (IsWord(token, u"var")) {
            options_ |= poVar;
        } else if (IsWord(token, u"out")) {
            options_ |= poOut;
        } else {
            reader.Restore(at);
            break;
        }
    }
    // "const A, B: Integer = 0" gives A and a sibling B, both const Integer with default "0",
    // since AddSiblings copies through Copy.
    moreNames_ = ReadNames(reader);
    // The type stops at ")" too, where the parameter list ends.
    ReadType(reader, u";)=");
    const TPermaTextPos at = reader.Here();
    if (reader.ReadToken() == u'=')
        defaultValue_ = reader.ReadDeclarationText(u";)");
    else
        reader.Restore(at);
    AddSiblings();
}

void TPermaCodeParameter::TextParts(std::span<QStringView, textPartCount> parts, QString& type) const
{
    // The type is held by the caller because parts[3] views it and must not outlive it.
    type = TypeName();
    // Only one word is written, const before var before out.
    parts[0] = options_ & poConst ? QStringView(u"const ")
               : options_ & poVar ? QStringView(u"var ")
               : options_ & poOut ? QStringView(u"out ")
                                  : QStringView();
    parts[1] = NameView();
    // An empty type writes neither ": " nor a type; the same holds for the default.
    parts[2] = type.isEmpty() ? QStringView() : QStringView(u": ");
    parts[3] = type;
    parts[4] = defaultValue_.isEmpty() ? QStringView() : QStringView(u" = ");
    parts[5] = defaultValue_;
}

void TPermaCodeParameter::InternalWrite(TPermaCodeWriter& writer)
{
    QString type;
    QStringView parts[textPartCount];
    TextParts(parts, type);
    writer.WriteParts(parts);
}

// --- Members ----------------------------------------------------------------------------

bool TPermaCodeMember::MemberAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    // The name is only read once the class's own InternalAtIdentifier test passes.
    if (!self.InternalAtIdentifier(reader))
        return false;
    name = reader.ReadToken();
    return true;
}

bool TPermaCodeMembers::MembersAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    // The first class whose test passes decides, in the same order InternalRead hands to
    // ReadObjects.
    for (const TPermaCodeObjectClass* cls :
         {&TPermaCodeField::CodeClass(), &TPermaCodeMethod::CodeClass(), &TPermaCodeProperty::CodeClass(),
          &TPermaCodeMemberRttiAttribute::CodeClass()})
        if (cls->AtInstance(reader, name))
            return true;
    return false;
}

bool TPermaCodeField::FieldAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    // A field is found as a variable would be.
    return TPermaCodeSymbol::CodeClass().InternalAtInstance(TPermaCodeVar::CodeClass(), reader, name);
}

bool TPermaCodeMethod::MethodAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    return TPermaCodePrototype::PrototypeAtInstance(self, reader, name);
}

CORVIX_DEFINE_CODE_CLASS(TPermaCodeMember, "", &TPermaCodeMember::MemberAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeMembers, "", &TPermaCodeMembers::MembersAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeField, "", &TPermaCodeField::FieldAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeMethod, "", &TPermaCodeMethod::MethodAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeProperty, "property", &TPermaCodeMember::MemberAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeMemberRttiAttribute, "[", &RttiAttributeAtInstance)

TPermaCodeMembers* TPermaCodeMember::Members() const
{
    return CodeCast<TPermaCodeMembers>(Owner());
}

TPermaCodeClass* TPermaCodeMember::HostClass() const
{
    const TPermaCodeMembers* members = Members();
    // Null when the member is in no member list or the list is in no class.
    return members ? members->OwnerClass() : nullptr;
}

void TPermaCodeMember::Assign(const TPersistent* source)
{
    TPermaCodeObject::Assign(source);
    if (const auto* original = CodeCast<TPermaCodeMember>(source))
        visibility_ = original->visibility_;
}

TPermaCodeClass* TPermaCodeMembers::OwnerClass() const
{
    return CodeCast<TPermaCodeClass>(Owner());
}

void TPermaCodeMembers::Sort()
{
    // Anything else, fields and attributes alike, sorts as kind 0.
    const auto kind = [](TPermaCodeObject* member) {
        if (CodeCast<TPermaCodeMethod>(member))
            return 1;
        if (CodeCast<TPermaCodeProperty>(member))
            return 2;
        return 0;
    };
    // The sort is stable, so members of one kind with the same folded name keep their order.
    std::stable_sort(ObjectList().begin(), ObjectList().end(), [&](TPermaCodeObject* a, TPermaCodeObject* b) {
        if (kind(a) != kind(b))
            return kind(a) < kind(b);
        return FoldAsciiText(a->Name()) < FoldAsciiText(b->Name());
    });
}

void TPermaCodeMembers::InternalRead(TPermaCodeReader& reader)
{
    ReadObjects(reader, {&TPermaCodeField::CodeClass(), &TPermaCodeMethod::CodeClass(),
                         &TPermaCodeProperty::CodeClass(), &TPermaCodeMemberRttiAttribute::CodeClass()});
}

void TPermaCodeMembers::InternalWrite(TPermaCodeWriter& writer)
{
    for (int i = 0; i < Count(); ++i) {
        // A blank line separates each member from the one before, except after an empty one.
        if (i > 0 && !Items(i - 1)->IsEmpty())
            writer.WriteLn();
        Items(i)->Write(writer);
    }
}

// Field.

TPermaCodeField::TPermaCodeField(TPermaCodeObject* owner) : TPermaCodeMember(owner) {}

TPermaCodeField::~TPermaCodeField() = default;

QString TPermaCodeField::GetName() const
{
    // Name and type live in the field's variable.
    return var_.Name();
}

QStringView TPermaCodeField::GetNameView() const
{
    return var_.NameView();
}

void TPermaCodeField::DoSetName(const QString& value)
{
    var_.SetName(value);
}

QString TPermaCodeField::TypeName() const
{
    return var_.TypeName();
}

void TPermaCodeField::SetTypeName(const QString& value)
{
    var_.SetTypeName(value);
}

void TPermaCodeField::Assign(const TPersistent* source)
{
    TPermaCodeMember::Assign(source);
    if (const auto* original = CodeCast<TPermaCodeField>(source))
        SetTypeName(original->TypeName());
}

void TPermaCodeField::InternalRead(TPermaCodeReader& reader)
{
    var_.Read(reader);
    // "A, B: T": the further names become fields after this one, sharing its statement.
    TPermaCodeMembers* members = Members();
    // Without a member list the further names are dropped.
    for (const QString& name : var_.TakeMoreNames()) {
        if (!members)
            break;
        auto* field = new TPermaCodeField();
        field->Assign(this);
        field->SetName(name);
        // Each new field spans from this field's start to where its statement ended.
        field->SetStartPos(StartPos());
        field->SetEndPos(reader.Here());
        members->AddObject(field);
    }
}

void TPermaCodeField::InternalWrite(TPermaCodeWriter& writer)
{
    writer.WriteParts({NameView(), u": ", TypeName(), u";"});
}

// Method.

TPermaCodeMethod::TPermaCodeMethod(TPermaCodeObject* owner) : TPermaCodeMember(owner) {}

TPermaCodeMethod::~TPermaCodeMethod() = default;

TPermaCodeObject* TPermaCodeMethod::Proc()
{
    // Resolves the routine link.
    return procLink_.Instance();
}

QString TPermaCodeMethod::GetName() const
{
    return prototype_.Name();
}

QStringView TPermaCodeMethod::GetNameView() const
{
    return prototype_.NameView();
}

QString TPermaCodeMethod::QualifiedName() const
{
    const TPermaCodeClass* host = HostClass();
    // Without a host class the plain name, e.g. "Bar"; with one "TFoo.Bar".
    if (!host)
        return Name();
    // Made in one block of its length.
    QString qualified;
    AssignJoined(qualified, {host->NameView(), u".", NameView()});
    return qualified;
}

void TPermaCodeMethod::DoSetName(const QString& value)
{
    prototype_.SetName(value);
    // The routine link's name follows, so the link still finds the routine.
    procLink_.SetName(QualifiedName());
}

void TPermaCodeMethod::Delete()
{
    // The link is cleared before the routine goes, so it never points to a destroyed object; a
    // routine with no owner is deleted here.
    if (TPermaCodeObject* proc = procLink_.LinkedInstance()) {
        procLink_.SetInstance(nullptr);
        if (TPermaCodeObject* owner = proc->Owner())
            owner->DestroyObject(proc);
        else
            delete proc;
    }
}

void TPermaCodeMethod::UpdateProcName()
{
    // Only a linked routine is renamed; an unresolved link keeps its name.
    if (TPermaCodeObject* proc = procLink_.LinkedInstance())
        proc->SetName(QualifiedName());
}

void TPermaCodeMethod::UpdatePrototype()
{
    auto* proc = static_cast<TPermaCodeProc*>(procLink_.LinkedInstance());
    if (!proc)
        return;
    const QString name = Name();
    // The header's name replaces the method's during Assign, so the guard puts the method's name
    // back afterwards, even when Assign throws.
    const auto keep = qScopeGuard([&] { prototype_.SetName(name); });
    prototype_.Assign(proc->Header());
}

void TPermaCodeMethod::Assign(const TPersistent* source)
{
    const auto* original = CodeCast<TPermaCodeMethod>(source);
    if (!original) {
        TPermaCodeMember::Assign(source);
        return;
    }
    // The prototype brings the name, the original's; the routine's link then takes it, once.
    prototype_.Assign(&original->prototype_);
    // The flags are set as well as assigned.
    prototype_.SetFlags(original->prototype_.Flags());
    procLink_.SetName(QualifiedName());
    // The span and visibility come from the original too.
    SetSpan(original->StartPos(), original->EndPos());
    SetVisibility(original->Visibility());
}

void TPermaCodeMethod::InternalRead(TPermaCodeReader& reader)
{
    prototype_.Read(reader);
    procLink_.SetName(QualifiedName());
    const TPermaTextPos at = reader.Here();
    // A "message" directive is read to its statement's end and dropped.
    if (IsWord(reader.ReadToken(), u"message"))
        reader.ReadStatement();
    else
        reader.Restore(at);
}

void TPermaCodeMethod::InternalWrite(TPermaCodeWriter& writer)
{
    // A linked routine's header is written, so the class declaration matches the routine;
    // otherwise the method's own prototype.
    if (auto* proc = static_cast<TPermaCodeProc*>(procLink_.LinkedInstance()))
        proc->Header()->Write(writer, this);
    else
        prototype_.Write(writer);
}

TPermaCodeObject* TPermaCodeMethodLink::InternalResolve()
{
    // The link's owner is the member it belongs to, and the name is looked up among that member's
    // host class's methods.
    auto* member = CodeCast<TPermaCodeMember>(Owner());
    TPermaCodeClass* host = member ? member->HostClass() : nullptr;
    return host ? host->FindMethod(Name()) : nullptr;
}

// Property.

TPermaCodeProperty::TPermaCodeProperty(TPermaCodeObject* owner) : TPermaCodeMember(owner), getter_(this), setter_(this)
{}

TPermaCodeProperty::~TPermaCodeProperty() = default;

QString TPermaCodeProperty::TypeName() const
{
    return typeLink_.Name();
}

void TPermaCodeProperty::SetTypeName(const QString& value)
{
    typeLink_.SetName(value);
}

TPermaCodeType* TPermaCodeProperty::TypeValue()
{
    return typeLink_.TypeInstance();
}

QString TPermaCodeProperty::GetterName() const
{
    return getter_.Name();
}

void TPermaCodeProperty::SetGetterName(const QString& value)
{
    // With a linked getter it is the method that is renamed, which every property linked to it
    // sees; otherwise only the link's name changes.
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
    // Null whenever ReadOnly() holds, whatever the setter link names.
    return ReadOnly() ? nullptr : setter_.Method();
}

void TPermaCodeProperty::SetSetter(TPermaCodeMethod* value)
{
    setter_.SetInstance(value);
}

// "Unit.TFoo" is read as one name across its dots.
QString ReadDottedName(TPermaCodeReader& reader)
{
    QString name = reader.ReadToken();
    while (reader.NextChar() == u'.') {
        reader.ReadTextChar();
        name += u'.' + reader.ReadToken();
    }
    return name;
}

TPermaCodeAttribute* TPermaCodeProperty::FindAttribute() const
{
    const TPermaCodeClass* host = HostClass();
    // The attribute has the property's name.
    return host ? host->FindAttribute(Name()) : nullptr;
}

TPermaAttributeType TPermaCodeProperty::AttributeType() const
{
    // "Integer" maps straight to its attribute type; any other name maps to atReference when it
    // resolves to a class, else to atString.
    const TPermaAttributeType type = PascalTypeToAttributeType(TypeName());
    if (type != atUnknown)
        return type;
    // A class of the module or project is referred to.
    return dynamic_cast<TPermaCodeClass*>(typeLink_.TypeInstance()) ? atReference : atString;
}

bool TPermaCodeProperty::UsedByOtherProperty(TPermaCodeMethod* method) const
{
    const TPermaCodeMembers* members = Members();
    if (!members)
        return false;
    // Only linked instances are compared; a property naming the method without having resolved it
    // does not count.
    for (int i = 0; i < members->Count(); ++i) {
        const auto* property = CodeCast<TPermaCodeProperty>(members->Items(i));
        if (property && property != this &&
            (property->getter_.LinkedInstance() == method || property->setter_.LinkedInstance() == method))
            return true;
    }
    return false;
}

bool TPermaCodeProperty::UsesAccessor(TPermaCodeMethod* method)
{
    // A link resolves to a method of the host class whose name is its own in any case (asked of a
    // link with no instance, whose name is the one it keeps).
    const auto mayName = [&](const TPermaCodeMethodLink& link) {
        const QString& name = link.KeptName();
        // Comparing the names first avoids resolving a link that cannot name the method.
        return !name.isEmpty() && SameTextAscii(name, method->NameView());
    };
    // The getter counts when it is the method, or when its name matches and resolves to it.
    if (TPermaCodeObject* linked = getter_.LinkedInstance()) {
        if (linked == method)
            return true;
    } else if (mayName(getter_) && getter_.Method() == method) {
        return true;
    }
    // Setter() answers none while the setter's name is empty.
    if (TPermaCodeObject* linked = setter_.LinkedInstance())
        return linked == method && !method->NameView().isEmpty();
    return mayName(setter_) && setter_.Method() == method;
}

void TPermaCodeProperty::DestroyAccessor(TPermaCodeMethodLink& link)
{
    auto* method = static_cast<TPermaCodeMethod*>(link.LinkedInstance());
    // The link is always cleared, even when the method stays.
    link.SetInstance(nullptr);
    // A method that another property still uses is kept; one with no owner is deleted here.
    if (!method || UsedByOtherProperty(method))
        return;
    if (TPermaCodeObject* owner = method->Owner())
        owner->DestroyObject(method);
    else
        delete method;
}

void TPermaCodeProperty::Delete()
{
    // Their results go unused; both run before the linked instances are compared below.
    Getter();
    Setter();
    // A method that is getter and setter at once goes once.
    if (getter_.LinkedInstance() == setter_.LinkedInstance())
        setter_.SetInstance(nullptr);
    DestroyAccessor(getter_);
    DestroyAccessor(setter_);
}

void TPermaCodeProperty::Assign(const TPersistent* source)
{
    TPermaCodeMember::Assign(source);
    if (const auto* original = CodeCast<TPermaCodeProperty>(source)) {
        defaultValue_ = original->defaultValue_;
        // Through SetGetterName and SetSetterName a method already linked here is renamed to the
        // original's accessor name rather than relinked.
        SetGetterName(original->GetterName());
        SetSetterName(original->SetterName());
        isArray_ = original->isArray_;
        parameters_ = original->parameters_;
        index_ = original->index_;
        isDefault_ = original->isDefault_;
        noDefault_ = original->noDefault_;
        stored_ = original->stored_;
        implements_ = original->implements_;
        SetTypeName(original->TypeName());
    }
}

// "property Items[I: Integer]: TItem read GetItem write SetItem; default;" gives an array with
// parameters "I: Integer", type TItem, getter GetItem, setter SetItem and isDefault_.
void TPermaCodeProperty::InternalRead(TPermaCodeReader& reader)
{
    reader.ReadTokenMatching(QStringLiteral("property"));
    SetName(reader.ReadToken());
    TPermaTextPos at = reader.Here();
    QString token = reader.ReadToken();
    if (token == u'[') {
        isArray_ = true;
        parameters_ = reader.ReadDeclarationText(u"]");
        // Takes the closing "]".
        reader.ReadToken();
        at = reader.Here();
        token = reader.ReadToken();
    }
    // Without ":" the property has no type name and the token goes back.
    if (token == u':')
        SetTypeName(ReadDottedName(reader));
    else
        reader.Restore(at);
    for (;;) {
        token = reader.ReadToken();
        if (token.isEmpty() || token == u';')
            break;
        // Words this loop does not know are passed over until ";" or the end.
        if (IsWord(token, u"index"))
            index_ = reader.ReadToken();
        else if (IsWord(token, u"read"))
            getter_.SetName(ReadDottedName(reader));
        else if (IsWord(token, u"write"))
            setter_.SetName(ReadDottedName(reader));
        else if (IsWord(token, u"default"))
            defaultValue_ = reader.ReadRestOfStatement().trimmed();
        else if (IsWord(token, u"stored"))
            stored_ = reader.ReadToken();
        else if (IsWord(token, u"nodefault"))
            noDefault_ = true;
        else if (IsWord(token, u"implements"))
            implements_ = reader.ReadRestOfStatement().trimmed();
    }
    at = reader.Here();
    // A "default" after the statement's ";" marks the class's default array property, unlike the
    // default value inside it.
    if (IsWord(reader.ReadToken(), u"default")) {
        isDefault_ = true;
        reader.ReadEndOfStatement(false);
    } else {
        reader.Restore(at);
    }
}

void TPermaCodeProperty::InternalWrite(TPermaCodeWriter& writer)
{
    // The parts go to the writer together; a part left empty writes nothing, nor its word.
    const QString typeName = TypeName();
    const QString getterName = GetterName();
    const QString setterName = SetterName();
    // At most 22 parts are added, so the array stays within its 24 inline places.
    QVarLengthArray<QStringView, 24> parts{u"property ", NameView()};
    if (isArray_) {
        parts.append(u"[");
        // An array property with no parameters is written with "Index: Integer".
        parts.append(parameters_.isEmpty() ? QStringView(u"Index: Integer") : QStringView(parameters_));
        parts.append(u"]");
    }
    const auto part = [&parts](QStringView word, const QString& value) {
        if (!value.isEmpty()) {
            parts.append(word);
            parts.append(value);
        }
    };
    // Specifiers are written in this fixed order, whatever order they were read in.
    part(u": ", typeName);
    part(u" index ", index_);
    part(u" read ", getterName);
    part(u" write ", setterName);
    part(u" stored ", stored_);
    part(u" default ", defaultValue_);
    if (noDefault_)
        parts.append(u" nodefault");
    part(u" implements ", implements_);
    parts.append(u";");
    if (isDefault_)
        parts.append(u" default;");
    writer.WriteParts(parts);
}

// --- Bracketed attributes ---------------------------------------------------------------

bool RttiAttributeAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader, QString& name)
{
    // "[Stored(False)]" gives the name "Stored"; the "[" and name are consumed, so callers go back
    // when they need to.
    reader.SkipSpace();
    if (reader.ReadChar() != u'[')
        return false;
    name = reader.ReadToken();
    return true;
}

void SkipRttiAttribute(TPermaCodeReader& reader)
{
    reader.SkipSpace();
    int depth = 0;
    // Tokens are read until the depth is back to 0 after the first "[", so "[A([1])]" is skipped
    // whole; an empty token ends it at the end of text.
    do {
        const QString token = reader.ReadToken();
        if (token.isEmpty())
            break;
        depth += token == u'[' ? 1 : token == u']' ? -1 : 0;
    } while (depth > 0);
}

void TPermaCodeMemberRttiAttribute::InternalRead(TPermaCodeReader& reader)
{
    // As for the class attribute: the name is found, the reader goes back, and the whole bracket
    // is skipped.
    const TPermaTextPos at = reader.Here();
    QString name;
    RttiAttributeAtInstance(CodeClass(), reader, name);
    reader.Restore(at);
    SetName(name);
    SkipRttiAttribute(reader);
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeTypes.cpp"
