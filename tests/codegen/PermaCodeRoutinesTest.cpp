#include "AsciiText.h"
#include "PermaCodeClasses.h"
#include "PermaCodeProject.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeSections.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>

using namespace corvix;

namespace {

// Reads one routine of an implementation section from text; the token after it is returned.
QString ReadRoutine(const QString& text, TPermaCodeSection& section, TPermaCodeProc*& proc)
{
    TPermaCodeReader reader(text);
    proc = section.AddProc();
    proc->Read(reader);
    return reader.ReadToken();
}

// The neighbours by name of a walk of every routine in list order: the last of the greatest name
// up to name, the first of the least name after it.
void WalkNeighbours(const TPermaCodeSection& section, const TPermaCodeProc* self, QStringView name, bool filedOnly,
                    TPermaCodeProc*& prior, TPermaCodeProc*& next)
{
    prior = nullptr;
    next = nullptr;
    for (int i = 0; i < section.ProcCount(); ++i) {
        TPermaCodeProc* other = section.Procs(i);
        if (other == self || (filedOnly && !other->IsFiled()))
            continue;
        const int order = CompareTextAscii(other->Name(), name);
        if (order > 0 && (!next || CompareTextAscii(other->Name(), next->Name()) < 0))
            next = other;
        else if (order <= 0 && (!prior || CompareTextAscii(other->Name(), prior->Name()) >= 0))
            prior = other;
    }
}

// FindProcNeighbours answers as the walk does, for any or only filed routines, from no routine or
// the first of the list.
void ExpectNeighboursAsWalked(TPermaCodeSection& section, const QString& name)
{
    for (const bool filedOnly : {false, true})
        for (TPermaCodeProc* self : {static_cast<TPermaCodeProc*>(nullptr), section.Procs(0)}) {
            TPermaCodeProc* prior = nullptr;
            TPermaCodeProc* next = nullptr;
            TPermaCodeProc* walkedPrior = nullptr;
            TPermaCodeProc* walkedNext = nullptr;
            section.FindProcNeighbours(self, name, filedOnly, prior, next);
            WalkNeighbours(section, self, name, filedOnly, walkedPrior, walkedNext);
            EXPECT_EQ(prior, walkedPrior) << (filedOnly ? "filed only" : "any");
            EXPECT_EQ(next, walkedNext) << (filedOnly ? "filed only" : "any");
        }
}

// Each name asked, and each routine's, finds what a walk of the routines finds, spelt as asked,
// in lower case and, with upper, in upper case; its neighbours too. The routines' names join those
// asked.
void ExpectFoundAsWalked(TPermaCodeSection& section, QStringList& asked, bool upper)
{
    for (int i = 0; i < section.ProcCount(); ++i)
        asked.append(section.Procs(i)->Name());
    for (const QString& name : std::as_const(asked)) {
        QStringList spellings{name, name.toLower()};
        if (upper)
            spellings.append(name.toUpper());
        for (const QString& spelt : spellings) {
            SCOPED_TRACE(spelt.toStdString());
            TPermaCodeProc* walked = nullptr;
            const TPermaCodeProcs* procs = section.FindProcs();
            for (int i = 0; i < procs->Count() && !walked; ++i)
                if (SameTextAscii(procs->Items(i)->Name(), spelt))
                    walked = procs->Items(i);
            EXPECT_EQ(section.FindProc(spelt), walked);
            ExpectNeighboursAsWalked(section, spelt);
        }
    }
}

}  // namespace

