/*
 * Parses the keyword-opened paragraphs of a section (uses clauses, type blocks and constant,
 * variable or resource-string blocks) from a TPermaCodeReader into child items, and writes uses
 * clauses back out. Each InternalRead first calls ReadKeyword and then reads items. Uses items
 * come from an inline loop, types from an ordered list of candidate code classes, and symbols
 * through the virtual AddSymbol. Type and symbol reads end with CheckParagraphEnd, which accepts
 * only end of input or a word from IsSectionWord as what follows. AtSymbol and CheckParagraphEnd
 * save and restore the reader position so lookahead consumes nothing.
 */
#include "PermaCodeParagraphs.h"

#include "AsciiText.h"
#include "PermaCodeClasses.h"
#include "PermaCodeSections.h"

namespace corvix {

CORVIX_DEFINE_CODE_CLASS(TPermaCodeParagraph, "", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeUsesClause, "uses", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeTypes, "type", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeSymbols, "", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeConsts, "const", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeVars, "var", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeResStrings, "resourcestring", &TPermaCodeObjectClass::IdentifierTest)

bool IsSectionWord(const QString& token)
{
    // The words are compared one by one with SameTextAscii, so the first match returns true; a
    // token matching none of the twenty gives false.
    static const char16_t* const words[] = {u"uses",
                                            u"type",
                                            u"const",
                                            u"var",
                                            u"resourcestring",
                                            u"threadvar",
                                            u"label",
                                            u"exports",
                                            u"procedure",
                                            u"function",
                                            u"operator",
                                            u"constructor",
                                            u"destructor",
                                            u"class",
                                            u"interface",
                                            u"begin",
                                            u"end",
                                            u"implementation",
                                            u"initialization",
                                            u"finalization"};
    for (const char16_t* word : words)
        if (SameTextAscii(token, QStringView(word)))
            return true;
    return false;
}

TPermaCodeSection* TPermaCodeParagraph::Section() const
{
    // The paragraph's owner, viewed as a section through CodeCast.
    return CodeCast<TPermaCodeSection>(Owner());
}

void TPermaCodeParagraph::Reset()
{
    TPermaCodeObject::Reset();
    // The base reset runs first, then the child items are freed, so a reset paragraph has no items
    // left.
    FreeObjects();
}

void TPermaCodeParagraph::ReadKeyword(TPermaCodeReader& reader)
{
    reader.ReadToken();
    reader.SkipSpace();
}

void TPermaCodeParagraph::CheckParagraphEnd(TPermaCodeReader& reader, const QString& what)
{
    // The paragraph ends where its last item did.
    const TPermaTextPos end = reader.Here();
    reader.SkipSpace();
    // Restoring end leaves the white space after the last item unread, so the paragraph's span
    // stops at that item and the next paragraph reads from there.
    if (reader.Finished() || IsSectionWord(reader.NextToken())) {
        reader.Restore(end);
        return;
    }
    // Anything other than end of input or a section word here is reported as a missing item, named
    // by what, for example "constant declaration".
    reader.ErrorExpected(what, false);
}

// --- Uses clause ------------------------------------------------------------------------

void TPermaCodeUsesClause::InternalRead(TPermaCodeReader& reader)
{
    ReadKeyword(reader);
    while (!reader.Finished()) {
        reader.SkipSpace();
        // A ';' seen before a name ends the clause, so "uses;" gives no items.
        if (reader.PeekChar() == u';') {
            reader.ReadChar();
            return;
        }
        const TPermaTextPos start = reader.Here();
        const QString name = reader.ReadIdent(true);
        if (name.isEmpty())
            reader.ErrorExpected(QStringLiteral("unit name"), false);
        TPermaCodeUses* uses = Add();
        uses->SetName(name);
        // Each unit's span covers only its name, from start to just after the identifier; an "in"
        // file name is read but not stored.
        uses->SetStartPos(start);
        uses->SetEndPos(reader.Here());
        QString token = reader.ReadToken();
        // For "uses A, B in 'b.pas';" the loop adds A, sees ",", adds B, reads the string after
        // "in", then returns on ";".
        if (SameTextAscii(token, u"in")) {
            reader.SkipSpace();
            if (reader.ReadString().isEmpty())
                reader.ErrorExpected(QStringLiteral("file name"), false);
            token = reader.ReadToken();
        }
        if (token == u';')
            return;
        if (token != u',') {
            // The bad token is put back before the error, so the reader stands at it.
            reader.UnreadToken();
            reader.ErrorExpected(QStringLiteral(", or ; ") + token);
        }
    }
}

void TPermaCodeUsesClause::InternalWrite(TPermaCodeWriter& writer)
{
    writer.WriteLn(QStringLiteral("uses"));
    writer.Indent();
    // Finally unindents even if writing an item throws, so the writer's indentation stays
    // balanced.
    const auto unindent = Finally([&] { writer.Unindent(); });
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            writer.Write(QStringLiteral(", "));
        Items(i)->Write(writer);
    }
    writer.WriteLn(QStringLiteral(";"));
}

