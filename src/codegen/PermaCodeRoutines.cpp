#include "PermaCodeRoutines.h"

#include "AsciiText.h"
#include "PermaCodeSections.h"

#include <QScopeGuard>

namespace corvix {

namespace {

bool IsWord(const QString& token, QStringView word)
{
    return SameTextAscii(token, word);
}

bool IsRoutineKeyword(const QString& token)
{
    return IsWord(token, u"procedure") || IsWord(token, u"function") || IsWord(token, u"constructor") ||
           IsWord(token, u"destructor");
}

}  // namespace

CORVIX_DEFINE_CODE_CLASS(TPermaCodeParameters, "(", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodePrototype, "procedure", &TPermaCodePrototype::PrototypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeProc, "procedure", &TPermaCodePrototype::PrototypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeProcs, "", &TPermaCodePrototype::PrototypeAtInstance)

// --- TPermaCodeParameters ---------------------------------------------------------------

TPermaCodeParameter* TPermaCodeParameters::Add()
{
    return new TPermaCodeParameter(this);
}

TPermaCodeParameter* TPermaCodeParameters::AddParameter(const QString& AName, const QString& ATypeName,
                                                        TPermaCodeParameterOptions AOptions)
{
    TPermaCodeParameter* parameter = Add();
    parameter->SetName(AName);
    parameter->SetTypeName(ATypeName);
    parameter->SetOptions(AOptions);
    return parameter;
}

void TPermaCodeParameters::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TPermaCodeParameters*>(Source);
    if (!source) {
        TPermaCodeObject::Assign(Source);
        return;
    }
    Clear();
    for (int i = 0; i < source->Count(); ++i)
        Add()->Assign(source->Items(i));
}

void TPermaCodeParameters::InternalRead(TPermaCodeReader& Reader)
{
    Reader.ReadTokenMatching(QStringLiteral("("));
    while (!Reader.SkipSpace()) {
        if (Reader.PeekChar() == u')') {
            Reader.ReadChar();
            return;
        }
        const qint64 before = Reader.Here().Offset;
        Add()->Read(Reader);
        // Whatever stands before the next ";" or ")" is passed over.
        Reader.ReadDeclarationText(u";)");
        const QString token = Reader.ReadToken();
        if (token == u')' || token.isEmpty() || (token != u';' && Reader.Here().Offset == before))
            return;
    }
}

void TPermaCodeParameters::InternalWrite(TPermaCodeWriter& Writer)
{
    Writer.Write(QStringLiteral("("));
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            Writer.Write(QStringLiteral("; "));
        Items(i)->Write(Writer);
    }
    Writer.Write(QStringLiteral(")"));
}

// --- TPermaCodePrototype ----------------------------------------------------------------

TPermaCodePrototype::TPermaCodePrototype(TPermaCodeObject* AOwner)
    : TPermaCodeObject(AOwner), resultType_(std::make_unique<TPermaCodeTypeLink>(this))
{}

TPermaCodePrototype::~TPermaCodePrototype() = default;

bool TPermaCodePrototype::PrototypeAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader,
                                              QString& Name)
{
    QString token = Reader.ReadToken();
    if (IsWord(token, u"class"))
        token = Reader.ReadToken();
    if (!IsRoutineKeyword(token))
        return false;
    Name = Reader.ReadToken();
    return true;
}

bool TPermaCodePrototype::IsExternal() const
{
    for (const QString& directive : directives_)
        if (directive.startsWith(u"external", Qt::CaseInsensitive))
            return true;
    return false;
}

TPermaCodeParameters* TPermaCodePrototype::Parameters()
{
    if (!parameters_)
        parameters_ = std::make_unique<TPermaCodeParameters>();
    return parameters_.get();
}

TPermaCodeParameter* TPermaCodePrototype::AddParameter(const QString& AName, const QString& ATypeName,
                                                       TPermaCodeParameterOptions AOptions)
{
    return Parameters()->AddParameter(AName, ATypeName, AOptions);
}

QString TPermaCodePrototype::ResultTypeName() const
{
    return resultType_->Name();
}