TEST(PermaCodeRoutinesTest, BodiesAreSkippedToTheirOwnEnd)
{
    struct Case {
        const char* text;
        const char* source;
    };
    const Case cases[] = {
        {"procedure A;\r\nbegin\r\n  X;\r\nend;", "begin\r\n  X;\r\nend;"},
        {"procedure A; var R: record X: Integer; case B: Byte of 0: (Y: Byte); end; begin R.X := 1; end;",
         "var R: record X: Integer; case B: Byte of 0: (Y: Byte); end; begin R.X := 1; end;"},
        {"procedure A;\n  procedure Inner; forward;\n  function Nested: Integer;\n  begin try case X of 1: ; end; "
         "finally end; end;\nbegin Inner; end;",
         "procedure Inner; forward;\n  function Nested: Integer;\n  begin try case X of 1: ; end; finally end; end;\n"
         "begin Inner; end;"},
        {"function A: Integer; type TP = procedure(X: Integer) of object; TC = class(TObject) end; var P: TP; "
         "begin Result := 0; end;",
         "type TP = procedure(X: Integer) of object; TC = class(TObject) end; var P: TP; begin Result := 0; end;"},
        {"procedure A; assembler; asm nop end;", "asm nop end;"},
        {"procedure A; const S = 'end; begin {'; begin end;", "const S = 'end; begin {'; begin end;"},
    };
    for (const Case& c : cases) {
        TPermaCodeImplementationSection section;
        TPermaCodeProc* proc = nullptr;
        EXPECT_EQ(ReadRoutine(QString::fromUtf8(c.text) + QStringLiteral(" procedure Next;"), section, proc),
                  QStringLiteral("procedure"))
            << c.text;
        EXPECT_EQ(proc->SourceText(), QString::fromUtf8(c.source));
        // Written back as read, line breaks aside.
        const auto squeezed = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
        EXPECT_EQ(squeezed(proc->AsString()), squeezed(QString::fromUtf8(c.text))) << c.text;
    }
}

TEST(PermaCodeRoutinesTest, HeadingsWithoutBody)
{
    // Forward, external, and any routine outside an implementation section.
    const char* texts[] = {"procedure A; forward;", "function B: Integer; external 'lib';"};
    for (const char* text : texts) {
        TPermaCodeImplementationSection section;
        TPermaCodeProc* proc = nullptr;
        EXPECT_EQ(ReadRoutine(QString::fromUtf8(text) + QStringLiteral(" next"), section, proc),
                  QStringLiteral("next"));
        EXPECT_FALSE(proc->HasBody());
    }
    TPermaCodeSection interfaceSection;
    TPermaCodeProc* proc = nullptr;
    EXPECT_EQ(ReadRoutine(QStringLiteral("procedure A; begin end;"), interfaceSection, proc), QStringLiteral("begin"));
}

TEST(PermaCodeRoutinesTest, ABodyThatMeetsTheEndRaisesAtItsHeading)
{
    const char* texts[] = {"\r\nprocedure A;\r\nbegin\r\n  if X then begin\r\nend;",
                           "\r\nprocedure A;\r\nvar X: Integer;",
                           "\r\nprocedure A;\r\nvar R: record X: Byte;\r\nbegin end;"};
    for (const char* text : texts) {
        TPermaCodeImplementationSection section;
        TPermaCodeReader reader(QString::fromUtf8(text));
        reader.SkipSpace();
        try {
            section.AddProc()->Read(reader);
            ADD_FAILURE() << text;
        } catch (const EPermaCodeError& error) {
            EXPECT_EQ(error.Position(), (TPermaTextPos{1, 2, 2})) << text;
        }
    }
}

TEST(PermaCodeRoutinesTest, RoutinesMadeInCodeWriteTheirBodyLines)
{
    TPermaCodeImplementationSection section;
    TPermaCodeProc* proc = section.AddProc();
    proc->SetName(QStringLiteral("TFoo.GetName"));
    proc->Header()->SetResultTypeName(QStringLiteral("string"));
    proc->Header()->AddParameter(QStringLiteral("Index"), QStringLiteral("Integer"), poConst);
    proc->Body()->Lines()->Add(QStringLiteral("Result := FName;"));
    EXPECT_EQ(proc->AsString(), QStringLiteral("function TFoo.GetName(const Index: Integer): string;\r\nbegin\r\n"
                                               "  Result := FName;\r\nend;"));

    TPermaCodeProc copy;
    copy.Assign(proc);
    EXPECT_EQ(copy.Name(), QStringLiteral("TFoo.GetName"));
    EXPECT_EQ(copy.Parameters()->Count(), 1);
    EXPECT_EQ(copy.Body()->Lines()->Count(), 1);
}

