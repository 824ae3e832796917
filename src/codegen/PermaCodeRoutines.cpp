/*
 * Reads and writes routine headings, their parameter lists, whole routines and runs of routines as
 * text, and links method declarations to routines of the implementation section. A run reads
 * TPermaCodeProc objects; each routine reads its TPermaCodePrototype heading, which reads its
 * TPermaCodeParameters, and when it has a body, SkipRoutineBody passes over that body while the
 * routine keeps the text passed. Writing goes the other way, and records the spans of each
 * parameter and of the whole list from the writer's positions. A routine joins its paragraph's
 * section when constructed and reports each name change through ProcRenamed, so the section keeps
 * filing it under its current name.
 */
#include "PermaCodeRoutines.h"

#include "AsciiText.h"
#include "PermaCodeSections.h"

#include <QScopeGuard>

#include <cstring>
#include <utility>

namespace corvix {

namespace {

// Every keyword test in this unit goes through SameTextAscii.
bool IsWord(const QString& token, QStringView word)
{
    return SameTextAscii(token, word);
}

// Only the four words that can open a routine heading; a leading "class" is read by the callers
// before this test.
bool IsRoutineKeyword(const QString& token)
{
    return IsWord(token, u"procedure") || IsWord(token, u"function") || IsWord(token, u"constructor") ||
           IsWord(token, u"destructor");
}

}  // namespace

// Each code class is registered with a leading text and a test; headings, routines and runs all
// share PrototypeAtInstance as their test.
CORVIX_DEFINE_CODE_CLASS(TPermaCodeParameters, "(", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodePrototype, "procedure", &TPermaCodePrototype::PrototypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeProc, "procedure", &TPermaCodePrototype::PrototypeAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeProcs, "", &TPermaCodePrototype::PrototypeAtInstance)

// --- TPermaCodeParameters ---------------------------------------------------------------

TPermaCodeParameter* TPermaCodeParameters::Add()
{
    return new TPermaCodeParameter(this);
}

TPermaCodeParameter* TPermaCodeParameters::AddParameter(const QString& name, const QString& typeName,
                                                        TPermaCodeParameterOptions options)
{
    // Returns the new parameter so the caller can change it further.
    TPermaCodeParameter* parameter = Add();
    parameter->SetName(name);
    parameter->SetTypeName(typeName);
    parameter->SetOptions(options);
    return parameter;
}

void TPermaCodeParameters::Assign(const TPersistent* source)
{
    // Any source that is not a parameter list goes to the base Assign unchanged.
    const auto* original = CodeCast<TPermaCodeParameters>(source);
    if (!original) {
        TPermaCodeObject::Assign(source);
        return;
    }
    // A heading copied is mostly a new one, without parameters to free.
    if (Count() > 0)
        Clear();
    // An empty source leaves this list empty after the Clear above.
    if (original->Count() == 0)
        return;
    // Room for them all at once.
    ObjectList().reserve(original->Count());
    // Each copy is a fresh item made by Add, so this list owns it and shares no item with the
    // source.
    for (int i = 0; i < original->Count(); ++i)
        Add()->Copy(*original->Items(i));
}

void TPermaCodeParameters::InternalRead(TPermaCodeReader& reader)
{
    reader.ReadTokenMatching(QStringLiteral("("));
    // The loop ends when SkipSpace returns true, as at the end of the text, leaving the list
    // without its ")".
    while (!reader.SkipSpace()) {
        // Covers "()" and a ")" that follows a closing ";".
        if (reader.PeekChar() == u')') {
            reader.ReadChar();
            return;
        }
        // Kept to tell whether reading the parameter moved the reader at all.
        const qint64 before = reader.Here().Offset;
        Add()->Read(reader);
        // Whatever stands before the next ";" or ")" is passed over.
        reader.ReadDeclarationText(u";)");
        const QString token = reader.ReadToken();
        // Stops on ")", at the end of the text, or when the token is not ";" and the reader has
        // not moved, which keeps unreadable text from looping forever; for "(a: Integer; b)" the
        // ";" goes on to "b", and the ")" ends the list.
        if (token == u')' || token.isEmpty() || (token != u';' && reader.Here().Offset == before))
            return;
    }
}

void TPermaCodeParameters::WriteItem(TPermaCodeWriter& writer, int index)
{
    TPermaCodeParameter* parameter = Items(index);
    QString type;
    // The first slot holds the lead; TextParts fills the rest and is handed type alongside, and
    // type lives until the parts are written.
    QStringView parts[1 + TPermaCodeParameter::textPartCount];
    parts[0] = index == 0 ? QStringView(u"(") : QStringView(u"; ");
    parameter->TextParts(std::span(parts).subspan<1>(), type);
    // Past the margin, the lead (without line ends) needs none before it nor before the
    // parameter: both go in one step.
    TPermaTextPos start = writer.Here();
    // For example, at column 90 with a margin of 80 and the lead "; ", the parameter starts at
    // column 92.
    if (start.Column > writer.Margin()) {
        writer.WriteParts(parts);
        start.Column += int(parts[0].size());
        start.Offset += parts[0].size();
    } else {
        // The parameter's start is taken only after WriteMargin, so its span excludes the lead and
        // any margin.
        writer.Write(parts[0]);
        writer.WriteMargin();
        start = writer.Here();
        writer.WriteParts(std::span(parts).subspan<1>());
    }
    parameter->SetSpan(start, writer.Here());
}

void TPermaCodeParameters::InternalWrite(TPermaCodeWriter& writer)
{
    // An empty list still writes "()"; otherwise the first item writes its own "(".
    if (Count() == 0)
        writer.Write(u"(");
    for (int i = 0; i < Count(); ++i)
        WriteItem(writer, i);
    writer.Write(u")");
}

// --- TPermaCodePrototype ----------------------------------------------------------------

TPermaCodePrototype::TPermaCodePrototype(TPermaCodeObject* owner) : TPermaCodeObject(owner) {}

TPermaCodePrototype::~TPermaCodePrototype() = default;

bool TPermaCodePrototype::PrototypeAtInstance(const TPermaCodeObjectClass& self, TPermaCodeReader& reader,
                                              QString& name)
{
    // Advances the reader through "class", the keyword and the name; name is set only when the
    // test succeeds.
    QString token = reader.ReadToken();
    if (IsWord(token, u"class"))
        token = reader.ReadToken();
    if (!IsRoutineKeyword(token))
        return false;
    name = reader.ReadToken();
    return true;
}

bool TPermaCodePrototype::IsExternal() const
{
    // A prefix test that ignores case, so a directive with more text after "external" counts too.
    for (const QString& directive : directives_)
        if (directive.startsWith(u"external", Qt::CaseInsensitive))
            return true;
    return false;
}

TPermaCodeParameters* TPermaCodePrototype::Parameters()
{
    return &parameters_;
}

TPermaCodeParameter* TPermaCodePrototype::AddParameter(const QString& name, const QString& typeName,
                                                       TPermaCodeParameterOptions options)
{
    return Parameters()->AddParameter(name, typeName, options);
}

QString TPermaCodePrototype::ResultTypeName() const
{
    return resultType_.Name();
}

void TPermaCodePrototype::SetResultTypeName(const QString& value)
{
    resultType_.SetName(value);
}

TPermaCodeType* TPermaCodePrototype::ResultType()
{
    return resultType_.TypeInstance();
}

void TPermaCodePrototype::Assign(const TPersistent* source)
{
    const auto* original = CodeCast<TPermaCodePrototype>(source);
    if (!original) {
        TPermaCodeObject::Assign(source);
        return;
    }
    // Copies the kept name, span, options, directives, parameters and result type name; flags_ is
    // left as it was.
    SetName(original->KeptName());
    SetSpan(original->StartPos(), original->EndPos());
    options_ = original->options_;
    directives_ = original->directives_;
    parameters_.Assign(&original->parameters_);
    SetResultTypeName(original->ResultTypeName());
}

void TPermaCodePrototype::InternalRead(TPermaCodeReader& reader)
{
    QString token = reader.ReadToken();
    // Only "class" as the first word sets poClass.
    if (IsWord(token, u"class")) {
        options_ |= poClass;
        token = reader.ReadToken();
    }
    if (IsWord(token, u"constructor"))
        options_ |= poConstructor;
    else if (IsWord(token, u"destructor"))
        options_ |= poDestructor;
    else if (!IsWord(token, u"procedure") && !IsWord(token, u"function"))
        reader.ErrorExpected(QStringLiteral("procedure"));
    QString name = reader.ReadToken();
    // A dotted name is joined into one, so "TForm1.Button1Click" becomes a single name.
    while (reader.NextChar() == u'.') {
        reader.ReadTextChar();
        name += u'.' + reader.ReadToken();
    }
    SetName(name);
    reader.SkipSpace();
    if (reader.PeekChar() == u'(')
        Parameters()->Read(reader);
    reader.SkipSpace();
    if (reader.PeekChar() == u':') {
        reader.ReadChar();
        // The result type is the text up to ";", kept as one name.
        SetResultTypeName(reader.ReadDeclarationText(u";"));
    }
    reader.ReadStatement();
    ReadRoutineDirectives(reader, flags_, &directives_);
}

void TPermaCodePrototype::InternalWrite(TPermaCodeWriter& writer)
{
    const QString resultType = ResultTypeName();
    // Constructor and destructor win over a result type; without either, a result type makes a
    // "function" and none makes a "procedure".
    const QStringView kind = options_ & poConstructor  ? QStringView(u"constructor ")
                             : options_ & poDestructor ? QStringView(u"destructor ")
                             : !resultType.isEmpty()   ? QStringView(u"function ")
                                                       : QStringView(u"procedure ");
    const QStringView result = resultType.isEmpty() ? QStringView() : QStringView(u": ");
    // The parts before the parameters and those after them, each in one step.
    const QStringView classWord = options_ & poClass ? QStringView(u"class ") : QStringView();
    // With parameters, the text is split around the list so WriteParameters can record the list's
    // span.
    if (parameters_.Count() > 0) {
        writer.WriteParts({classWord, kind, NameView()});
        const QStringView closing[] = {u")", result, resultType, u";"};
        WriteParameters(writer, closing);
    } else {
        writer.WriteParts({classWord, kind, NameView(), result, resultType, u";"});
    }
    if (flags_ != 0)
        writer.WriteFlags(flags_, QMetaEnum::fromType<TPermaCodeProcFlag>(), QStringLiteral("pf"));
    // Each directive follows a single space, as stored.
    for (const QString& directive : std::as_const(directives_)) {
        writer.Write(u" ");
        writer.Write(directive);
    }
}

void TPermaCodePrototype::WriteParameters(TPermaCodeWriter& writer, std::span<const QStringView, 4> closing)
{
    // The list starts as its Write starts it.
    writer.WriteMargin();
    const TPermaTextPos start = writer.Here();
    for (int i = 0; i < parameters_.Count(); ++i)
        parameters_.WriteItem(writer, i);
    // Past the margin, ")" (without line ends) ends the list where it is put.
    TPermaTextPos end = writer.Here();
    // Since ")" has no line end, the list ends one column past where it stood before the closing
    // parts: at column 85 with a margin of 80, the end becomes 86.
    if (end.Column > writer.Margin()) {
        writer.WriteParts(closing);
        ++end.Column;
        ++end.Offset;
    } else {
        // Otherwise ")" goes alone, and the end is read after it, past whatever the writer put
        // before it.
        writer.Write(closing[0]);
        end = writer.Here();
        writer.WriteParts(closing.subspan<1>());
    }
    parameters_.SetSpan(start, end);
}

// With a method, the heading is written under the method's name; the scope guard brings back the
// own name even if Write throws.
void TPermaCodePrototype::Write(TPermaCodeWriter& writer, TPermaCodeMethod* method)
{
    if (!method) {
        Write(writer);
        return;
    }
    const QString name = Name();
    const auto restore = qScopeGuard([&] { SetName(name); });
    SetName(method->Name());
    Write(writer);
}

// --- TPermaCodeProc ---------------------------------------------------------------------

TPermaCodeProc::TPermaCodeProc(TPermaCodeObject* owner) : TPermaCodeObject(owner)
{
    // Joins the section of its owning paragraph; with no paragraph or no section it stands in
    // none.
    if (auto* paragraph = CodeCast<TPermaCodeParagraph>(owner))
        if (TPermaCodeSection* section = paragraph->Section())
            section->InsertProc(this);
}

TPermaCodeProc::~TPermaCodeProc()
{
    // section_ is the section's record of the list holding this routine, so only then is there
    // anything to leave.
    if (section_)
        section_->RemoveProc(this);
}

QString TPermaCodeProc::GetName() const
{
    return header_.Name();
}

void TPermaCodeProc::DoSetName(const QString& value)
{
    // The section is told only of a real change, with the old name to find the routine by.
    const QString old = Name();
    header_.SetName(value);
    // The section's index and order hold the routine under its name already.
    if (section_ && old != value)
        section_->ProcRenamed(this, old);
}

TPermaCodeSection* TPermaCodeProc::Section() const
{
    auto* paragraph = CodeCast<TPermaCodeParagraph>(Owner());
    return paragraph ? paragraph->Section() : nullptr;
}

bool TPermaCodeProc::HasBody() const
{
    // All three hold: an implementation section, no pfForward flag and no external directive.
    return CodeCast<TPermaCodeImplementationSection>(Section()) && !header_.HasFlag(pfForward) && !header_.IsExternal();
}

void TPermaCodeProc::Assign(const TPersistent* source)
{
    const auto* original = CodeCast<TPermaCodeProc>(source);
    if (!original) {
        TPermaCodeObject::Assign(source);
        return;
    }
    // The heading brings the name; the section files the routine anew under it, once.
    const QString old = Name();
    header_.Assign(&original->header_);
    // Flags are copied here because the heading's own Assign leaves them out.
    header_.SetFlags(original->header_.Flags());
    SetSpan(original->StartPos(), original->EndPos());
    if (section_ && old != header_.NameView())
        section_->ProcRenamed(this, old);
    // Body and source text come after the name, so the rename above runs before them.
    body_.Assign(&original->body_);
    sourceText_ = original->sourceText_;
}

void TPermaCodeProc::InternalRead(TPermaCodeReader& reader)
{
    const TPermaTextPos heading = reader.Here();
    const QString old = Name();
    header_.Read(reader);
    // The section is told after every read, even when the name stayed the same.
    if (section_)
        section_->ProcRenamed(this, old);
    // Cleared first so a routine without a body keeps no text from an earlier read.
    sourceText_.clear();
    if (!HasBody())
        return;
    reader.SkipSpace();
    const qint64 start = reader.Here().Offset;
    SkipRoutineBody(reader, heading);
    // The kept text runs from the first non-space after the heading through the ";" after the
    // final "end".
    sourceText_ = reader.Text().mid(start, reader.Here().Offset - start);
}

void TPermaCodeProc::InternalWrite(TPermaCodeWriter& writer)
{
    header_.Write(writer);
    if (!HasBody())
        return;
    writer.WriteLn();
    // Read text is written back as it stands; body lines are written only for a routine with no
    // source text.
    if (!sourceText_.isEmpty()) {
        writer.Write(sourceText_);
        return;
    }
    writer.WriteLn(QStringLiteral("begin"));
    {
        writer.Indent();
        // The scope guard unindents even if a write throws.
        const auto unindent = qScopeGuard([&] { writer.Unindent(); });
        for (int i = 0; i < body_.Lines()->Count(); ++i)
            writer.WriteLn(body_.Lines()->Strings(i));
    }
    writer.Write(QStringLiteral("end;"));
}

void SkipRoutineBody(TPermaCodeReader& reader, const TPermaTextPos& heading)
{
    // Starting from ";" makes a routine keyword as the first token count as a nested routine.
    QString prev = QStringLiteral(";");
    for (;;) {
        const QString token = reader.ReadToken();
        // An empty token means the text has ended before any "begin" or "asm".
        if (token.isEmpty())
            reader.ErrorAt(QStringLiteral("Expected 'begin'"), heading);
        if (IsWord(token, u"begin") || IsWord(token, u"asm")) {
            reader.SkipBlock(token, heading);
            reader.ReadEndOfStatement(false);
            return;
        }
        // A routine keyword after ":" or "=" is a procedural type; else a nested routine.
        if (IsRoutineKeyword(token) && prev != u':' && prev != u'=') {
            reader.UnreadToken();
            const TPermaTextPos nested = reader.Here();
            TPermaCodePrototype header;
            header.Read(reader);
            // A nested forward or external heading has no body to skip.
            if (!header.HasFlag(pfForward) && !header.IsExternal())
                SkipRoutineBody(reader, nested);
            prev = QStringLiteral(";");
            continue;
        }
        // A token that OpensBlock judges to open a block after prev is skipped through its end, so
        // an inner "end" cannot end the routine.
        if (reader.OpensBlock(prev, token, false))
            reader.SkipBlock(token, heading);
        prev = token;
    }
}

TPermaCodeObject* TPermaCodeProcLink::InternalResolve()
{
    TPermaCodeModule* module = Module();
    // Without a module or an implementation section the link resolves to nothing.
    TPermaCodeSection* section = module ? module->FindSection(TPermaCodeImplementationSection::CodeClass()) : nullptr;
    return section ? section->FindProc(Name()) : nullptr;
}

void TPermaCodeProcLink::ResolveMethodProcs(const QList<TPermaCodeMember*>& methods, QStringView part)
{
    // The section's routines of the part, found again for a method of another owner only, and
    // looked up again in another section only.
    const TPermaCodeObject* owner = nullptr;
    TPermaCodeSection* section = nullptr;
    const TPermaCodeProcNames* procs = nullptr;
    TPermaCodeSection::TProcTry next;
    // A name of the part mostly begins with it as spelled, then its point, which is the first
    // where the part has none.
    const bool partHasPoint = part.contains(u'.');
    for (TPermaCodeMember* member : methods) {
        // Every member in methods is taken as a TPermaCodeMethod.
        TPermaCodeProcLink* link = static_cast<TPermaCodeMethod*>(member)->ProcLink();
        // Resolve() does nothing for a link without a name.
        if (link->LinkedInstance() || link->KeptName().isEmpty())
            continue;
        const QString& name = link->KeptName();
        QStringView rest;
        // A fast path: the name holds the part at its start and then a point, compared exactly
        // first and then by SameTextAscii; for part "TFoo" and name "TFoo.Bar", rest is ".Bar".
        if (!partHasPoint && name.size() > part.size() && name[part.size()] == u'.' &&
            (std::memcmp(name.constData(), part.data(), size_t(part.size()) * sizeof(QChar)) == 0 ||
             SameTextAscii(QStringView(name).first(part.size()), part))) {
            rest = QStringView(name).sliced(part.size());
        } else {
            const auto [namePart, nameRest] = TPermaCodeSection::SplitProcName(name);
            // A name of another part falls back to resolving on its own.
            if (!SameTextAscii(namePart, part)) {
                link->Resolve();
                continue;
            }
            rest = nameRest;
        }
        // The section is looked up again only when the owner changes from the member before.
        if (!owner || member->Owner() != owner) {
            owner = member->Owner();
            TPermaCodeModule* module = link->Module();
            TPermaCodeSection* found =
                module ? module->FindSection(TPermaCodeImplementationSection::CodeClass()) : nullptr;
            if (found != section) {
                section = found;
                procs = section ? section->ProcsOfPart(part) : nullptr;
                // The try state belongs to one section's list and starts again for another.
                next = {};
            }
        }
        // With no instance linked yet, linking one is what Resolve() does.
        if (procs)
            link->SetInstance(section->FindProcOfPart(*procs, name, rest, next));
    }
}

// --- TPermaCodeProcs --------------------------------------------------------------------

void TPermaCodeProcs::InternalRead(TPermaCodeReader& reader)
{
    // Only routines are read into the run.
    ReadObjects(reader, {&TPermaCodeProc::CodeClass()});
}

void TPermaCodeProcs::InternalWrite(TPermaCodeWriter& writer)
{
    for (int i = 0; i < Count(); ++i) {
        Items(i)->Write(writer);
        // Two line ends leave a blank line after each routine, the last one included.
        writer.WriteLn();
        writer.WriteLn();
    }
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeRoutines.cpp"