// --- Types ------------------------------------------------------------------------------

TPermaCodeClass* TPermaCodeTypes::AddClass(TPermaCodeClass* cls)
{
    // With no argument the class is created with this paragraph as its owner; a given class is
    // added with AddObject. Either way it is registered at once.
    if (!cls)
        cls = new TPermaCodeClass(this);
    else
        AddObject(cls);
    cls->RegisterType();
    return cls;
}

TPermaCodeEnum* TPermaCodeTypes::AddEnum()
{
    auto* type = new TPermaCodeEnum(this);
    type->RegisterType();
    return type;
}

void TPermaCodeTypes::InternalRead(TPermaCodeReader& reader)
{
    ReadKeyword(reader);
    // Forward declarations and class references before classes; the unknown type last.
    ReadObjects(reader,
                {&TPermaCodeRecord::CodeClass(), &TPermaCodeClassRef::CodeClass(), &TPermaCodeClassForward::CodeClass(),
                 &TPermaCodeClass::CodeClass(), &TPermaCodeInterface::CodeClass(),
                 &TPermaCodeDispInterface::CodeClass(), &TPermaCodeEnum::CodeClass(), &TPermaCodeSet::CodeClass(),
                 &TPermaCodeTypeDef::CodeClass(), &TPermaCodeProcType::CodeClass(),
                 &TPermaCodeClassRttiAttribute::CodeClass(), &TPermaCodeUnknownType::CodeClass()});
    // Every item read, of whatever kind, is registered as a type only after the whole list has
    // been read.
    for (int i = 0; i < Count(); ++i)
        Items(i)->RegisterType();
    CheckParagraphEnd(reader, QStringLiteral("type declaration"));
}

// --- Constants, variables, resource strings ---------------------------------------------

namespace {

// After white space, a name followed by ":", "=" or ",".
bool AtSymbol(TPermaCodeReader& reader)
{
    const TPermaTextPos at = reader.Here();
    const QString name = reader.ReadToken();
    const QString next = reader.ReadToken();
    // Two tokens are read only to look ahead, and the position is restored, so nothing is
    // consumed. "X: Integer" and "A, B" give true; "begin" or "procedure Foo" give false.
    reader.Restore(at);
    return !name.isEmpty() && TPermaCodeReader::IsIdentChar(name[0]) && !IsSectionWord(name) &&
           (next == u':' || next == u'=' || next == u',');
}

}  // namespace

void TPermaCodeSymbols::InternalRead(TPermaCodeReader& reader)
{
    ReadKeyword(reader);
    while (!reader.Finished()) {
        reader.SkipSpace();
        // The first place that is not a name followed by ":", "=" or "," ends the items.
        if (!AtSymbol(reader))
            break;
        const int before = ObjectCount();
        // AddSymbol is virtual, so consts, vars and resource strings each create their own item
        // kind here.
        AddSymbol()->Read(reader);
        // "A, B: T" made one item per name: all share the statement.
        for (int i = before + 1; i < ObjectCount(); ++i) {
            // For "A, B: T" before is 0: item 0 is A and item 1 is B, and B takes A's start and
            // end.
            Objects(i)->SetStartPos(Objects(before)->StartPos());
            Objects(i)->SetEndPos(Objects(before)->EndPos());
        }
    }
    // ItemText names the kind in the error, for example "variable declaration" for a var
    // paragraph.
    CheckParagraphEnd(reader, ItemText() + QStringLiteral(" declaration"));
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeParagraphs.cpp"