// A heading takes its source's parameters in place of its own, none when the source has none.
TEST(PermaCodeRoutinesTest, HeadingsTakeTheParametersOfTheirSource)
{
    TPermaCodePrototype with;
    with.SetName(QStringLiteral("Run"));
    with.AddParameter(QStringLiteral("Index"), QStringLiteral("Integer"));
    with.AddParameter(QStringLiteral("Value"), QStringLiteral("string"), poConst)
        ->SetDefaultValue(QStringLiteral("''"));
    TPermaCodePrototype without;
    without.SetName(QStringLiteral("Stop"));

    TPermaCodePrototype copy;
    copy.Assign(&with);
    EXPECT_EQ(copy.AsString(), QStringLiteral("procedure Run(Index: Integer; const Value: string = '');"));
    copy.Assign(&without);
    EXPECT_EQ(copy.Parameters()->Count(), 0);
    EXPECT_EQ(copy.AsString(), QStringLiteral("procedure Stop;"));
    copy.Assign(&with);
    ASSERT_EQ(copy.Parameters()->Count(), 2);
    EXPECT_EQ(copy.Parameters()->Items(1)->Options(), poConst);
    EXPECT_EQ(with.Parameters()->Count(), 2);
}

namespace {

// The place of offset in text, by its line breaks.
TPermaTextPos PosIn(const QString& text, qsizetype offset)
{
    TPermaTextPos pos{1, 1, offset};
    for (qsizetype i = 0; i < offset; ++i) {
        if (text[i] == u'\n')
            ++pos.Line;
        pos.Column = text[i] == u'\r' || text[i] == u'\n' ? 1 : pos.Column + 1;
    }
    return pos;
}

}  // namespace

// A written heading's list and parameters span their own text, with the line and column of
// where it stands, also where a type ends a line and the margin comes before what follows.
TEST(PermaCodeRoutinesTest, WrittenParametersSpanTheirText)
{
    struct TCase {
        QString Type;
        QString Expected;
        QString First;
    };
    const TCase cases[] = {
        {QStringLiteral("Integer"),
         QStringLiteral("    function Run(Index: Integer; const Value: string = 'a'): Boolean; inline;"),
         QStringLiteral("Index: Integer")},
        {QStringLiteral("array of\r\nInteger"),
         QStringLiteral(
             "    function Run(Index: array of\r\n    Integer; const Value: string = 'a'): Boolean; inline;"),
         QStringLiteral("Index: array of\r\n    Integer")},
        {QStringLiteral("Integer\r\n"),
         QStringLiteral("    function Run(Index: Integer\r\n    ; const Value: string = 'a'): Boolean; inline;"),
         QStringLiteral("Index: Integer\r\n")},
    };
    for (const TCase& c : cases) {
        TPermaCodePrototype heading;
        heading.SetName(QStringLiteral("Run"));
        heading.SetResultTypeName(QStringLiteral("Boolean"));
        heading.SetDirectives({QStringLiteral("inline;")});
        heading.AddParameter(QStringLiteral("Index"), c.Type);
        heading.AddParameter(QStringLiteral("Value"), QStringLiteral("string"), poConst)
            ->SetDefaultValue(QStringLiteral("'a'"));
        // The last parameter's type ends the line before ")".
        for (const bool lastBreaks : {false, true}) {
            QString expected = c.Expected;
            if (lastBreaks) {
                heading.Parameters()->Items(1)->SetTypeName(QStringLiteral("string\r\n"));
                expected.replace(QStringLiteral(" = "), QStringLiteral("\r\n     = "));
            }
            TPermaCodeWriter writer;
            writer.SetMargin(4);
            heading.Write(writer);
            const QString text = writer.DataString();
            ASSERT_EQ(text, expected);
            const auto spanned = [&](const TPermaCodeObject* object) {
                EXPECT_EQ(object->StartPos(), PosIn(text, object->StartPos().Offset)) << qPrintable(text);
                EXPECT_EQ(object->EndPos(), PosIn(text, object->EndPos().Offset)) << qPrintable(text);
                return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
            };
            const QString list = spanned(heading.Parameters());
            EXPECT_TRUE(list.startsWith(u"(Index: ") && list.endsWith(u"'a')")) << qPrintable(list);
            EXPECT_EQ(spanned(heading.Parameters()->Items(0)), c.First);
            EXPECT_TRUE(spanned(heading.Parameters()->Items(1)).startsWith(u"const Value: string"));
        }
    }
}

