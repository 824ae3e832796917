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

bool IsSectionWord(const QString& Token)
{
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
        if (SameTextAscii(Token, QStringView(word)))
            return true;
    return false;
}

TPermaCodeSection* TPermaCodeParagraph::Section() const
{
    return dynamic_cast<TPermaCodeSection*>(Owner());
}

void TPermaCodeParagraph::Reset()
{
    TPermaCodeObject::Reset();
    FreeObjects();
}

void TPermaCodeParagraph::ReadKeyword(TPermaCodeReader& Reader)
{
    Reader.ReadToken();
    Reader.SkipSpace();
}

void TPermaCodeParagraph::CheckParagraphEnd(TPermaCodeReader& Reader, const QString& What)
{
    // The paragraph ends where its last item did.
    const TPermaTextPos end = Reader.Here();
    Reader.SkipSpace();
    if (Reader.Finished() || IsSectionWord(Reader.NextToken())) {
        Reader.Restore(end);
        return;
    }
    Reader.ErrorExpected(What, false);
}

// --- Uses clause ------------------------------------------------------------------------

void TPermaCodeUsesClause::InternalRead(TPermaCodeReader& Reader)
{
    ReadKeyword(Reader);
    while (!Reader.Finished()) {
        Reader.SkipSpace();
        if (Reader.PeekChar() == u';') {
            Reader.ReadChar();
            return;
        }
        const TPermaTextPos start = Reader.Here();
        const QString name = Reader.ReadIdent(true);
        if (name.isEmpty())
            Reader.ErrorExpected(QStringLiteral("unit name"), false);
        TPermaCodeUses* uses = Add();
        uses->SetName(name);
        uses->SetStartPos(start);
        uses->SetEndPos(Reader.Here());
        QString token = Reader.ReadToken();
        if (SameTextAscii(token, u"in")) {
            Reader.SkipSpace();
            if (Reader.ReadString().isEmpty())
                Reader.ErrorExpected(QStringLiteral("file name"), false);
            token = Reader.ReadToken();
        }
        if (token == u';')
            return;
        if (token != u',') {
            Reader.UnreadToken();
            Reader.ErrorExpected(QStringLiteral(", or ; ") + token);
        }
    }
}

void TPermaCodeUsesClause::InternalWrite(TPermaCodeWriter& Writer)
{
    Writer.WriteLn(QStringLiteral("uses"));
    Writer.Indent();
    const auto unindent = Finally([&] { Writer.Unindent(); });
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            Writer.Write(QStringLiteral(", "));
        Items(i)->Write(Writer);
    }
    Writer.WriteLn(QStringLiteral(";"));
}

// --- Types ------------------------------------------------------------------------------

TPermaCodeClass* TPermaCodeTypes::AddClass(TPermaCodeClass* AClass)
{
    if (!AClass)
        AClass = new TPermaCodeClass(this);
    else
        AddObject(AClass);
    AClass->RegisterType();
    return AClass;
}

TPermaCodeEnum* TPermaCodeTypes::AddEnum()
{
    auto* type = new TPermaCodeEnum(this);
    type->RegisterType();
    return type;
}

void TPermaCodeTypes::InternalRead(TPermaCodeReader& Reader)
{
    ReadKeyword(Reader);
    // Forward declarations and class references before classes; the unknown type last.
    ReadObjects(Reader,
                {&TPermaCodeRecord::CodeClass(), &TPermaCodeClassRef::CodeClass(), &TPermaCodeClassForward::CodeClass(),
                 &TPermaCodeClass::CodeClass(), &TPermaCodeInterface::CodeClass(),
                 &TPermaCodeDispInterface::CodeClass(), &TPermaCodeEnum::CodeClass(), &TPermaCodeSet::CodeClass(),
                 &TPermaCodeTypeDef::CodeClass(), &TPermaCodeProcType::CodeClass(),
                 &TPermaCodeClassRttiAttribute::CodeClass(), &TPermaCodeUnknownType::CodeClass()});
    for (int i = 0; i < Count(); ++i)
        Items(i)->RegisterType();
    CheckParagraphEnd(Reader, QStringLiteral("type declaration"));
}

// --- Constants, variables, resource strings ---------------------------------------------

namespace {

// After white space, a name followed by ":", "=" or ",".
bool AtSymbol(TPermaCodeReader& reader)
{
    const TPermaTextPos at = reader.Here();
    const QString name = reader.ReadToken();
    const QString next = reader.ReadToken();
    reader.Restore(at);
    return !name.isEmpty() && TPermaCodeReader::IsIdentChar(name[0]) && !IsSectionWord(name) &&
           (next == u':' || next == u'=' || next == u',');
}

}  // namespace

void TPermaCodeSymbols::InternalRead(TPermaCodeReader& Reader)
{
    ReadKeyword(Reader);
    while (!Reader.Finished()) {
        Reader.SkipSpace();
        if (!AtSymbol(Reader))
            break;
        const int before = ObjectCount();
        AddSymbol()->Read(Reader);
        // "A, B: T" made one item per name: all share the statement.
        for (int i = before + 1; i < ObjectCount(); ++i) {
            Objects(i)->SetStartPos(Objects(before)->StartPos());
            Objects(i)->SetEndPos(Objects(before)->EndPos());
        }
    }
    CheckParagraphEnd(Reader, ItemText() + QStringLiteral(" declaration"));
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeParagraphs.cpp"