void TPermaCodePrototype::SetResultTypeName(const QString& value)
{
    resultType_->SetName(value);
}

TPermaCodeType* TPermaCodePrototype::ResultType()
{
    return resultType_->TypeInstance();
}

void TPermaCodePrototype::Assign(const TPersistent* Source)
{
    TPermaCodeObject::Assign(Source);
    if (const auto* source = dynamic_cast<const TPermaCodePrototype*>(Source)) {
        options_ = source->options_;
        directives_ = source->directives_;
        if (source->parameters_)
            Parameters()->Assign(source->parameters_.get());
        else
            parameters_.reset();
        SetResultTypeName(source->ResultTypeName());
    }
}

void TPermaCodePrototype::InternalRead(TPermaCodeReader& Reader)
{
    QString token = Reader.ReadToken();
    if (IsWord(token, u"class")) {
        options_ |= poClass;
        token = Reader.ReadToken();
    }
    if (IsWord(token, u"constructor"))
        options_ |= poConstructor;
    else if (IsWord(token, u"destructor"))
        options_ |= poDestructor;
    else if (!IsWord(token, u"procedure") && !IsWord(token, u"function"))
        Reader.ErrorExpected(QStringLiteral("procedure"));
    QString name = Reader.ReadToken();
    while (Reader.NextChar() == u'.') {
        Reader.ReadTextChar();
        name += u'.' + Reader.ReadToken();
    }
    SetName(name);
    Reader.SkipSpace();
    if (Reader.PeekChar() == u'(')
        Parameters()->Read(Reader);
    Reader.SkipSpace();
    if (Reader.PeekChar() == u':') {
        Reader.ReadChar();
        SetResultTypeName(Reader.ReadDeclarationText(u";"));
    }
    Reader.ReadStatement();
    ReadRoutineDirectives(Reader, flags_, &directives_);
}

void TPermaCodePrototype::InternalWrite(TPermaCodeWriter& Writer)
{
    if (options_ & poClass)
        Writer.Write(QStringLiteral("class "));
    if (options_ & poConstructor)
        Writer.Write(QStringLiteral("constructor "));
    else if (options_ & poDestructor)
        Writer.Write(QStringLiteral("destructor "));
    else if (IsFunction())
        Writer.Write(QStringLiteral("function "));
    else
        Writer.Write(QStringLiteral("procedure "));
    Writer.Write(Name());
    if (parameters_ && parameters_->Count() > 0)
        parameters_->Write(Writer);
    if (IsFunction())
        Writer.Write(QStringLiteral(": ") + ResultTypeName());
    Writer.Write(QStringLiteral(";"));
    Writer.WriteFlags(flags_, QMetaEnum::fromType<TPermaCodeProcFlag>(), QStringLiteral("pf"));
    for (const QString& directive : directives_)
        Writer.Write(u' ' + directive);
}

void TPermaCodePrototype::Write(TPermaCodeWriter& Writer, TPermaCodeMethod* Method)
{
    if (!Method) {
        Write(Writer);
        return;
    }
    const QString name = Name();
    const auto restore = qScopeGuard([&] { SetName(name); });
    SetName(Method->Name());
    Write(Writer);
}

// --- TPermaCodeProc ---------------------------------------------------------------------

TPermaCodeProc::TPermaCodeProc(TPermaCodeObject* AOwner)
    : TPermaCodeObject(AOwner),
      header_(std::make_unique<TPermaCodePrototype>()),
      body_(std::make_unique<TPermaCodeBody>())
{
    if (auto* paragraph = dynamic_cast<TPermaCodeParagraph*>(AOwner))
        if (TPermaCodeSection* section = paragraph->Section())
            section->InsertProc(this);
}

TPermaCodeProc::~TPermaCodeProc()
{
    if (section_)
        section_->RemoveProc(this);
}

QString TPermaCodeProc::GetName() const
{
    return header_->Name();
}

void TPermaCodeProc::DoSetName(const QString& value)
{
    const QString old = Name();
    header_->SetName(value);
    if (section_)
        section_->ProcRenamed(this, old);
}