TEST(PermaCodeRoutinesTest, SectionsKeepTheirRoutines)
{
    TPermaCodeImplementationSection section;
    TPermaCodeReader reader(
        QStringLiteral("procedure B; begin end; function a: Integer; begin end; procedure C; "
                       "begin end; initialization"));
    auto* procs = new TPermaCodeProcs(&section);
    procs->Read(reader);
    EXPECT_EQ(reader.ReadToken(), QStringLiteral("initialization"));
    ASSERT_EQ(section.ProcCount(), 3);
    EXPECT_EQ(section.FindProcs(), procs);
    EXPECT_EQ(section.FindProc(QStringLiteral("A")), procs->Items(1));
    EXPECT_EQ(section.FindProc(QStringLiteral("D")), nullptr);

    TPermaCodeProc* added = section.AddProc();
    EXPECT_EQ(added->Owner(), procs);
    added->SetName(QStringLiteral("Bb"));
    EXPECT_EQ(section.FindProc(QStringLiteral("bb")), added);
    TPermaCodeProc* prior = nullptr;
    TPermaCodeProc* next = nullptr;
    EXPECT_TRUE(section.FindNearestProcs(added, prior, next));
    EXPECT_EQ(prior->Name(), QStringLiteral("B"));
    EXPECT_EQ(next->Name(), QStringLiteral("C"));

    delete procs->Items(0);
    EXPECT_EQ(section.ProcCount(), 3);
    EXPECT_EQ(section.FindProc(QStringLiteral("B")), nullptr);
    section.Reset();
    EXPECT_EQ(section.ProcCount(), 0);
}

// The index of names follows routines that come, go and are renamed, overloads among them: the
// first of a name in the text is found.
TEST(PermaCodeRoutinesTest, RoutinesAreFoundByNameAfterChanges)
{
    TPermaCodeImplementationSection section;
    TPermaCodeReader reader(
        QStringLiteral("procedure B(X: Integer); begin end; procedure C; begin end; "
                       "procedure b(Y: string); begin end;"));
    auto* procs = new TPermaCodeProcs(&section);
    procs->Read(reader);
    ASSERT_EQ(procs->Count(), 3);
    TPermaCodeProc* first = procs->Items(0);
    TPermaCodeProc* overload = procs->Items(2);
    EXPECT_EQ(section.FindProc(QStringLiteral("b")), first);

    TPermaCodeProc* added = section.AddProc();
    added->SetName(QStringLiteral("C"));
    EXPECT_EQ(section.FindProc(QStringLiteral("c")), procs->Items(1));
    added->SetName(QStringLiteral("D"));
    EXPECT_EQ(section.FindProc(QStringLiteral("D")), added);
    EXPECT_EQ(section.FindProc(QStringLiteral("C")), procs->Items(1));

    delete first;
    EXPECT_EQ(section.FindProc(QStringLiteral("B")), overload);
    overload->SetName(QStringLiteral("E"));
    EXPECT_EQ(section.FindProc(QStringLiteral("B")), nullptr);
    EXPECT_EQ(section.FindProc(QStringLiteral("e")), overload);
    delete added;
    EXPECT_EQ(section.FindProc(QStringLiteral("D")), nullptr);
    EXPECT_EQ(section.FindProc(QStringLiteral("E")), overload);
}

// The neighbours by name answer what a walk of every routine in list order finds, while
// routines are renamed, copied, added and deleted after the section was ordered.
TEST(PermaCodeRoutinesTest, NeighboursByNameFollowChanges)
{
    TPermaCodeImplementationSection section;
    TPermaCodeReader reader(
        QStringLiteral("procedure B; begin end; procedure D; begin end; procedure b; begin end; "
                       "procedure F; begin end; procedure d; begin end;"));
    auto* procs = new TPermaCodeProcs(&section);
    procs->Read(reader);
    ASSERT_EQ(procs->Count(), 5);
    const auto expectWalk = [&](const char* step) {
        for (const char* each : {"A", "b", "BB", "C", "D", "dd", "E", "f", "G"}) {
            SCOPED_TRACE(std::string(step) + " / " + each);
            ExpectNeighboursAsWalked(section, QString::fromLatin1(each));
        }
    };
    expectWalk("read");
    section.Procs(1)->SetName(QStringLiteral("B"));
    expectWalk("renamed onto an equal name");
    TPermaCodeProc* added = section.AddProc();
    added->SetName(QStringLiteral("c"));
    expectWalk("added, not in the text");
    added->Assign(section.Procs(3));
    expectWalk("copied from another");
    delete section.Procs(0);
    expectWalk("first deleted");
    section.Procs(2)->SetName(QStringLiteral("A"));
    expectWalk("renamed to the front");
    TPermaCodeProc* another = section.AddProc();
    another->SetName(QStringLiteral("d"));
    delete added;
    expectWalk("added and deleted");
}

// A routine made outside and inserted into its section gets the neighbours the walk finds under
// its name: at either end, among names equal in another case, and before and after the section
// was ordered.
TEST(PermaCodeRoutinesTest, InsertedRoutineTakesTheNeighboursOfItsName)
{
    for (const bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "ordered" : "not ordered");
        TPermaCodeImplementationSection section;
        TPermaCodeReader reader(
            QStringLiteral("procedure B; begin end; procedure D; begin end; procedure b; begin end;"));
        auto* procs = new TPermaCodeProcs(&section);
        procs->Read(reader);
        if (ordered)
            section.IndexProcs();
        for (const char* each : {"d", "A", "b", "C", "Z", "B", "a", "z"}) {
            SCOPED_TRACE(each);
            auto made = std::make_unique<TPermaCodeProc>(nullptr);
            made->SetName(QString::fromLatin1(each));
            procs->AddObject(made.get());
            TPermaCodeProc* proc = made.release();
            TPermaCodeProc* prior = nullptr;
            TPermaCodeProc* next = nullptr;
            section.InsertProc(proc, prior, next);
            TPermaCodeProc* walkedPrior = nullptr;
            TPermaCodeProc* walkedNext = nullptr;
            WalkNeighbours(section, proc, proc->Name(), false, walkedPrior, walkedNext);
            EXPECT_EQ(prior, walkedPrior);
            EXPECT_EQ(next, walkedNext);
            EXPECT_EQ(section.Procs(section.ProcCount() - 1), proc);
        }
    }
}

TEST(PermaCodeRoutinesTest, MethodsAndTheirRoutines)
{
    TPermaCodeImplementationSection section;
    TPermaCodeProc* proc = nullptr;
    ReadRoutine(QStringLiteral("function TFoo.GetName(Index: Integer): string; begin Result := ''; end;"), section,
                proc);
    TPermaCodeMembers members;
    auto* method = new TPermaCodeMethod(&members);
    method->SetName(QStringLiteral("GetName"));
    method->ProcLink()->SetInstance(proc);
    // The routine's heading under the method's own name.
    EXPECT_EQ(method->AsString(), QStringLiteral("function GetName(Index: Integer): string;"));
    method->UpdatePrototype();
    EXPECT_EQ(method->Name(), QStringLiteral("GetName"));
    EXPECT_EQ(method->Prototype()->Parameters()->Count(), 1);
    method->UpdateProcName();
    EXPECT_EQ(proc->Name(), QStringLiteral("GetName"));

    members.DestroyObject(method);
    EXPECT_EQ(section.ProcCount(), 0);
    EXPECT_EQ(members.Count(), 0);
}

// A method copied takes the original's heading, place and visibility, and its routine's name is
// its own under the class it stands in (its own alone outside any).
TEST(PermaCodeRoutinesTest, CopiedMethodsNameTheirRoutineAfterTheirHost)
{
    TPermaCodeMethod original;
    original.SetName(QStringLiteral("Run"));
    original.SetVisibility(viPublic);
    original.SetSpan({2, 3, 40}, {2, 30, 67});
    original.Prototype()->AddParameter(QStringLiteral("Index"), QStringLiteral("Integer"), poConst);
    original.Prototype()->SetFlags(ProcFlag(pfForward));

    TPermaCodeClass cls;
    cls.SetName(QStringLiteral("TBar"));
    auto* hosted = new TPermaCodeMethod();
    cls.AddDivision(viPrivate)->AddObject(hosted);
    TPermaCodeMethod alone;
    alone.SetName(QStringLiteral("Old"));
    for (const auto& [copy, routine] : {std::pair{hosted, "TBar.Run"}, std::pair{&alone, "Run"}}) {
        SCOPED_TRACE(routine);
        copy->Assign(&original);
        EXPECT_EQ(copy->Name(), QStringLiteral("Run"));
        EXPECT_EQ(copy->ProcLink()->Name(), QString::fromLatin1(routine));
        EXPECT_EQ(copy->Visibility(), viPublic);
        EXPECT_EQ(copy->StartPos(), original.StartPos());
        EXPECT_EQ(copy->EndPos(), original.EndPos());
        EXPECT_EQ(copy->Prototype()->Flags(), ProcFlag(pfForward));
        ASSERT_EQ(copy->Prototype()->Parameters()->Count(), 1);
        EXPECT_EQ(copy->Prototype()->Parameters()->Items(0)->TypeName(), QStringLiteral("Integer"));
    }
}