TPermaCodeSection* TPermaCodeProc::Section() const
{
    auto* paragraph = dynamic_cast<TPermaCodeParagraph*>(Owner());
    return paragraph ? paragraph->Section() : nullptr;
}

bool TPermaCodeProc::HasBody() const
{
    return dynamic_cast<TPermaCodeImplementationSection*>(Section()) && !header_->HasFlag(pfForward) &&
           !header_->IsExternal();
}

void TPermaCodeProc::Assign(const TPersistent* Source)
{
    TPermaCodeObject::Assign(Source);
    if (const auto* source = dynamic_cast<const TPermaCodeProc*>(Source)) {
        header_->Assign(source->header_.get());
        header_->SetFlags(source->header_->Flags());
        header_->SetName(source->Name());
        body_->Assign(source->body_.get());
        sourceText_ = source->sourceText_;
    }
}

void TPermaCodeProc::InternalRead(TPermaCodeReader& Reader)
{
    const TPermaTextPos heading = Reader.Here();
    const QString old = Name();
    header_->Read(Reader);
    if (section_)
        section_->ProcRenamed(this, old);
    sourceText_.clear();
    if (!HasBody())
        return;
    Reader.SkipSpace();
    const qint64 start = Reader.Here().Offset;
    SkipRoutineBody(Reader, heading);
    sourceText_ = Reader.Text().mid(start, Reader.Here().Offset - start);
}

void TPermaCodeProc::InternalWrite(TPermaCodeWriter& Writer)
{
    header_->Write(Writer);
    if (!HasBody())
        return;
    Writer.WriteLn();
    if (!sourceText_.isEmpty()) {
        Writer.Write(sourceText_);
        return;
    }
    Writer.WriteLn(QStringLiteral("begin"));
    {
        Writer.Indent();
        const auto unindent = qScopeGuard([&] { Writer.Unindent(); });
        for (int i = 0; i < body_->Lines()->Count(); ++i)
            Writer.WriteLn(body_->Lines()->Strings(i));
    }
    Writer.Write(QStringLiteral("end;"));
}

void SkipRoutineBody(TPermaCodeReader& Reader, const TPermaTextPos& Heading)
{
    QString prev = QStringLiteral(";");
    for (;;) {
        const QString token = Reader.ReadToken();
        if (token.isEmpty())
            Reader.ErrorAt(QStringLiteral("Expected 'begin'"), Heading);
        if (IsWord(token, u"begin") || IsWord(token, u"asm")) {
            Reader.SkipBlock(token, Heading);
            Reader.ReadEndOfStatement(false);
            return;
        }
        // A routine keyword after ":" or "=" is a procedural type; else a nested routine.
        if (IsRoutineKeyword(token) && prev != u':' && prev != u'=') {
            Reader.UnreadToken();
            const TPermaTextPos nested = Reader.Here();
            TPermaCodePrototype header;
            header.Read(Reader);
            if (!header.HasFlag(pfForward) && !header.IsExternal())
                SkipRoutineBody(Reader, nested);
            prev = QStringLiteral(";");
            continue;
        }
        if (Reader.OpensBlock(prev, token, false))
            Reader.SkipBlock(token, Heading);
        prev = token;
    }
}

TPermaCodeObject* TPermaCodeProcLink::InternalResolve()
{
    TPermaCodeModule* module = Module();
    TPermaCodeSection* section = module ? module->FindSection(TPermaCodeImplementationSection::CodeClass()) : nullptr;
    return section ? section->FindProc(Name()) : nullptr;
}

// --- TPermaCodeProcs --------------------------------------------------------------------

void TPermaCodeProcs::InternalRead(TPermaCodeReader& Reader)
{
    ReadObjects(Reader, {&TPermaCodeProc::CodeClass()});
}

void TPermaCodeProcs::InternalWrite(TPermaCodeWriter& Writer)
{
    for (int i = 0; i < Count(); ++i) {
        Items(i)->Write(Writer);
        Writer.WriteLn();
        Writer.WriteLn();
    }
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeRoutines.cpp"