// A class's routines follow the class through renames, onto new names, in another case, onto the
// first part of other routines and away from routines of its part that are no method's (an
// overload, a routine of no method, a routine named as the class): every name is found as a walk
// of the routines in text order finds it, the neighbours by name as the walk finds them, and the
// methods keep their routines.
TEST(PermaCodeRoutinesTest, ClassRenamesMoveTheirRoutinesInIndexAndOrder)
{
    TPermaCodeProject project;
    TPermaCodeModule* module = project.LoadModule(
        QStringLiteral("unit U;\r\ninterface\r\ntype\r\n"
                       "  TA = class\r\n    procedure X;\r\n    procedure Y;\r\n    procedure Z;\r\n"
                       "    procedure Z(I: Integer);\r\n  end;\r\n"
                       "  TC = class\r\n    procedure A1;\r\n    procedure W;\r\n  end;\r\n"
                       "  TAB = class\r\n    procedure X;\r\n  end;\r\n"
                       "implementation\r\n"
                       "procedure TC.W; begin end;\r\nprocedure TA.Y; begin end;\r\nprocedure Plain; begin end;\r\n"
                       "procedure TA.X; begin end;\r\nprocedure TAB.X; begin end;\r\nprocedure TA.Z; begin end;\r\n"
                       "procedure TA.Z(I: Integer); begin end;\r\nprocedure TA; begin end;\r\n"
                       "procedure tA.Orphan; begin end;\r\nprocedure TC.A1; begin end;\r\nend.\r\n"),
        QStringLiteral("U.pas"), scImplementation);
    TPermaCodeSection* section = module->ImplementationSection();
    TPermaCodeClass* a = module->FindClass(QStringLiteral("TA"));
    TPermaCodeClass* c = module->FindClass(QStringLiteral("TC"));
    ASSERT_TRUE(a && c);
    // Each method with the routine it is linked to, as a rename finds them.
    QList<std::pair<TPermaCodeMethod*, TPermaCodeObject*>> links;
    for (TPermaCodeClass* cls : {a, c})
        for (TPermaCodeMember* member : cls->Methods()) {
            auto* method = static_cast<TPermaCodeMethod*>(member);
            links.append({method, method->Proc()});
            ASSERT_NE(links.last().second, nullptr) << method->QualifiedName().toStdString();
        }
    // Both overloads of Z resolve to the first routine of the name.
    EXPECT_EQ(links.at(2).second, links.at(3).second);

    QStringList asked;
    const auto expectAsWalked = [&](const char* step) {
        SCOPED_TRACE(step);
        ExpectFoundAsWalked(*section, asked, true);
        for (const auto& [method, proc] : std::as_const(links)) {
            EXPECT_EQ(method->Proc(), proc);
            EXPECT_EQ(proc->Name(), method->QualifiedName());
        }
    };
    expectAsWalked("read");
    // Onto a new part, then the same part in another case, then onto a part TA's routines hold,
    // between which its routines fall.
    c->SetName(QStringLiteral("TD"));
    expectAsWalked("TC renamed TD");
    c->SetName(QStringLiteral("td"));
    expectAsWalked("TD renamed td");
    c->SetName(QStringLiteral("TA"));
    expectAsWalked("td renamed TA");
    // Away from the part it shares with the other class, an overload and routines of no method.
    a->SetName(QStringLiteral("TB"));
    expectAsWalked("TA renamed TB");
    c->SetName(QStringLiteral("TE"));
    expectAsWalked("the other TA renamed TE");
    // A routine of the new part added after the rename, and the renamed class renamed back.
    TPermaCodeProc* added = section->AddProc();
    added->SetName(QStringLiteral("TE.Added"));
    EXPECT_EQ(section->FindProc(QStringLiteral("te.added")), added);
    c->SetName(QStringLiteral("TC"));
    EXPECT_EQ(added->Name(), QStringLiteral("TE.Added"));
    expectAsWalked("TE renamed TC after a routine of TE was added");
    a->SetName(QStringLiteral("TA"));
    expectAsWalked("TB renamed TA");
}

// A class's routines still follow it when a routine of another part is one of its methods' and
// the part it leaves, or the other, also names a routine of no method: those stay where they are.
TEST(PermaCodeRoutinesTest, ClassRenamesMoveRoutinesOfTwoPartsOneByOne)
{
    struct Case {
        const char* methods;
        const char* other;
    };
    // X's routine is TQ.X; the first method's routine gives the part the rename moves from.
    const Case cases[] = {
        {"    procedure Y;\r\n    procedure X;\r\n", "TA.Orphan"},
        {"    procedure X;\r\n    procedure Y;\r\n", "TQ.Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        TPermaCodeProject project;
        TPermaCodeModule* module = project.LoadModule(
            QStringLiteral("unit U;\r\ninterface\r\ntype\r\n  TA = class\r\n%1  end;\r\nimplementation\r\n"
                           "procedure TA.Y; begin end;\r\nprocedure TQ.X; begin end;\r\nprocedure %2; begin end;\r\n"
                           "end.\r\n")
                .arg(QString::fromLatin1(c.methods), QString::fromLatin1(c.other)),
            QStringLiteral("U.pas"), scImplementation);
        TPermaCodeSection* section = module->ImplementationSection();
        TPermaCodeClass* a = module->FindClass(QStringLiteral("TA"));
        ASSERT_NE(a, nullptr);
        TPermaCodeProc* x = section->FindProc(QStringLiteral("TQ.X"));
        TPermaCodeProc* other = section->FindProc(QString::fromLatin1(c.other));
        ASSERT_TRUE(x && other);
        TPermaCodeObject* y = nullptr;
        for (TPermaCodeMember* member : a->Methods()) {
            auto* method = static_cast<TPermaCodeMethod*>(member);
            if (method->Name() == u"X")
                method->ProcLink()->SetInstance(x);
            else
                y = method->Proc();
        }
        ASSERT_NE(y, nullptr);
        a->SetName(QStringLiteral("TB"));
        EXPECT_EQ(x->Name(), QStringLiteral("TB.X"));
        EXPECT_EQ(y->Name(), QStringLiteral("TB.Y"));
        for (TPermaCodeObject* proc : {static_cast<TPermaCodeObject*>(x), y, static_cast<TPermaCodeObject*>(other)})
            EXPECT_EQ(section->FindProc(proc->Name().toLower()), proc) << proc->Name().toStdString();
        for (const QString& gone : {QStringLiteral("TA.Y"), QStringLiteral("TQ.X"),
                                    QStringLiteral("TB") + QString::fromLatin1(c.other).sliced(2)})
            EXPECT_EQ(section->FindProc(gone), nullptr) << gone.toStdString();
    }
}

// Routines leave the order wherever they stand: after a class's rename moved its routines as one
// run, after others came before them (more than a step or two) and after others left before them.
TEST(PermaCodeRoutinesTest, RoutinesLeaveTheOrderAfterRenamesAndArrivals)
{
    TPermaCodeProject project;
    TPermaCodeModule* module = project.LoadModule(
        QStringLiteral("unit U;\r\ninterface\r\ntype\r\n  TA = class\r\n    procedure X;\r\n    procedure Y;\r\n"
                       "    procedure Z;\r\n  end;\r\nimplementation\r\nprocedure TA.X; begin end;\r\n"
                       "procedure TA.Y; begin end;\r\nprocedure TA.Z; begin end;\r\nprocedure TK.P; begin end;\r\n"
                       "procedure TZ.Q; begin end;\r\nend.\r\n"),
        QStringLiteral("U.pas"), scImplementation);
    TPermaCodeSection* section = module->ImplementationSection();
    TPermaCodeClass* a = module->FindClass(QStringLiteral("TA"));
    ASSERT_NE(a, nullptr);
    const auto expectWalk = [&](const char* step) {
        for (const char* each : {"A", "TA.X", "TB.N2", "TK.P", "TL.N", "TM.X", "TM.Y", "tm.z", "TZ.Q", "Z"}) {
            SCOPED_TRACE(std::string(step) + " / " + each);
            ExpectNeighboursAsWalked(*section, QString::fromLatin1(each));
        }
    };
    const auto remove = [&](const char* name) {
        TPermaCodeProc* proc = section->FindProc(QString::fromLatin1(name));
        ASSERT_NE(proc, nullptr) << name;
        delete proc;
        EXPECT_EQ(section->FindProc(QString::fromLatin1(name)), nullptr) << name;
    };
    for (TPermaCodeMember* member : a->Methods())
        ASSERT_NE(static_cast<TPermaCodeMethod*>(member)->Proc(), nullptr);
    a->SetName(QStringLiteral("TM"));
    expectWalk("renamed behind another");
    for (const char* name : {"TB.N1", "TB.N2", "TB.N3"})
        section->AddProc()->SetName(QString::fromLatin1(name));
    remove("TM.Y");
    expectWalk("three came before, one of the run left");
    section->AddProc()->SetName(QStringLiteral("TL.N"));
    remove("TM.X");
    expectWalk("one came before, another of the run left");
    remove("TB.N2");
    remove("TM.Z");
    expectWalk("one before left, the last of the run left");
    remove("TK.P");
    expectWalk("one read left");
}

// Each routine's entries in the index are kept at hand: they stay right when routines join made
// whole beside one of their part (in another case too) or of a part that only begins like theirs,
// after a class's rename moved its routines, and after a part's last routine left and the part
// came back.
TEST(PermaCodeRoutinesTest, IndexFollowsRoutinesJoiningBesideOthers)
{
    TPermaCodeProject project;
    TPermaCodeModule* module = project.LoadModule(
        QStringLiteral("unit U;\r\ninterface\r\ntype\r\n  TA = class\r\n    procedure X;\r\n    procedure Y;\r\n"
                       "  end;\r\nimplementation\r\nprocedure Plain; begin end;\r\nprocedure TA.X; begin end;\r\n"
                       "procedure TA.Y; begin end;\r\nprocedure TAB.X; begin end;\r\nend.\r\n"),
        QStringLiteral("U.pas"), scImplementation);
    TPermaCodeSection* section = module->ImplementationSection();
    TPermaCodeClass* a = module->FindClass(QStringLiteral("TA"));
    ASSERT_NE(a, nullptr);
    for (TPermaCodeMember* member : a->Methods())
        ASSERT_NE(static_cast<TPermaCodeMethod*>(member)->Proc(), nullptr);
    QStringList asked;
    const auto join = [&](const char* name) {
        // Made whole, then filed once, as a modifier adds a routine.
        auto* proc = new TPermaCodeProc(nullptr);
        proc->SetName(QString::fromLatin1(name));
        section->FindProcs()->AddObject(proc);
        TPermaCodeProc* prior = nullptr;
        TPermaCodeProc* next = nullptr;
        section->InsertProc(proc, prior, next);
        asked.append(proc->Name());
    };
    const auto leave = [&](const char* name) {
        TPermaCodeProc* proc = section->FindProc(QString::fromLatin1(name));
        ASSERT_NE(proc, nullptr) << name;
        delete proc;
    };
    const auto expectAsWalked = [&](const char* step) {
        SCOPED_TRACE(step);
        ExpectFoundAsWalked(*section, asked, false);
    };
    expectAsWalked("read");
    a->SetName(QStringLiteral("TB"));
    expectAsWalked("the class renamed");
    leave("TB.X");
    expectAsWalked("a renamed routine left");
    join("TB.Z");
    expectAsWalked("joined after one of its part");
    join("TC.A");
    expectAsWalked("joined after one of another part as long as its own");
    join("tb.a");
    expectAsWalked("joined after one of a part that begins like its own");
    join("TABC.Q");
    join("tb.b");
    expectAsWalked("joined after its part in another case, and after a longer part");
    for (const char* name : {"TB.Y", "TB.Z", "tb.a", "tb.b"})
        leave(name);
    expectAsWalked("the part's last routine left");
    join("TB.Q");
    join("TB.R");
    expectAsWalked("the part came back");
    leave("TAB.X");
    join("TAB.W");
    expectAsWalked("another part left and came back");
}
