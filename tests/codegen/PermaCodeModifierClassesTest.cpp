#include "CodeModelFixtures.h"

#include <QRegularExpression>

using namespace corvix;
using namespace codemodel;

namespace {

// Two persistent classes, methods, forwards and the registration.
const QString ordersUnit = QStringLiteral(
    "unit U;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes;\r\n\r\ntype\r\n"
    "  TA = class;\r\n  TB = class;\r\n\r\n"
    "  TA = class(TPermaObject)\r\n"
    "  {POMETADATA stored 'A';\r\n    Name: String(20); }\r\n"
    "    _Name: TPermaString;\r\n"
    "  private\r\n"
    "    function GetName: string;\r\n"
    "    procedure SetName(const Value: string);\r\n"
    "  published\r\n"
    "    property Name: string read GetName write SetName;\r\n"
    "  end;\r\n\r\n"
    "  TB = class(TA)\r\n  end;\r\n\r\n"
    "implementation\r\n\r\n{$R *.res}\r\n\r\n{ TA }\r\n\r\n"
    "function TA.GetName: string;\r\nbegin\r\n  Result := _Name.Value;\r\nend;\r\n\r\n"
    "procedure TA.SetName(const Value: string);\r\nbegin\r\n  _Name.Value := Value;\r\nend;\r\n\r\n"
    "initialization\r\n"
    "  PermaRegisterClasses([\r\n    TA,\r\n    TB\r\n  ]);\r\n\r\nend.\r\n");

// A persistent class of the attributes ("Name: Type;" lines), with the body's members.
QString PersistentClass(const QString& name, const QStringList& attributes, const QString& body = {})
{
    return QStringLiteral("  %1 = class(TVtPermaObject)\r\n  {POMETADATA stored 'T';\r\n    %2 }\r\n%3  end;\r\n")
        .arg(name, attributes.join(QStringLiteral("\r\n    ")), body);
}

// The class of the templates with the members its attributes make.
TPermaCodeClass* RealizedClass(TTemplates& templates, const char* name)
{
    TPermaCodeClass* cls = templates.Class(name);
    for (int i = 0; i < cls->AttributeCount(); ++i)
        cls->Attributes(i)->Realize();
    return cls;
}

// ChangeClass(info, to) of unit writes what steps(modifier, class) write on a modifier of their
// own; with sameLog, its log starts with theirs. The change's spans are a fresh read's and undoing
// it gives the unit back.
template <typename Steps>
void ExpectChangeWritesSteps(const QString& unit, TPermaCodeClassChangeInfo& info, TPermaCodeClass* to, Steps steps,
                             bool sameLog)
{
    QString text = unit;
    TPermaCodeModifier modifier(text);
    modifier.ChangeClass(info, to);
    QString expected = unit;
    TPermaCodeModifier stepper(expected);
    steps(stepper, stepper.FindClass(info.OldName));
    EXPECT_EQ(text, expected);
    if (sameLog) {
        ASSERT_GE(modifier.EditLog().size(), stepper.EditLog().size());
        for (qsizetype i = 0; i < stepper.EditLog().size(); ++i) {
            EXPECT_EQ(modifier.EditLog()[i].Pos, stepper.EditLog()[i].Pos) << i;
            EXPECT_EQ(modifier.EditLog()[i].InsertedLength, stepper.EditLog()[i].InsertedLength) << i;
            EXPECT_EQ(modifier.EditLog()[i].Removed, stepper.EditLog()[i].Removed) << i;
        }
    }
    ExpectFreshSpans(modifier);
    modifier.UndoTo(0);
    EXPECT_EQ(text, unit);
}

// The attributes of cls that to has not, each deleted on its own.
void DeleteAttributesNotIn(TPermaCodeModifier& steps, TPermaCodeClass* cls, TPermaCodeClass* to)
{
    QList<TPermaCodeAttribute*> deleted;
    for (int i = 0; i < cls->AttributeCount(); ++i)
        if (!to->FindAttribute(cls->Attributes(i)->Name()))
            deleted.append(cls->Attributes(i));
    for (TPermaCodeAttribute* attribute : deleted)
        steps.DeleteAttribute(attribute);
}

// ChangeClass of unit to a class of the same name that only lacks some of its attributes writes
// what deleting each of them on its own writes.
void ExpectDeletionsWriteSteps(const QString& unit, TPermaCodeClass* to)
{
    TPermaCodeClassChangeInfo info;
    info.OldName = to->Name();
    ExpectChangeWritesSteps(
        unit, info, to,
        [&](TPermaCodeModifier& steps, TPermaCodeClass* cls) {
            DeleteAttributesNotIn(steps, cls, to);
            steps.ChangeClass(info, to);
        },
        false);
}

}  // namespace

TEST(PermaCodeModifierClassesTest, ChangeClassBaseHeadings)
{
    struct Case {
        const char* heading;
        const char* result;
    };
    const Case cases[] = {
        {"TC = class\r\n  end;", "TC = class(TNew)\r\n  end;"},
        {"TC = class(TOld)\r\n  end;", "TC = class(TNew)\r\n  end;"},
        {"TC = class( )\r\n  end;", "TC = class( TNew)\r\n  end;"},
        {"TC = class(Sys.TOld, IFoo)\r\n  end;", "TC = class(TNew, IFoo)\r\n  end;"},
        {"TC = CLASS (TOld) end;", "TC = CLASS (TNew) end;"},
    };
    for (const Case& c : cases) {
        QString text = Unit(QStringLiteral("type\r\n  ") + QString::fromLatin1(c.heading) + QStringLiteral("\r\n"));
        TPermaCodeModifier modifier(text);
        TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TC"));
        ASSERT_NE(cls, nullptr) << c.heading;
        modifier.ChangeClassBase(cls, QStringLiteral("TNew"));
        EXPECT_EQ(text, Unit(QStringLiteral("type\r\n  ") + QString::fromLatin1(c.result) + QStringLiteral("\r\n")));
        EXPECT_EQ(cls->BaseClassName(), QStringLiteral("TNew"));
        ExpectFreshSpans(modifier);
    }
}

TEST(PermaCodeModifierClassesTest, RemoveUsesTakesTheNameAndOneComma)
{
    struct Case {
        const char* uses;
        const char* name;
        const char* result;
    };
    const Case cases[] = {
        {"uses A, B, C;", "A", "uses B, C;"},      {"uses A, B, C;", "b", "uses A, C;"},
        {"uses A, B, C;", "C", "uses A, B;"},      {"uses\r\n  A,\r\n  B in 'b.pas';", "B", "uses\r\n  A;"},
        {"uses A in 'a.pas', B;", "A", "uses B;"}, {"uses A;", "A", ""},
        {"uses A, B;", "X", "uses A, B;"},
    };
    for (const Case& c : cases) {
        QString text = Unit(QString::fromLatin1(c.uses) + QStringLiteral("\r\n"));
        TPermaCodeModifier modifier(text);
        modifier.RemoveUses({QString::fromLatin1(c.name)}, scInterface);
        const QString uses = QString::fromLatin1(c.result);
        // The clause goes with two blank lines.
        EXPECT_EQ(text, uses.isEmpty()
                            ? Unit({}).replace(QStringLiteral("\r\n\r\n\r\nimpl"), QStringLiteral("\r\n\r\nimpl"))
                            : Unit(uses + QStringLiteral("\r\n")))
            << c.uses;
        ExpectFreshSpans(modifier);
    }
    // A name that cannot go with a comma fails, and the names before it stay.
    QString text = Unit(QStringLiteral("uses A {x}, B, C;\r\n"));
    const QString original = text;
    TPermaCodeModifier modifier(text);
    EXPECT_THROW(modifier.RemoveUses({QStringLiteral("C"), QStringLiteral("A")}, scInterface), EPermaCodeError);
    EXPECT_EQ(text, original);
    EXPECT_EQ(modifier.Module()->InterfaceSection()->FindUsesClause()->Count(), 3);
}

TEST(PermaCodeModifierClassesTest, AddUsesWithAndWithoutAClause)
{
    QString text = Unit(QStringLiteral("uses\r\n  Classes;\r\n"));
    TPermaCodeModifier modifier(text);
    QStringList names{QStringLiteral("PermaMetadata"), QStringLiteral("classes"), QString()};
    modifier.AddUses({QStringLiteral("PermaTypes"), QStringLiteral("classes")}, scInterface);
    modifier.AdjustForUnitNamesInInterface(names);
    modifier.AddUses(names, scImplementation);
    EXPECT_EQ(text, Unit(QStringLiteral("uses\r\n  Classes, PermaTypes;\r\n"),
                         QStringLiteral("uses\r\n  PermaMetadata;\r\n\r\n")));
    ExpectFreshSpans(modifier);
    modifier.AddUses({QStringLiteral("PermaMetadata")}, scImplementation);
    EXPECT_EQ(modifier.Module()->ImplementationSection()->FindUsesClause()->Count(), 1);
}

TEST(PermaCodeModifierClassesTest, RenameReachesHeadingsCommentSubclassesForwardsAndRegistration)
{
    QString text = ordersUnit;
    TPermaCodeModifier modifier(text);
    TTemplates templates(
        QString(ordersUnit).replace(QRegularExpression(QStringLiteral("\\bTA\\b")), QStringLiteral("TC")));
    TPermaCodeClassChangeInfo info;
    info.OldName = QStringLiteral("TA");
    modifier.ChangeClass(info, templates.Class("TC"));
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\bTA\\b")).match(text).hasMatch()) << text.toStdString();
    for (const char* part : {"  TB = class;\r\n  TC = class;\r\n\r\n  TC = class(TPermaObject)\r\n", "{ TC }",
                             "function TC.GetName: string;", "procedure TC.SetName(", "  TB = class(TC)\r\n",
                             "PermaRegisterClasses([\r\n    TB,\r\n    TC\r\n  ]);", "{$R *.res}"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part << "\n" << text.toStdString();
    ExpectFreshSpans(modifier);

    // "TI." is matched as a word in any letter case, never inside "function", on a heading's
    // line of ASCII text or not, also after other points or another word ending in "TI.".
    const struct {
        QString heading;
        QString renamed;
    } headings[] = {
        {QStringLiteral("function TI.X: Integer;"), QStringLiteral("function TJ.X: Integer;")},
        {QStringLiteral("function ti.X: Integer;"), QStringLiteral("function TJ.X: Integer;")},
        {QStringLiteral("function TI.X: Integer; // Größe"), QStringLiteral("function TJ.X: Integer; // Größe")},
        {QStringLiteral("function tI.X: Integer; // Größe"), QStringLiteral("function TJ.X: Integer; // Größe")},
        {QStringLiteral("function {a.b} TI.X: Integer;"), QStringLiteral("function {a.b} TJ.X: Integer;")},
        {QStringLiteral("function {xti.} TI.X: Integer;"), QStringLiteral("function {xti.} TJ.X: Integer;")},
        {QStringLiteral("function {.} ti.X: Integer; // Größe"),
         QStringLiteral("function {.} TJ.X: Integer; // Größe")},
        // The line's first point at the start of a later run of eight characters, or inside one.
        {QStringLiteral("function      TI.X: Integer;"), QStringLiteral("function      TJ.X: Integer;")},
        {QStringLiteral("class function TI.X: Integer;"), QStringLiteral("class function TJ.X: Integer;")},
    };
    for (const auto& [heading, renamed] : headings) {
        SCOPED_TRACE(heading.toStdString());
        QString small = Unit(QStringLiteral("type\r\n  TI = class\r\n    function X: Integer;\r\n  end;\r\n"),
                             heading + QStringLiteral("\r\nbegin\r\nend;\r\n"));
        TPermaCodeModifier renamer(small);
        renamer.ChangeClassName(renamer.FindClass(QStringLiteral("TI")), QStringLiteral("TJ"));
        EXPECT_TRUE(small.contains(renamed + QStringLiteral("\r\nbegin"))) << small.toStdString();
        ExpectFreshSpans(renamer);
    }

    // The comment before the routines names the class where the reader reads its name there
    // as the first token, a name that goes on past a comment included.
    const struct {
        const char* comment;
        const char* renamed;
    } comments[] = {
        {"{ TI }", "{ TJ }"},   {"{ti}", "{TJ}"}, {"{ TI(*x*) }", "{ TJ(*x*) }"}, {"{ TI(*x*)X }", "{ TI(*x*)X }"},
        {"{ TIX }", "{ TIX }"},
    };
    for (const auto& [comment, renamed] : comments) {
        SCOPED_TRACE(comment);
        QString small =
            Unit(QStringLiteral("type\r\n  TI = class\r\n    function X: Integer;\r\n  end;\r\n"),
                 QString::fromLatin1(comment) + QStringLiteral("\r\nfunction TI.X: Integer;\r\nbegin\r\nend;\r\n"));
        TPermaCodeModifier renamer(small);
        renamer.ChangeClassName(renamer.FindClass(QStringLiteral("TI")), QStringLiteral("TJ"));
        EXPECT_TRUE(small.contains(QString::fromLatin1(renamed) + QStringLiteral("\r\nfunction TJ.X")))
            << small.toStdString();
        ExpectFreshSpans(renamer);
    }
}

// A rename finds the methods' routines together; each method gets the routine its link finds
// alone: methods in two divisions, overloads of one routine, a method of no routine, another
// class's routine of the same method name, and a link still holding the class's former name.
TEST(PermaCodeModifierClassesTest, RenameLinksEachMethodToTheRoutineItsLinkFinds)
{
    const QString unit = Unit(
        QStringLiteral("type\r\n  TA = class\r\n  private\r\n    procedure P;\r\n    procedure Q; overload;\r\n"
                       "    procedure Q(I: Integer); overload;\r\n  public\r\n    procedure M;\r\n    procedure X;\r\n"
                       "  end;\r\n  TAB = class\r\n    procedure X;\r\n  end;\r\n"
                       "  TD = class\r\n    procedure R;\r\n    procedure S;\r\n    procedure T;\r\n  end;\r\n"),
        // TD's routines stand in another order than its methods, with names of one length.
        QStringLiteral("procedure TAB.X; begin end;\r\nprocedure ta.Q; begin end;\r\n"
                       "procedure TA.Q(I: Integer); begin end;\r\nprocedure TA.X; begin end;\r\n"
                       "procedure TA.P; begin end;\r\nprocedure TD.R; begin end;\r\n"
                       "procedure TD.T; begin end;\r\nprocedure td.S; begin end;\r\n"));
    // One modifier as the reference, its links resolved one by one before each rename.
    QString oneByOneText = unit;
    QString togetherText = unit;
    TPermaCodeModifier oneByOne(oneByOneText);
    TPermaCodeModifier together(togetherText);
    const auto rename = [](TPermaCodeModifier& modifier, const char* from, const char* to, bool resolveFirst) {
        TPermaCodeClass* cls = modifier.FindClass(QString::fromLatin1(from));
        if (resolveFirst)
            for (TPermaCodeMember* member : cls->Methods())
                static_cast<TPermaCodeMethod*>(member)->Proc();
        modifier.ChangeClassName(cls, QString::fromLatin1(to));
    };
    const auto expectSame = [&](const char* name, bool inText) {
        SCOPED_TRACE(name);
        EXPECT_EQ(togetherText, oneByOneText);
        const QList<TPermaCodeMember*> mine = together.FindClass(QString::fromLatin1(name))->Methods();
        const QList<TPermaCodeMember*> theirs = oneByOne.FindClass(QString::fromLatin1(name))->Methods();
        ASSERT_EQ(mine.size(), theirs.size());
        const auto procIndex = [](TPermaCodeModifier& modifier, TPermaCodeMember* method) {
            const TPermaCodeSection* section = modifier.Module()->ImplementationSection();
            TPermaCodeObject* proc = static_cast<TPermaCodeMethod*>(method)->ProcLink()->LinkedInstance();
            for (int i = 0; i < section->ProcCount(); ++i)
                if (section->Procs(i) == proc)
                    return i;
            return proc ? -2 : -1;
        };
        for (qsizetype i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(procIndex(together, mine[i]), procIndex(oneByOne, theirs[i])) << mine[i]->Name().toStdString();
            // A renamed routine's name is the class's and the method's, ending in a null as any
            // string's does.
            if (TPermaCodeObject* proc = static_cast<TPermaCodeMethod*>(mine[i])->ProcLink()->LinkedInstance()) {
                const QString procName = proc->Name();
                EXPECT_EQ(procName, QString::fromLatin1(name) + u'.' + mine[i]->Name());
                EXPECT_EQ(procName.utf16()[procName.size()], u'\0');
            }
        }
        if (inText)
            ExpectFreshSpans(together);
    };
    rename(oneByOne, "TA", "TB", true);
    rename(together, "TA", "TB", false);
    expectSame("TB", true);
    rename(oneByOne, "TD", "TE", true);
    rename(together, "TD", "TE", false);
    expectSame("TE", true);
    // M's link, found in vain, keeps the name TA.M, which a routine of the model alone then takes.
    for (TPermaCodeModifier* modifier : {&oneByOne, &together})
        modifier->Module()->ImplementationSection()->AddProc()->SetName(QStringLiteral("TA.M"));
    rename(oneByOne, "TB", "TC", true);
    rename(together, "TB", "TC", false);
    expectSame("TC", false);
}

// Forwards laid out as their upkeep writes them change line by line, to the text the upkeep
// writes into the unit without forwards; laid out otherwise they are written afresh, to that text
// too. Units with either line break.
TEST(PermaCodeModifierClassesTest, ForwardsChangeOnlyTheLinesThatDiffer)
{
    struct Case {
        const char* forwards;
        int edits;  // -1: written afresh
    };
    const Case cases[] = {
        {"  TA = class;\r\n  TB = class;\r\n  TBB = class;\r\n  TC = class;\r\n\r\n", 0},
        {"  TA = class;\r\n  TB = class;\r\n  TC = class;\r\n\r\n", 1},
        {"  TA = class;\r\n  TC = class;\r\n\r\n", 2},
        {"  TB = class;\r\n\r\n", 3},
        {"  TA = class;\r\n  Tb = class;\r\n  TBB = class;\r\n  TC = class;\r\n\r\n", 1},
        {"  TC = class;\r\n  TA = class;\r\n\r\n", -1},
        {"  TA = class; \r\n  TC = class;\r\n\r\n", -1},
        {"  TA = class;\r\n  TC = class;\r\n\r\n\r\n", -1},
        {"  TA  = class;\r\n  TC = class;\r\n\r\n", -1},
        {"  TA = Class;\r\n  TC = class;\r\n\r\n", -1},
        {"  TA = class;\r\n  TA = class;\r\n  TC = class;\r\n\r\n", -1},
        {"  TA = class;\n  TB = class;\r\n  TBB = class;\r\n  TC = class;\r\n\r\n", -1},
    };
    const QString classes = QStringLiteral(
        "  TA = class(TPermaObject)\r\n  end;\r\n  TB = class(TA)\r\n  end;\r\n"
        "  TBB = class(TB)\r\n  end;\r\n  TC = class(TPermaObject)\r\n  end;\r\n");
    for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n")}) {
        const auto unit = [&](const QString& forwards) {
            return Unit(QStringLiteral("type\r\n") + forwards + classes).replace(QStringLiteral("\r\n"), lineBreak);
        };
        QString expected = unit({});
        TPermaCodeModifier writer(expected);
        writer.UpdateClassForward(nullptr, nullptr);
        for (const Case& c : cases) {
            QString text = unit(QString::fromLatin1(c.forwards));
            TPermaCodeModifier modifier(text);
            modifier.UpdateClassForward(nullptr, nullptr);
            EXPECT_EQ(text, expected) << c.forwards;
            if (c.edits >= 0) {
                EXPECT_EQ(modifier.EditLog().size(), c.edits) << c.forwards;
            }
            ExpectFreshSpans(modifier);
        }
    }
}

// A change that renames a class writes the same text as the rename on its own followed by the
// change under the new name, whatever the forwards' layout and whatever else the change does to
// the class. Units with either line break.
TEST(PermaCodeModifierClassesTest, RenameWithinAChangeWritesTheTextOfTheRenameAndTheChange)
{
    const char* layouts[] = {
        "  TAnt = class;\r\n  TBee = class;\r\n  TCow = class;\r\n  TDog = class;\r\n\r\n",
        "  TAnt = class;\r\n  TBee = class;\r\n  TCow = class;\r\n  TDog = class;\r\n",
        "  TAnt = class;\r\n  TCow = class;\r\n  TBee = class;\r\n  TDog = class;\r\n\r\n",
        "  TAnt = class; TBee = class;\r\n  TCow = class;\r\n  TDog = class;\r\n\r\n",
        "  TAnt = class;\r\n  TCow = class;\r\n  TDog = class;\r\n\r\n",
        "  TAnt = class;\r\n  TBee = class;\r\n\r\n  TCow = class;\r\n  TDog = class;\r\n\r\n",
        "  TUser = class;\r\n  TAnt = class;\r\n  TBee = class;\r\n  TCow = class;\r\n  TDog = class;\r\n\r\n",
        "  TAnt = class;\r\n  TBEE = class;\r\n  TCow = class;\r\n  TDog = class;\r\n\r\n",
        "  TAnt = class;\r\n  TBee = class;\r\n\r\n",
    };
    struct Rename {
        const char* from;
        const char* to;
        const char* base;
        bool metadata;
    };
    const Rename renames[] = {
        {"TBee", "TBeetle", "TBase", true}, {"TBee", "TAardvark", "TBase", true}, {"TDog", "TAardvark", "TBase", true},
        {"TAnt", "TZebu", "TBase", true},   {"TBee", "TBEE", "TBase", true},      {"TBee", "TCow", "TBase", true},
        {"TCow", "TCalf", "TBase", false},  {"TCow", "TCalf", "TOther", true},    {"TDog", "TDingo", "TBee", true},
        {"TBee", "TCOW", "TBase", true},
    };
    const auto declaration = [](const QString& name, const QString& base, bool metadata) {
        return QStringLiteral("  %1 = class(%2)\r\n").arg(name, base) +
               (metadata ? QStringLiteral("  {POMETADATA stored '%1'; }\r\n").arg(name) : QString()) +
               QStringLiteral("  end;\r\n\r\n");
    };
    QString classes;
    for (const char* name : {"TAnt", "TBee", "TCow", "TDog"})
        classes += declaration(QString::fromLatin1(name), QStringLiteral("TBase"), true);
    for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n")}) {
        for (const char* layout : layouts) {
            const QString unit =
                Unit(QStringLiteral("type\r\n") + QString::fromLatin1(layout) + classes, {},
                     QStringLiteral(
                         "  PermaRegisterClasses([\r\n    TAnt,\r\n    TBee,\r\n    TCow,\r\n    TDog\r\n  ]);\r\n"))
                    .replace(QStringLiteral("\r\n"), lineBreak);
            for (const Rename& r : renames) {
                const QString to = QString::fromLatin1(r.to);
                TTemplates templates(
                    Unit(QStringLiteral("type\r\n") + declaration(to, QString::fromLatin1(r.base), r.metadata)));
                QString text = unit;
                TPermaCodeModifier modifier(text);
                TPermaCodeClassChangeInfo info;
                info.OldName = QString::fromLatin1(r.from);
                modifier.ChangeClass(info, templates.Class(r.to));

                QString expected = unit;
                TPermaCodeModifier steps(expected);
                steps.ChangeClassName(steps.FindClass(info.OldName), to);
                TPermaCodeClassChangeInfo renamed;
                renamed.OldName = to;
                steps.ChangeClass(renamed, templates.Class(r.to));
                EXPECT_EQ(text, expected) << layout << r.from << " -> " << r.to;
                // A fresh read tells classes apart by name only.
                int named = 0;
                for (int i = 0; i < modifier.Module()->ClassCount(); ++i)
                    named += modifier.Module()->Classes(i)->Name().compare(to, Qt::CaseInsensitive) == 0;
                if (named == 1)
                    ExpectFreshSpans(modifier);
            }
        }
    }
}

// Within a change, the forwards and the registration are read while the change's other edits
// are held: forwards laid out as their upkeep writes them lose and gain only the renamed class's
// lines; laid out otherwise, they are written afresh once, and then found laid out. The call
// goes after the section's first line.
TEST(PermaCodeModifierClassesTest, RenameWithinAChangeWritesTheForwardsOnce)
{
    const char* names[] = {"TAnt", "TBee", "TCow", "TDog"};
    QString forwards;
    QString classes;
    for (const char* name : names) {
        forwards += QStringLiteral("  %1 = class;\r\n").arg(QLatin1String(name));
        classes += QStringLiteral("  %1 = class(TBase)\r\n  {POMETADATA stored '%1'; }\r\n  end;\r\n\r\n")
                       .arg(QLatin1String(name));
    }
    TTemplates templates(
        Unit(QStringLiteral("type\r\n  TBeetle = class(TBase)\r\n  {POMETADATA stored 'TBeetle'; }\r\n  end;\r\n")));
    // Laid out, and without the empty line after them.
    for (const bool laidOut : {true, false}) {
        const QString unit =
            Unit(QStringLiteral("type\r\n") + forwards + (laidOut ? QStringLiteral("\r\n") : QString()) + classes, {},
                 QStringLiteral("  Done;\r\n"));
        QString text = unit;
        TPermaCodeModifier modifier(text);
        TPermaCodeClassChangeInfo info;
        info.OldName = QStringLiteral("TBee");
        modifier.ChangeClass(info, templates.Class("TBeetle"));
        EXPECT_TRUE(
            text.contains(QStringLiteral("  TAnt = class;\r\n  TBeetle = class;\r\n  TCow = class;\r\n")) &&
            text.endsWith(QStringLiteral("initialization\r\n  PermaRegisterClasses([\r\n    TAnt,\r\n    TBeetle,"
                                         "\r\n    TCow,\r\n    TDog\r\n  ]);\r\n  Done;\r\n\r\nend.\r\n")))
            << text.toStdString();
        for (const char* other : {"TAnt", "TCow", "TDog"}) {
            const QString line = QStringLiteral("  %1 = class;").arg(QLatin1String(other));
            const auto removed =
                std::count_if(modifier.EditLog().cbegin(), modifier.EditLog().cend(),
                              [&](const TPermaCodeModifier::TEdit& edit) { return edit.Removed.contains(line); });
            EXPECT_EQ(removed, laidOut ? 0 : 1) << other << " laid out: " << laidOut;
        }
        ExpectFreshSpans(modifier);
        modifier.UndoTo(0);
        EXPECT_EQ(text, unit);
    }
}

TEST(PermaCodeModifierClassesTest, DeletingAClassRebasesSubclassesAndKeepsOtherComments)
{
    QString text = ordersUnit;
    TPermaCodeModifier modifier(text);
    TTemplates templates(ordersUnit);
    modifier.DeleteClass(templates.Class("TA"));
    EXPECT_FALSE(text.contains(QStringLiteral("TA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("type\r\n  TB = class(TPermaObject)\r\n  end;\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("implementation\r\n\r\n{$R *.res}\r\n\r\ninitialization")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PermaRegisterClasses([\r\n    TB\r\n  ]);")));
    ExpectFreshSpans(modifier);
    // The last persistent class takes the registration; the section stays.
    modifier.DeleteClass(modifier.FindClass(QStringLiteral("TB")));
    EXPECT_FALSE(text.contains(QStringLiteral("PermaRegisterClasses")));
    EXPECT_FALSE(text.contains(QStringLiteral("type")));
    EXPECT_TRUE(text.contains(QStringLiteral("initialization\r\n")));
    ExpectFreshSpans(modifier);
}

// The call is whole up to its first ';' outside brackets, as read in tokens: one in a comment or
// a string within it is no end.
TEST(PermaCodeModifierClassesTest, RegistrationIsFoundOnlyAsACallInInitialization)
{
    const QString body = QStringLiteral("procedure P;\r\nbegin\r\n  PermaRegisterClasses([TX]);\r\nend;\r\n\r\n");
    for (const char* call : {"permaregisterclasses([TOld, TOther]) ;", "permaregisterclasses([TOld, { ]); } TOther]) ;",
                             "PermaRegisterClasses([TOld, 'x]);', TOther]);"}) {
        QString text =
            Unit(QStringLiteral("procedure P;\r\ntype\r\n  TA = class(TPermaObject)\r\n  end;\r\n"), body,
                 QStringLiteral("  { PermaRegisterClasses([TOld]); }\r\n  S := 'PermaRegisterClasses';\r\n  ") +
                     QString::fromLatin1(call) + QStringLiteral("\r\n  Done;\r\n"));
        TPermaCodeModifier modifier(text);
        modifier.UpdateUnit();
        EXPECT_TRUE(text.contains(body));
        EXPECT_TRUE(
            text.endsWith(QStringLiteral("initialization\r\n  { PermaRegisterClasses([TOld]); }\r\n"
                                         "  S := 'PermaRegisterClasses';\r\n"
                                         "  PermaRegisterClasses([\r\n    TA\r\n  ]);\r\n  Done;\r\n\r\nend.\r\n")))
            << call << "\n"
            << text.toStdString();
        ExpectFreshSpans(modifier);
    }
}

// The call is found as the reader's tokens are: a comment right after a name joins the name to
// the next, and the section ends the search.
TEST(PermaCodeModifierClassesTest, RegistrationIsFoundAsTheTokensRead)
{
    const QString registered = QStringLiteral("  PermaRegisterClasses([\r\n    TA\r\n  ]);\r\n");
    const struct {
        const char* initialization;
        QString written;
    } cases[] = {
        {"  Done;\r\n  PermaRegisterClasses ( [ TOld ,\r\n TOther ] , F ( X ) ) ;\r\n  Again;\r\n",
         "  Done;\r\n" + registered + "  Again;\r\n"},
        {"  PermaRegisterClasses{ x }Later([TOld]);\r\n", registered + "  PermaRegisterClasses{ x }Later([TOld]);\r\n"},
        {"  Done;\r\nfinalization\r\n  PermaRegisterClasses([TOld]);\r\n",
         registered + "  Done;\r\nfinalization\r\n  PermaRegisterClasses([TOld]);\r\n"},
        {"  PermaRegisterClasses([TOld, (* ]); *) TOther]);\r\n", registered},
        {"  PermaRegisterClasses([TOld, // ]);\r\n    TOther]);\r\n", registered},
        {"  PermaRegisterClasses([TOld2, T3rd, T_4]);\r\n  Again;\r\n", registered + "  Again;\r\n"},
        {"  PermaRegisterClasses([TOld], 10);\r\n  Again;\r\n", registered + "  Again;\r\n"},
        {"  PermaRegisterClasses([TOld], Units.Kind);\r\n  Again;\r\n", registered + "  Again;\r\n"},
        {"  PermaRegisterClasses([TOld], F(X; Y) / #13);\r\n  Again;\r\n", registered + "  Again;\r\n"},
        {"  PermaRegisterClasses([TOld, TOtherOfALongName, TThirdOfALongName, 'x]);']);\r\n  Again;\r\n",
         registered + "  Again;\r\n"},
    };
    for (const auto& row : cases) {
        QString text = Unit(QStringLiteral("type\r\n  TA = class(TPermaObject)\r\n  end;\r\n"), {},
                            QString::fromLatin1(row.initialization));
        TPermaCodeModifier modifier(text);
        modifier.UpdateUnit();
        EXPECT_TRUE(text.endsWith(QStringLiteral("initialization\r\n") + row.written + QStringLiteral("\r\nend.\r\n")))
            << row.initialization << "\n"
            << text.toStdString();
        ExpectFreshSpans(modifier);
    }
}

TEST(PermaCodeModifierClassesTest, ClassWithUnresolvedChainStaysRegistered)
{
    const QString interfaceText = QStringLiteral(
        "type\r\n  TKept = class(TVtPermaObject)\r\n  end;\r\n"
        "  TCommented = class(TVtPermaObject)\r\n  {POMETADATA embedded; }\r\n  end;\r\n"
        "  TPlain = class(TObjectList)\r\n  end;\r\n"
        "  TDeep = class(TKept)\r\n  end;\r\n");
    QString text = Unit(interfaceText, {}, QStringLiteral("  PermaRegisterClasses([TKept]);\r\n"));
    TPermaCodeModifier modifier(text);
    EXPECT_EQ(modifier.PersistentClassNames(nullptr, nullptr),
              QStringList({QStringLiteral("TCommented"), QStringLiteral("TKept")}));
    // With a base project the chain is followed there, from its root within the unit.
    TTemplates base(
        Unit(QStringLiteral("type\r\n  TVtPermaObject = class(TPermaObject)\r\n  end;\r\n"
                            "  TObjectList = class\r\n  end;\r\n")));
    QString again = Unit(interfaceText);
    TPermaCodeModifier based(again, base.Project());
    EXPECT_EQ(based.PersistentClassNames(nullptr, nullptr),
              QStringList({QStringLiteral("TCommented"), QStringLiteral("TDeep"), QStringLiteral("TKept")}));
}

// A class with metadata is persistent unless the root of its chain within the unit has no base
// class, whether or not other classes of the unit lack one.
TEST(PermaCodeModifierClassesTest, ClassWithMetadataIsPersistentWhereItsRootHasABase)
{
    const QString other = QStringLiteral("  TOther = class(TVtPermaObject)\r\n  {POMETADATA embedded; }\r\n  end;\r\n");
    const QString child = QStringLiteral("  TChild = class(TRoot)\r\n  {POMETADATA embedded; }\r\n  end;\r\n");
    const struct {
        QString declarations;
        QStringList names;
    } cases[] = {
        {QStringLiteral("  TRoot = class\r\n  end;\r\n") + child + other, {QStringLiteral("TOther")}},
        {QStringLiteral("  TRoot = class(TVtPermaObject)\r\n  end;\r\n") + child + other,
         {QStringLiteral("TChild"), QStringLiteral("TOther")}},
        {QStringLiteral("  TLone = class\r\n  {POMETADATA embedded; }\r\n  end;\r\n") + other,
         {QStringLiteral("TOther")}},
        {other + child, {QStringLiteral("TChild"), QStringLiteral("TOther")}},
    };
    for (const auto& [declarations, names] : cases) {
        SCOPED_TRACE(declarations.toStdString());
        QString text = Unit(QStringLiteral("type\r\n") + declarations);
        TPermaCodeModifier modifier(text);
        EXPECT_EQ(modifier.PersistentClassNames(nullptr, nullptr), names);
    }
}

// A class found persistent by its registration alone is found by its whole name as the call
// holds it, long or short, however the names are set apart; one named after the start or the
// whole of a registered name is not.
TEST(PermaCodeModifierClassesTest, RegisteredNamesAreReadWhole)
{
    const char* classes[] = {"TItem",         "TItem_Long", "TItem_LongX",         "T1234567",
                             "TABCDEFGHIJKL", "T_7",        "TVeryLong_Name_17x9", "TLast"};
    QString declarations = QStringLiteral("type\r\n");
    for (const char* name : classes)
        declarations += QStringLiteral("  %1 = class(TVtPermaObject)\r\n  end;\r\n").arg(QLatin1String(name));
    QString text = Unit(declarations, {},
                        QStringLiteral("  PermaRegisterClasses([TItem_Long,T1234567,\r\n  TABCDEFGHIJKL  ,T_7,"
                                       "TVeryLong_Name_17x9\t,TLast]);\r\n"));
    TPermaCodeModifier modifier(text);
    EXPECT_EQ(
        modifier.PersistentClassNames(nullptr, nullptr),
        QStringList({QStringLiteral("T1234567"), QStringLiteral("T_7"), QStringLiteral("TABCDEFGHIJKL"),
                     QStringLiteral("TItem_Long"), QStringLiteral("TLast"), QStringLiteral("TVeryLong_Name_17x9")}));
}

// The persistent classes' names in order, letter case aside, each name once in the spelling of
// its first class; a few classes and more than a handful.
TEST(PermaCodeModifierClassesTest, PersistentClassNamesAreOrderedWithEachFirstSpelling)
{
    QStringList many{QStringLiteral("TZ")};
    for (int i = 17; i >= 0; --i)
        many.append(QStringLiteral("T%1").arg(i));
    many.append(QStringLiteral("tz"));
    QStringList manySorted = many.mid(1, 18);
    std::sort(manySorted.begin(), manySorted.end());
    manySorted.append(QStringLiteral("TZ"));
    const struct {
        QStringList classes;
        QStringList names;
    } cases[] = {
        {{QStringLiteral("TB"), QStringLiteral("ta"), QStringLiteral("Tb"), QStringLiteral("TA")},
         {QStringLiteral("ta"), QStringLiteral("TB")}},
        {{QStringLiteral("TA"), QStringLiteral("Tb"), QStringLiteral("ta"), QStringLiteral("TB")},
         {QStringLiteral("TA"), QStringLiteral("Tb")}},
        {many, manySorted},
    };
    for (const auto& [classes, names] : cases) {
        SCOPED_TRACE(classes.join(u' ').toStdString());
        QString declarations = QStringLiteral("type\r\n");
        for (const QString& name : classes)
            declarations += QStringLiteral("  %1 = class(TPermaObject)\r\n  end;\r\n").arg(name);
        QString text = Unit(declarations);
        TPermaCodeModifier modifier(text);
        EXPECT_EQ(modifier.PersistentClassNames(nullptr, nullptr), names);
    }
}

// A base class looked for in vain is looked for again once a class takes its name, renamed to it
// or added: the subclass then derives from it and is registered with it.
TEST(PermaCodeModifierClassesTest, UnknownBaseClassIsFoundOnceAClassTakesItsName)
{
    QString text =
        Unit(QStringLiteral("type\r\n  TKid = class(TMid)\r\n  end;\r\n"
                            "  TOther = class(TPermaObject)\r\n  end;\r\n"));
    TPermaCodeModifier renamer(text);
    TPermaCodeClass* kid = renamer.FindClass(QStringLiteral("TKid"));
    EXPECT_EQ(kid->BaseClass(), nullptr);
    EXPECT_EQ(renamer.PersistentClassNames(nullptr, nullptr), QStringList({QStringLiteral("TOther")}));
    renamer.ChangeClassName(renamer.FindClass(QStringLiteral("TOther")), QStringLiteral("TMid"));
    EXPECT_EQ(kid->BaseClass(), renamer.FindClass(QStringLiteral("TMid")));
    renamer.UpdateUnit();
    EXPECT_TRUE(text.contains(QStringLiteral("  TKid = class;\r\n  TMid = class;\r\n")) &&
                text.contains(QStringLiteral("PermaRegisterClasses([\r\n    TKid,\r\n    TMid\r\n  ]);")))
        << text.toStdString();
    ExpectFreshSpans(renamer);

    QString again = Unit(QStringLiteral("type\r\n  TKid = class(TMid)\r\n  end;\r\n"));
    TPermaCodeModifier adder(again);
    EXPECT_TRUE(adder.PersistentClassNames(nullptr, nullptr).isEmpty());
    TTemplates templates(Unit(QStringLiteral("type\r\n  TMid = class(TPermaObject)\r\n  end;\r\n")));
    adder.AddClass(templates.Class("TMid"));
    EXPECT_EQ(adder.PersistentClassNames(nullptr, nullptr),
              QStringList({QStringLiteral("TKid"), QStringLiteral("TMid")}));
    EXPECT_TRUE(again.contains(QStringLiteral("PermaRegisterClasses([\r\n    TKid,\r\n    TMid\r\n  ]);")))
        << again.toStdString();
    ExpectFreshSpans(adder);
}

// A rename retargets the classes derived from the renamed one, their base spelt in any case;
// a class based on another class of the new name keeps that one as its base.
TEST(PermaCodeModifierClassesTest, RenameRetargetsOnlyTheRenamedClassesSubclasses)
{
    const struct {
        const char* to;
        const char* kid;
        const char* cousin;
    } cases[] = {
        {"TNew", "  TKid = class(TNew)\r\n", "  TCousin = class(TOther)\r\n"},
        {"TOther", "  TKid = class(TOther)\r\n", "  TCousin = class(TOther)\r\n"},
    };
    for (const auto& [to, kid, cousin] : cases) {
        SCOPED_TRACE(to);
        QString text =
            Unit(QStringLiteral("type\r\n  TOld = class(TPermaObject)\r\n  end;\r\n"
                                "  TKid = class(told)\r\n  end;\r\n"
                                "  TOther = class(TPermaObject)\r\n  end;\r\n"
                                "  TCousin = class(TOther)\r\n  end;\r\n"));
        TPermaCodeModifier renamer(text);
        TPermaCodeClass* old = renamer.FindClass(QStringLiteral("TOld"));
        TPermaCodeClass* other = renamer.FindClass(QStringLiteral("TOther"));
        renamer.ChangeClassName(old, QString::fromLatin1(to));
        EXPECT_TRUE(text.contains(QString::fromLatin1(kid))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(cousin))) << text.toStdString();
        EXPECT_EQ(renamer.FindClass(QStringLiteral("TKid"))->BaseClass(), old);
        EXPECT_EQ(renamer.FindClass(QStringLiteral("TCousin"))->BaseClass(), other);
        // A text read afresh is told apart by names, which two classes share in the second case.
        if (to == std::string_view("TNew"))
            ExpectFreshSpans(renamer);
    }
}

TEST(PermaCodeModifierClassesTest, MemberDeletionsKeepWhatOthersUse)
{
    QString text =
        Unit(QStringLiteral("type\r\n  TA = class\r\n    A, B: Integer;\r\n    C, D, E: string;\r\n"
                            "  private\r\n    function GetX: Integer;\r\n"
                            "  public\r\n    property X: Integer read GetX;\r\n"
                            "    property Y: Integer read GetX;\r\n  end;\r\n"),
             QStringLiteral("{$R *.res}\r\n\r\n{ TA }\r\n\r\nfunction TA.GetX: Integer;\r\nbegin\r\nend;\r\n"));
    TPermaCodeModifier modifier(text);
    TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
    modifier.DeleteMember(cls->FindField(QStringLiteral("B")));
    modifier.DeleteMember(cls->FindField(QStringLiteral("C")));
    modifier.DeleteMember(cls->FindField(QStringLiteral("D")));
    EXPECT_TRUE(text.contains(QStringLiteral("  TA = class\r\n    A: Integer;\r\n    E: string;\r\n")))
        << text.toStdString();
    ExpectFreshSpans(modifier);
    // The getter stays while Y reads it.
    modifier.DeleteProperty(static_cast<TPermaCodeProperty*>(cls->FindProperty(QStringLiteral("X"))));
    EXPECT_TRUE(text.contains(QStringLiteral("function TA.GetX")));
    EXPECT_FALSE(text.contains(QStringLiteral("property X")));
    ExpectFreshSpans(modifier);
    // The only method goes with its class's comment, never another comment.
    modifier.DeleteProperty(static_cast<TPermaCodeProperty*>(cls->FindProperty(QStringLiteral("Y"))));
    EXPECT_FALSE(text.contains(QStringLiteral("GetX")));
    EXPECT_FALSE(text.contains(QStringLiteral("{ TA }")));
    EXPECT_TRUE(text.contains(QStringLiteral("implementation\r\n\r\n{$R *.res}\r\n"))) << text.toStdString();
    EXPECT_EQ(cls->DivisionCount(), 1);
    ExpectFreshSpans(modifier);
}

TEST(PermaCodeModifierClassesTest, ClassCommentGoesWithTheLastMethodWhereverTheOthersStand)
{
    // GetX's neighbours in its division, and where the class's other method stands.
    const struct {
        const char* members;
        bool commentKept;
    } cases[] = {
        {"    FA: Integer;\r\n    function GetX: Integer;\r\n    FB: Integer;\r\n", false},
        {"    function GetY: Integer;\r\n    function GetX: Integer;\r\n", true},
        {"    function GetX: Integer;\r\n    FA: Integer;\r\n    function GetY: Integer;\r\n", true},
        {"    function GetX: Integer;\r\n  public\r\n    function GetY: Integer;\r\n", true},
    };
    for (const auto& each : cases) {
        QString text = Unit(QStringLiteral("type\r\n  TA = class\r\n  private\r\n") +
                                QString::fromLatin1(each.members) + QStringLiteral("  end;\r\n"),
                            QStringLiteral("{ TA }\r\n\r\nfunction TA.GetX: Integer;\r\nbegin\r\nend;\r\n\r\n"
                                           "function TA.GetY: Integer;\r\nbegin\r\nend;\r\n"));
        TPermaCodeModifier modifier(text);
        TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
        modifier.DeleteMethod(static_cast<TPermaCodeMethod*>(cls->FindMethod(QStringLiteral("GetX"))));
        EXPECT_FALSE(text.contains(QStringLiteral("GetX"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("{ TA }")), each.commentKept) << each.members << text.toStdString();
        ExpectFreshSpans(modifier);
    }
}

TEST(PermaCodeModifierClassesTest, DeletedPropertyTakesTheMethodsItsAccessorNamesFind)
{
    // Z's accessors find no method: Z goes alone. X's getter name finds both overloads in turn:
    // both go with X.
    const struct {
        const char* property;
        const char* gone;
        const char* kept;
    } cases[] = {
        {"Z", "property Z", "function GetX: Integer; overload;\r\n    function GetX(I: Integer)"},
        {"X", "GetX", "property Z: Integer read _Z write SetMissing;"},
    };
    for (const auto& each : cases) {
        QString text = Unit(QStringLiteral("type\r\n  TA = class\r\n    _Z: Integer;\r\n"
                                           "  private\r\n    function GetX: Integer; overload;\r\n"
                                           "    function GetX(I: Integer): Integer; overload;\r\n"
                                           "  public\r\n    property X: Integer read GetX;\r\n"
                                           "    property Z: Integer read _Z write SetMissing;\r\n  end;\r\n"),
                            QStringLiteral("function TA.GetX: Integer;\r\nbegin\r\nend;\r\n\r\n"
                                           "function TA.GetX(I: Integer): Integer;\r\nbegin\r\nend;\r\n"));
        TPermaCodeModifier modifier(text);
        TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
        modifier.DeleteProperty(
            static_cast<TPermaCodeProperty*>(cls->FindProperty(QString::fromLatin1(each.property))));
        EXPECT_FALSE(text.contains(QString::fromLatin1(each.gone))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(each.kept))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("_Z: Integer;"))) << text.toStdString();
        EXPECT_EQ(cls->Properties().size(), 1) << each.property;
        ExpectFreshSpans(modifier);
    }
}

TEST(PermaCodeModifierClassesTest, DeletedPropertyTakesTheOverloadsOfItsSetterUnlessShared)
{
    // X's setter name finds both overloads, which go with X; its getter goes unless Y reads it.
    const struct {
        const char* other;
        bool getterKept;
    } cases[] = {
        {"", false},
        {"    property Y: Integer read GetX;\r\n", true},
    };
    for (const auto& each : cases) {
        QString text = Unit(QStringLiteral("type\r\n  TA = class\r\n  private\r\n"
                                           "    function GetX: Integer;\r\n"
                                           "    procedure SetX(V: Integer); overload;\r\n"
                                           "    procedure SetX(V: string); overload;\r\n"
                                           "  public\r\n    property X: Integer read GetX write SetX;\r\n") +
                                QString::fromLatin1(each.other) + QStringLiteral("  end;\r\n"),
                            QStringLiteral("function TA.GetX: Integer;\r\nbegin\r\nend;\r\n\r\n"
                                           "procedure TA.SetX(V: Integer);\r\nbegin\r\nend;\r\n\r\n"
                                           "procedure TA.SetX(V: string);\r\nbegin\r\nend;\r\n"));
        TPermaCodeModifier modifier(text);
        TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
        modifier.DeleteProperty(static_cast<TPermaCodeProperty*>(cls->FindProperty(QStringLiteral("X"))));
        EXPECT_FALSE(text.contains(QStringLiteral("SetX"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("property X"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("function GetX: Integer;")), each.getterKept) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("function TA.GetX: Integer;")), each.getterKept) << text.toStdString();
        EXPECT_EQ(cls->Methods().size(), each.getterKept ? 1 : 0);
        ExpectFreshSpans(modifier);
    }
}

TEST(PermaCodeModifierClassesTest, AddClassCreatesTypeAfterTheUsesClauseAndForwards)
{
    TTemplates templates(ordersUnit);
    QString text = Unit(QStringLiteral("uses\r\n  Classes;\r\n"));
    TPermaCodeModifier modifier(text);
    TPermaCodeClass* b = templates.Class("TB");
    modifier.AddClass(b);
    EXPECT_EQ(text, QStringLiteral("unit U;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes;\r\n\r\n"
                                   "type\r\n  TB = class(TA)\r\n  end;\r\n\r\nimplementation\r\n\r\n\r\n"
                                   "initialization\r\n  PermaRegisterClasses([\r\n    TB\r\n  ]);\r\n\r\nend.\r\n"))
        << text.toStdString();
    ExpectFreshSpans(modifier);
    // The base TB looked for in vain is the class just added.
    ASSERT_EQ(modifier.FindClass(QStringLiteral("TB"))->BaseClass(), nullptr);
    modifier.AddClass(templates.Class("TA"));
    EXPECT_EQ(modifier.FindClass(QStringLiteral("TB"))->BaseClass(), modifier.FindClass(QStringLiteral("TA")));
    for (const char* part : {"type\r\n  TA = class;\r\n  TB = class;\r\n\r\n  TB = class(TA)", "{ TA }\r\n",
                             "function TA.GetName: string;\r\nbegin\r\n  Result := _Name.Value;\r\nend;",
                             "PermaRegisterClasses([\r\n    TA,\r\n    TB\r\n  ]);"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part << "\n" << text.toStdString();
    ExpectFreshSpans(modifier);
}

TEST(PermaCodeModifierClassesTest, MembersGoToTheirSortedPlaces)
{
    TTemplates templates(Unit(QStringLiteral("type\r\n  TT = class\r\n    B: Integer;\r\n  private\r\n"
                                             "    procedure M;\r\n  public\r\n    procedure N; virtual; abstract;\r\n"
                                             "  end;\r\n"),
                              QStringLiteral("procedure TT.M;\r\nbegin\r\n  X;\r\nend;\r\n")));
    TPermaCodeClass* tt = templates.Class("TT");
    QString text = Unit(QStringLiteral("type\r\n  TA = class\r\n    A: Integer;\r\n    C: Integer;\r\n  end;\r\n"));
    TPermaCodeModifier modifier(text);
    TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
    modifier.AddField(cls, static_cast<TPermaCodeField*>(tt->FindField(QStringLiteral("B"))));
    modifier.AddMethod(cls, static_cast<TPermaCodeMethod*>(tt->FindMethod(QStringLiteral("M"))));
    EXPECT_EQ(text, Unit(QStringLiteral("type\r\n  TA = class\r\n    A: Integer;\r\n    B: Integer;\r\n"
                                        "    C: Integer;\r\n  private\r\n    procedure M;\r\n  end;\r\n"),
                         QStringLiteral("\r\n{ TA }\r\n\r\nprocedure TA.M;\r\nbegin\r\n  X;\r\nend;\r\n")))
        << text.toStdString();
    // An added method is of its class's division of its visibility, and its routine link carries
    // the class's name: to the routine made with it, or, for a method without one, by name.
    struct Case {
        const char* name;
        TPermaCodeVisibility visibility;
        const char* routine;
    };
    const Case cases[] = {{"M", viPrivate, "TA.M"}, {"N", viPublic, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* method = static_cast<TPermaCodeMethod*>(cls->FindMethod(QString::fromLatin1(c.name)));
        if (!method)
            method =
                modifier.AddMethod(cls, static_cast<TPermaCodeMethod*>(tt->FindMethod(QString::fromLatin1(c.name))));
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(method->HostClass(), cls);
        EXPECT_EQ(method->Visibility(), c.visibility);
        EXPECT_EQ(static_cast<TPermaCodeDivision*>(method->Owner())->Visibility(), c.visibility);
        EXPECT_EQ(method->ProcLink()->Name(), QStringLiteral("TA.") + QString::fromLatin1(c.name));
        if (c.routine) {
            ASSERT_NE(method->Proc(), nullptr);
            EXPECT_EQ(method->Proc()->Name(), QString::fromLatin1(c.routine));
        } else {
            EXPECT_EQ(method->Proc(), nullptr);
        }
    }
    EXPECT_EQ(cls->DivisionCount(), 3);
    ExpectFreshSpans(modifier);
}

TEST(PermaCodeModifierClassesTest, FieldFoundByItsNameInTwoPartsAsByTheWholeName)
{
    TTemplates templates(Unit(QStringLiteral("type\r\n  TT = class\r\n    _Name: string;\r\n    _NameX: Integer;\r\n"
                                             "  private\r\n    procedure _Nam;\r\n  end;\r\n"),
                              QStringLiteral("procedure TT._Nam;\r\nbegin\r\nend;\r\n")));
    TPermaCodeClass* tt = templates.Class("TT");
    ASSERT_NE(tt, nullptr);
    const struct {
        const char* prefix;
        const char* name;
        const char* found;
    } cases[] = {
        {"_", "name", "_Name"}, {"_N", "AME", "_Name"}, {"", "_namex", "_NameX"}, {"_namex", "", "_NameX"},
        {"_", "Nam", nullptr},  {"_", "Na", nullptr},   {"_", "NameXY", nullptr}, {"-", "Name", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + "|" + c.name);
        const QString prefix = QString::fromLatin1(c.prefix);
        const QString name = QString::fromLatin1(c.name);
        TPermaCodeMember* found = tt->FindField(prefix, name);
        EXPECT_EQ(found, tt->FindField(prefix + name));
        EXPECT_EQ(found ? found->Name() : QString(), QString::fromLatin1(c.found));
    }
}

TEST(PermaCodeModifierClassesTest, AddedPropertyTakesTheMethodOfItsAccessorsNameOrAddsOne)
{
    TTemplates templates(Unit(QStringLiteral("type\r\n  TT = class\r\n  private\r\n"
                                             "    function GetX: Integer;\r\n    procedure SetX(V: Integer);\r\n"
                                             "  public\r\n    property X: Integer read GetX write SetX;\r\n  end;\r\n"),
                              QStringLiteral("function TT.GetX: Integer;\r\nbegin\r\n  Result := 1;\r\nend;\r\n\r\n"
                                             "procedure TT.SetX(V: Integer);\r\nbegin\r\n  Y := V;\r\nend;\r\n")));
    auto* property = static_cast<TPermaCodeProperty*>(templates.Class("TT")->FindProperty(QStringLiteral("X")));
    ASSERT_NE(property, nullptr);
    // A method of the getter's name (in any case) is the getter; the class's comment before its
    // routines is written once, with its first method.
    const struct {
        const char* name;
        bool hasGetter;
    } cases[] = {{"a class without methods", false}, {"a class with the getter", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = Unit(
            QStringLiteral("type\r\n  TA = class\r\n    A: Integer;\r\n") +
                (c.hasGetter ? QStringLiteral("  private\r\n    function getx: Integer;\r\n") : QString()) +
                QStringLiteral("  end;\r\n"),
            c.hasGetter ? QStringLiteral("{ TA }\r\n\r\nfunction TA.getx: Integer;\r\nbegin\r\nend;\r\n") : QString());
        TPermaCodeModifier modifier(text);
        TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
        TPermaCodeMember* old = cls->FindMethod(QStringLiteral("GetX"));
        TPermaCodeProperty* added = modifier.AddProperty(cls, property);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->Getter(), c.hasGetter ? old : cls->FindMethod(QStringLiteral("GetX")));
        EXPECT_EQ(added->Setter(), cls->FindMethod(QStringLiteral("SetX")));
        EXPECT_EQ(cls->MethodCount(), 2);
        EXPECT_EQ(text.count(QStringLiteral("GetX"), Qt::CaseInsensitive), 3) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("{ TA }")), 1) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("Result := 1;")), c.hasGetter ? 0 : 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("procedure TA.SetX(V: Integer);\r\nbegin\r\n  Y := V;\r\nend;")))
            << text.toStdString();
        ExpectFreshSpans(modifier);
    }
}

TEST(PermaCodeModifierClassesTest, AddedPropertyAndItsAccessorsArePlacedInOrder)
{
    TTemplates templates(Unit(QStringLiteral("type\r\n  TT = class\r\n  private\r\n"
                                             "    function GetX: Integer;\r\n    procedure SetX(V: Integer);\r\n"
                                             "  public\r\n    property X: Integer read GetX write SetX;\r\n  end;\r\n"),
                              QStringLiteral("function TT.GetX: Integer;\r\nbegin\r\nend;\r\n\r\n"
                                             "procedure TT.SetX(V: Integer);\r\nbegin\r\nend;\r\n")));
    auto* property = static_cast<TPermaCodeProperty*>(templates.Class("TT")->FindProperty(QStringLiteral("X")));
    ASSERT_NE(property, nullptr);
    // The property and both accessors are looked for before any is added: the setter must still
    // find the new getter among its neighbours. Each case: the class's members, then the order
    // expected.
    const struct {
        const char* name;
        const char* methods;
        std::vector<const char*> order;
    } cases[] = {
        {"after a method before both", "  private\r\n    procedure GetA;\r\n", {"GetA;", "GetX:", "SetX("}},
        {"between methods",
         "  private\r\n    procedure GetA;\r\n    procedure SetZ;\r\n",
         {"GetA;", "GetX:", "SetX(", "SetZ;"}},
        {"before a method after both", "  private\r\n    procedure Zed;\r\n", {"GetX:", "SetX(", "Zed;"}},
        {"methods of another visibility", "  public\r\n    procedure GetA;\r\n", {"GetX:", "SetX("}},
        {"the setter there already", "  private\r\n    procedure setx(V: Integer);\r\n", {"GetX:", "setx("}},
        {"between properties and after a method",
         "  private\r\n    procedure GetA;\r\n  public\r\n    property B: Integer read A;\r\n"
         "    property Z: Integer read A;\r\n",
         {"GetA;", "GetX:", "SetX(", "B:", "X:", "Z:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString routines = QStringLiteral("{ TA }\r\n");
        QString declared = QString::fromLatin1(c.methods);
        for (const QString& line : declared.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.startsWith(QStringLiteral("    procedure ")))
                routines +=
                    QStringLiteral("\r\nprocedure TA.") + line.mid(14) + QStringLiteral("\r\nbegin\r\nend;\r\n");
        QString text = Unit(
            QStringLiteral("type\r\n  TA = class\r\n    A: Integer;\r\n") + declared + QStringLiteral("  end;\r\n"),
            routines);
        TPermaCodeModifier modifier(text);
        TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
        TPermaCodeProperty* added = modifier.AddProperty(cls, property);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->Getter(), cls->FindMethod(QStringLiteral("GetX")));
        EXPECT_EQ(added->Setter(), cls->FindMethod(QStringLiteral("SetX")));
        // In the declaration and among the routines alike.
        for (const QString& lead : {QStringLiteral(" "), QStringLiteral(" TA.")}) {
            qsizetype at = -1;
            for (const char* name : c.order) {
                // Properties have no routines.
                if (lead != u' ' && !QString::fromLatin1(name).contains(QRegularExpression(QStringLiteral("^[GSs]et"))))
                    continue;
                const qsizetype found = text.indexOf(lead + QString::fromLatin1(name), at + 1);
                EXPECT_GT(found, at) << name << "\n" << text.toStdString();
                at = found;
            }
        }
        ExpectFreshSpans(modifier);
    }
}

TEST(PermaCodeModifierClassesTest, AddedAttributesFieldIsPlacedAmongTheFields)
{
    TTemplates templates(Unit(
        QStringLiteral("type\r\n  TA = class(TPermaObject)\r\n  {POMETADATA stored 'A';\r\n    Key: String(10); }\r\n"
                       "    _Key: TPermaString;\r\n  private\r\n    function GetKey: string;\r\n"
                       "    procedure SetKey(const Value: string);\r\n  published\r\n"
                       "    property Key: string read GetKey write SetKey;\r\n  end;\r\n"),
        QStringLiteral("{ TA }\r\n\r\nfunction TA.GetKey: string;\r\nbegin\r\n  Result := _Key.Value;\r\nend;\r\n\r\n"
                       "procedure TA.SetKey(const Value: string);\r\nbegin\r\n  _Key.Value := Value;\r\nend;\r\n")));
    // The field, the property and the accessors are looked for in one pass: each must still land
    // among its own kind, in order. (The metadata comment is left to ChangeClass.)
    QString text = Unit(QStringLiteral("type\r\n  TA = class(TPermaObject)\r\n    _Alpha: TPermaString;\r\n"
                                       "    _Zed: TPermaString;\r\n  end;\r\n"),
                        QString());
    TPermaCodeModifier modifier(text);
    TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
    modifier.AddAttribute(cls, templates.Class("TA")->FindAttribute(QStringLiteral("Key")));
    qsizetype at = -1;
    for (const char* part : {"_Alpha: TPermaString;", "_Key: TPermaString;", "_Zed: TPermaString;",
                             "function GetKey: string;", "procedure SetKey(", "property Key: string"}) {
        const qsizetype found = text.indexOf(QString::fromLatin1(part), at + 1);
        EXPECT_GT(found, at) << part << "\n" << text.toStdString();
        at = found;
    }
}

TEST(PermaCodeModifierClassesTest, RenamedAttributeGetsTheMembersOfItsNewName)
{
    const auto unit = [](const char* name) {
        return Unit(
            QStringLiteral("type\r\n  TA = class(TPermaObject)\r\n  {POMETADATA stored 'A';\r\n"
                           "    %1: String(10); }\r\n    _%1: TPermaString;\r\n  private\r\n"
                           "    function Get%1: string;\r\n    procedure Set%1(const Value: string);\r\n"
                           "  published\r\n    property %1: string read Get%1 write Set%1;\r\n  end;\r\n")
                .arg(QString::fromLatin1(name)),
            QStringLiteral("{ TA }\r\n\r\nfunction TA.Get%1: string;\r\nbegin\r\n  Result := _%1.Value;\r\nend;\r\n\r\n"
                           "procedure TA.Set%1(const Value: string);\r\nbegin\r\n  _%1.Value := Value;\r\nend;\r\n")
                .arg(QString::fromLatin1(name)));
    };
    TTemplates templates(unit("Key"));
    QString text = unit("Code");
    TPermaCodeModifier modifier(text);
    TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
    modifier.ChangeAttribute(cls, QStringLiteral("Code"), templates.Class("TA")->FindAttribute(QStringLiteral("Key")));
    EXPECT_FALSE(text.contains(QStringLiteral("Code"))) << text.toStdString();
    for (const char* part :
         {"    Key: String(10); }", "_Key: TPermaString;", "function GetKey: string;",
          "property Key: string read GetKey write SetKey;", "procedure TA.SetKey(const Value: string);"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part << "\n" << text.toStdString();
    EXPECT_EQ(cls->AttributeCount(), 1);
    EXPECT_EQ(cls->Attributes(0)->Name(), QStringLiteral("Key"));
    ExpectFreshSpans(modifier);
}

TEST(PermaCodeModifierClassesTest, AddClassKeepsTheStoredClauseOfAClassWithoutAttributes)
{
    // Persistence given in code, no attributes and no comment read: the stored clause is written all the same.
    TTemplates templates(
        Unit(QStringLiteral("type\r\n  TS = class(TPermaObject)\r\n  end;\r\n"
                            "  TE = class(TPermaObject)\r\n  end;\r\n")));
    TPermaCodeClass* stored = templates.Class("TS");
    stored->MetadataInfo()->SetPersistence(peStored);
    stored->MetadataInfo()->SetStorageName(QStringLiteral("SHIP"));
    QString text = Unit(QStringLiteral("uses\r\n  Classes;\r\n"));
    TPermaCodeModifier modifier(text);
    modifier.AddClass(stored);
    modifier.AddClass(templates.Class("TE"));
    EXPECT_TRUE(text.contains(QStringLiteral("  TS = class(TPermaObject)\r\n  {POMETADATA stored 'SHIP'; }\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("  TE = class(TPermaObject)\r\n  end;"))) << text.toStdString();
    ExpectFreshSpans(modifier);
    // Read back, the class is stored under its name.
    TTemplates reread(text);
    ASSERT_NE(reread.Class("TS"), nullptr);
    EXPECT_TRUE(reread.Class("TS")->IsStored());
    EXPECT_EQ(reread.Class("TS")->StorageName(), QStringLiteral("SHIP"));
}

// A change that deletes attributes writes the text of deleting each of them on its own, followed
// by the change: members on adjacent lines, a declaration of several names, divisions emptied.
TEST(PermaCodeModifierClassesTest, DeletedAttributesWithinAChangeWriteTheTextOfEachDeletion)
{
    const QStringList all{QStringLiteral("Amount: Integer;"), QStringLiteral("Code: String(20);"),
                          QStringLiteral("Lines: Parts(TLine);")};
    QString generated = Unit(QStringLiteral("uses\r\n  Classes;\r\n"));
    {
        TTemplates templates(Unit(QStringLiteral("type\r\n") + PersistentClass(QStringLiteral("TA"), all) +
                                  PersistentClass(QStringLiteral("TB"), all)));
        TPermaCodeModifier maker(generated);
        for (const char* name : {"TA", "TB"})
            maker.AddClass(RealizedClass(templates, name));
    }
    // The fields of TA share a declaration with one of the user's, the last name and the first.
    QString shared = generated;
    shared.replace(shared.indexOf(QStringLiteral("_Amount: TPermaInteger;")), 23,
                   QStringLiteral("_Other, _Amount: TPermaInteger;"));
    shared.replace(shared.indexOf(QStringLiteral("_Code: TPermaString;")), 20,
                   QStringLiteral("_Code, _Name: TPermaString;"));
    ASSERT_TRUE(shared.contains(QStringLiteral("_Other, _Amount")) && shared.contains(QStringLiteral("_Code, _Name")));
    struct Case {
        const char* name;
        QStringList kept;
    };
    const Case cases[] = {
        {"TA", {all[1], all[2]}}, {"TA", {all[2]}}, {"TA", {all[0]}}, {"TA", {}}, {"TB", {all[1]}},
    };
    for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n")})
        for (QString unit : {generated, shared}) {
            unit.replace(QStringLiteral("\r\n"), lineBreak);
            for (const Case& c : cases) {
                const QString name = QString::fromLatin1(c.name);
                SCOPED_TRACE((name + u' ' + c.kept.join(u' ')).toStdString());
                TTemplates templates(Unit(QStringLiteral("type\r\n") + PersistentClass(name, c.kept)));
                ExpectDeletionsWriteSteps(unit, RealizedClass(templates, c.name));
            }
        }
}

// More deletions than a change mostly makes, held one by one where those before them leave them,
// and deletions side by side, written as each would be on its own, in either line break.
TEST(PermaCodeModifierClassesTest, ManyDeletedAttributesWithinAChangeWriteTheTextOfEachDeletion)
{
    // Every other one deleted: the lines of one stand apart from those of the next.
    QStringList all;
    QStringList odd;
    for (int i = 0; i < 24; ++i) {
        all << QStringLiteral("Item%1: %2;").arg(i, 2, 10, QChar(u'0')).arg(i % 4 < 2 ? "Integer" : "String(8)");
        if (i % 2 == 1)
            odd << all.back();
    }
    QString generated = Unit(QStringLiteral("uses\r\n  Classes;\r\n"));
    {
        TTemplates templates(Unit(QStringLiteral("type\r\n") + PersistentClass(QStringLiteral("TA"), all)));
        TPermaCodeModifier maker(generated);
        maker.AddClass(RealizedClass(templates, "TA"));
    }
    for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n")})
        for (const QStringList& kept : {odd, QStringList{all[5]}}) {
            SCOPED_TRACE(std::to_string(kept.size()) + (lineBreak.size() == 1 ? " LF" : " CR LF"));
            QString unit = generated;
            unit.replace(QStringLiteral("\r\n"), lineBreak);
            TTemplates templates(Unit(QStringLiteral("type\r\n") + PersistentClass(QStringLiteral("TA"), kept)));
            ExpectDeletionsWriteSteps(unit, RealizedClass(templates, "TA"));
        }
}

// A change that renames the class and adds and deletes attributes writes and logs what the rename
// followed by each deletion, each addition, the metadata comment and the registration write: the
// names in the headings, the comment and the routines go into the text with the members' edits,
// which stand between and beside them, whether the name grows, keeps its length or shrinks.
TEST(PermaCodeModifierClassesTest, RenameWithinAChangeWritesWhatRenamingFirstWrites)
{
    const QStringList all{QStringLiteral("Amount: Integer;"), QStringLiteral("Code: String(20);"),
                          QStringLiteral("Lines: Parts(TLine);")};
    QString generated = Unit(QStringLiteral("uses\r\n  Classes;\r\n"));
    {
        TTemplates templates(Unit(QStringLiteral("type\r\n") + PersistentClass(QStringLiteral("TA"), all.mid(0, 2)) +
                                  PersistentClass(QStringLiteral("TB"), all.mid(1))));
        TPermaCodeModifier maker(generated);
        for (const char* name : {"TA", "TB"})
            maker.AddClass(RealizedClass(templates, name));
    }
    // Without the forwards, which a rename on its own updates before its names.
    const QString forwards = QStringLiteral("  TA = class;\r\n  TB = class;\r\n\r\n");
    ASSERT_TRUE(generated.contains(forwards));
    generated.remove(forwards);
    struct Case {
        const char* from;
        const char* to;
        QStringList after;
    };
    const Case cases[] = {
        {"TA", "TAlpha", {all[1], all[2]}}, {"TA", "TQ", {all[2], all[0]}}, {"TA", "T", {all[0]}},
        {"TB", "TBeta", {all[0], all[2]}},  {"TB", "TZ", {all[2]}},         {"TB", "Q", {all[1], all[0]}},
    };
    for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n")})
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 -> %2 %3 %4")
                             .arg(QString::fromLatin1(c.from), QString::fromLatin1(c.to), c.after.join(u' '))
                             .arg(lineBreak.size())
                             .toStdString());
            QString unit = generated;
            unit.replace(QStringLiteral("\r\n"), lineBreak);
            TTemplates templates(
                Unit(QStringLiteral("type\r\n") + PersistentClass(QString::fromLatin1(c.to), c.after)));
            TPermaCodeClass* to = RealizedClass(templates, c.to);
            TPermaCodeClassChangeInfo info;
            info.OldName = QString::fromLatin1(c.from);
            const QStringList before = info.OldName == u"TA" ? all.mid(0, 2) : all.mid(1);
            for (int i = 0; i < to->AttributeCount(); ++i)
                if (!before.contains(c.after[i]))
                    info.NewAttributes.append(to->Attributes(i));
            ExpectChangeWritesSteps(
                unit, info, to,
                [&](TPermaCodeModifier& steps, TPermaCodeClass* cls) {
                    steps.ChangeClassName(cls, to->Name());
                    DeleteAttributesNotIn(steps, cls, to);
                    for (TPermaCodeAttribute* attribute : info.NewAttributes)
                        steps.AddAttribute(cls, attribute);
                    steps.ChangeClassMetadata(cls, to);
                    steps.UpdateClassRegistration(cls, to);
                    steps.UpdateClassForward(cls, to);
                },
                true);
        }
}

// A member's neighbours in a class, by kind and then name among those of its visibility, are
// those the generic nearest search gives over the members of its kind (all members when the class
// has none of it): ties of any case keep the class's order, after them an instance not in the
// class and before them one that is.
TEST(PermaCodeModifierClassesTest, MemberNeighboursAreTheNearestByKindAndName)
{
    TTemplates classes(Unit(QStringLiteral(
        "type\r\n  TA = class\r\n    b: Integer;\r\n    D: Integer;\r\n    d: string;\r\n    procedure M1;\r\n"
        "  private\r\n    F: Integer;\r\n    function GetX: Integer;\r\n    procedure SetX(Value: Integer);\r\n"
        "  public\r\n    procedure m1;\r\n    property X: Integer read GetX write SetX;\r\n"
        "    property x: Integer read GetX;\r\n  published\r\n    property Z: Integer read GetX;\r\n  end;\r\n"
        "  TFew = class\r\n    A: Integer;\r\n  public\r\n    property P: Integer read A;\r\n  end;\r\n")));
    TTemplates templates(Unit(QStringLiteral(
        "type\r\n  TT = class\r\n    a: Integer;\r\n    C: Integer;\r\n    d: Integer;\r\n    Z: Integer;\r\n"
        "    procedure A0;\r\n    procedure m1;\r\n    procedure N;\r\n  private\r\n    G: Integer;\r\n"
        "    function GetX: Integer;\r\n  public\r\n    procedure M1;\r\n    property X: Integer read GetX;\r\n"
        "    property Q: Integer read GetX;\r\n  published\r\n    property A: Integer read GetX;\r\n  end;\r\n")));
    const auto kindOf = [](const TPermaCodeObject* member) {
        return dynamic_cast<const TPermaCodeMethod*>(member)     ? 1
               : dynamic_cast<const TPermaCodeProperty*>(member) ? 2
                                                                 : 0;
    };
    const auto byKindAndName = [&](TPermaCodeObject* a, TPermaCodeObject* b) {
        return kindOf(a) != kindOf(b) ? kindOf(a) - kindOf(b) : CompareTextAscii(a->Name(), b->Name());
    };
    QList<TPermaCodeMember*> instances = templates.Class("TT")->Members();
    for (const char* cls : {"TA", "TFew"})
        instances += classes.Class(cls)->Members();
    for (const char* name : {"TA", "TFew"}) {
        TPermaCodeClass* cls = classes.Class(name);
        for (TPermaCodeMember* instance : instances) {
            const int kind = kindOf(instance);
            QList<TPermaCodeMember*> ofKind = kind == 0   ? cls->Fields()
                                              : kind == 1 ? cls->Methods()
                                                          : cls->Properties();
            const QList<TPermaCodeMember*> all = cls->Members();
            const auto visible = [&](TPermaCodeObject* member) {
                return static_cast<TPermaCodeMember*>(member)->Visibility() == instance->Visibility();
            };
            for (const bool allKinds : {false, true}) {
                const QList<TPermaCodeMember*>& among = allKinds || ofKind.isEmpty() ? all : ofKind;
                TPermaCodeObject* priorFound = nullptr;
                TPermaCodeObject* nextFound = nullptr;
                const bool found =
                    TPermaCodeObject::FindNearest(QList<TPermaCodeObject*>(among.begin(), among.end()), instance,
                                                  byKindAndName, visible, priorFound, nextFound);
                TPermaCodeMember* prior = nullptr;
                TPermaCodeMember* next = nullptr;
                const bool result = allKinds
                                        ? cls->FindNearestMembers({}, instance, next, prior, {instance->Visibility()})
                                    : kind == 0 ? cls->FindNearestFields(instance, prior, next)
                                    : kind == 1 ? cls->FindNearestMethods(instance, prior, next)
                                                : cls->FindNearestProperties(instance, prior, next);
                SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                                 .arg(QString::fromLatin1(name), instance->Name())
                                 .arg(allKinds)
                                 .toStdString());
                EXPECT_EQ(result, found);
                EXPECT_EQ(prior, priorFound);
                EXPECT_EQ(next, nextFound);
            }
        }
    }
    // A field between two: after "b" and before the first of "D" and "d".
    TPermaCodeClass* cls = classes.Class("TA");
    TPermaCodeMember* prior = nullptr;
    TPermaCodeMember* next = nullptr;
    EXPECT_TRUE(cls->FindNearestFields(templates.Class("TT")->FindField(QStringLiteral("C")), prior, next));
    EXPECT_EQ(prior, cls->FindField(QStringLiteral("b")));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Name(), QStringLiteral("D"));
}

// A change that adds attributes to a registered class writes, logs and spans what adding each of
// them on its own and then writing the metadata comment gives: members put next to members just put in, into a
// division just made, before and after the user's, and a comment taken out and written anew.
TEST(PermaCodeModifierClassesTest, AddedAttributesWithinAChangeWriteWhatAddingEachWrites)
{
    const QString plain = QStringLiteral("Amount: Integer;");
    const QString container = QStringLiteral("Lines: Parts(TLine);");
    const QString code = QStringLiteral("Code: String(20);");
    struct Case {
        const char* name;
        QStringList before;
        QString body;
        QStringList after;
    };
    const Case cases[] = {
        // No members: the divisions and the routines are all new.
        {"TA", {}, {}, {plain, container, code}},
        // The user's members on both sides of the added ones.
        {"TB",
         {plain},
         QStringLiteral("    FUser: Integer;\r\n  private\r\n    procedure Zed;\r\n  published\r\n"
                        "    property Zz: Integer read FUser;\r\n"),
         {plain, QStringLiteral("Aa: String(5);"), container}},
        // Only a metadata comment written anew.
        {"TC", {plain}, {}, {plain}},
    };
    for (const QString& lineBreak : {QStringLiteral("\r\n"), QStringLiteral("\n")})
        for (const Case& c : cases) {
            const QString name = QString::fromLatin1(c.name);
            SCOPED_TRACE((name + u' ' + c.after.join(u' ') + u' ' + QString::number(lineBreak.size())).toStdString());
            QString unit =
                Unit(QStringLiteral("uses\r\n  Classes;\r\n\r\ntype\r\n") + PersistentClass(name, c.before, c.body),
                     c.body.contains(QStringLiteral("Zed"))
                         ? QStringLiteral("procedure %1.Zed;\r\nbegin\r\nend;\r\n\r\n").arg(name)
                         : QString(),
                     QStringLiteral("  PermaRegisterClasses([\r\n    %1\r\n  ]);\r\n").arg(name));
            unit.replace(QStringLiteral("\r\n"), lineBreak);
            TTemplates templates(Unit(QStringLiteral("type\r\n") + PersistentClass(name, c.after)));
            TPermaCodeClass* to = RealizedClass(templates, c.name);
            TPermaCodeClassChangeInfo info;
            info.OldName = name;
            for (int i = 0; i < to->AttributeCount(); ++i)
                if (std::none_of(c.before.begin(), c.before.end(), [&](const QString& line) {
                        return line.startsWith(to->Attributes(i)->Name() + u':');
                    }))
                    info.NewAttributes.append(to->Attributes(i));
            // The change's log goes on with the registration's upkeep.
            ExpectChangeWritesSteps(
                unit, info, to,
                [&](TPermaCodeModifier& steps, TPermaCodeClass* cls) {
                    for (TPermaCodeAttribute* attribute : info.NewAttributes)
                        steps.AddAttribute(cls, attribute);
                    steps.ChangeClassMetadata(cls, to);
                },
                true);
        }
}

// An added member is indented as the member next to it in the text, whether it goes before that
// one or after it, whether that one's line follows deleted lines, and whether the edits are held
// or made one by one.
TEST(PermaCodeModifierClassesTest, AddedMembersTakeTheirNeighboursIndentation)
{
    const QString indent = QStringLiteral("\t   ");
    const QString body = QStringLiteral(
                             "%1_A: Integer;\r\n%1_M: Integer;\r\n  private\r\n%1procedure M;\r\n"
                             "  published\r\n%1property M: Integer read _M;\r\n")
                             .arg(indent);
    QString unit = Unit(QStringLiteral("uses\r\n  Classes;\r\n\r\ntype\r\n") +
                            PersistentClass(QStringLiteral("TB"), {QStringLiteral("Lz: String(5);")}, body),
                        QStringLiteral("procedure TB.M;\r\nbegin\r\nend;\r\n\r\n"),
                        QStringLiteral("  PermaRegisterClasses([\r\n    TB\r\n  ]);\r\n"));
    // The members of Lz go among the user's, those of Aa before them and those of Zz after them.
    TTemplates before(
        Unit(QStringLiteral("type\r\n") + PersistentClass(QStringLiteral("TB"), {QStringLiteral("Lz: String(5);")})));
    {
        TPermaCodeModifier maker(unit);
        maker.AddAttribute(maker.FindClass(QStringLiteral("TB")), RealizedClass(before, "TB")->Attributes(0));
    }
    TTemplates templates(Unit(
        QStringLiteral("type\r\n") +
        PersistentClass(QStringLiteral("TB"), {QStringLiteral("Aa: String(5);"), QStringLiteral("Zz: String(5);")})));
    TPermaCodeClass* to = RealizedClass(templates, "TB");
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held);
        QString text = unit;
        TPermaCodeModifier modifier(text);
        TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TB"));
        if (held) {
            TPermaCodeClassChangeInfo info;
            info.OldName = QStringLiteral("TB");
            info.NewAttributes = {to->Attributes(0), to->Attributes(1)};
            modifier.ChangeClass(info, to);
        } else {
            modifier.DeleteAttribute(cls->FindAttribute(QStringLiteral("Lz")));
            for (int i = 0; i < to->AttributeCount(); ++i)
                modifier.AddAttribute(cls, to->Attributes(i));
        }
        const qsizetype start = text.indexOf(QStringLiteral("{POMETADATA"));
        const qsizetype end = text.indexOf(QStringLiteral("\r\n  end;"), start);
        const QStringList lines = text.mid(start, end - start).split(QStringLiteral("\r\n")).mid(1);
        QStringList members;
        for (const QString& line : lines)
            if (!line.startsWith(QStringLiteral("    ")) && !line.startsWith(QStringLiteral("  p")))
                members.append(line);
        EXPECT_EQ(members.size(), 12) << text.toStdString();
        for (const QString& line : members)
            EXPECT_TRUE(line.startsWith(indent) && !line.at(indent.size()).isSpace()) << line.toStdString();
    }
}

TEST(PermaCodeModifierClassesTest, AddedRoutineGoesBetweenItsNeighboursInTheText)
{
    // Routines in the text, routines of the section not in it, the added one and the routines'
    // order in the text afterwards.
    struct Case {
        const char* filed;
        const char* unfiled;
        const char* added;
        const char* order;
    };
    const Case cases[] = {
        {"A D", "B", "C", "A C D"},    // the one before by name is not in the text
        {"A D", "C", "B", "A B D"},    // nor the one after
        {"A", "C", "D", "A D"},        // nothing after it, the one before not in the text
        {"B", "A C", "AB", "AB B"},    // neither neighbour in the text
        {"A B", "C D", "E", "A B E"},  // nothing after, none in the text before the last filed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        QString routines;
        for (const QString& name : QString::fromLatin1(c.filed).split(u' '))
            routines += QStringLiteral("procedure %1;\r\nbegin\r\nend;\r\n\r\n").arg(name);
        QString text = Unit({}, routines);
        TPermaCodeModifier modifier(text);
        TPermaCodeSection* section = modifier.Module()->ImplementationSection();
        for (const QString& name : QString::fromLatin1(c.unfiled).split(u' '))
            section->AddProc()->SetName(name);
        TPermaCodeImplementationSection templates;
        TPermaCodeProc* tmpl = templates.AddProc();
        tmpl->SetName(QString::fromLatin1(c.added));
        TPermaCodeProc* added = modifier.AddProc(tmpl);
        QStringList order;
        static const QRegularExpression heading(QStringLiteral("procedure (\\w+);"));
        for (auto it = heading.globalMatch(text); it.hasNext();)
            order.append(it.next().captured(1));
        EXPECT_EQ(order.join(u' ').toStdString(), c.order) << text.toStdString();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(text.mid(added->StartPos().Offset, added->EndPos().Offset - added->StartPos().Offset),
                  QStringLiteral("procedure %1;\r\nbegin\r\nend;").arg(QString::fromLatin1(c.added)));
    }
}

TEST(PermaCodeModifierClassesTest, AddedFieldsLeaveTheDivisionsSpansAsAFreshRead)
{
    TTemplates templates(
        Unit(QStringLiteral("type\r\n  TT = class\r\n    A: Integer;\r\n    Z: Integer;\r\n"
                            "  private\r\n    C: Integer;\r\n    E: Integer;\r\n"
                            "    G: Integer;\r\n  end;\r\n")));
    TPermaCodeClass* tt = templates.Class("TT");
    const QString unit =
        Unit(QStringLiteral("type\r\n  TA = class\r\n    B: Integer;\r\n  private\r\n"
                            "    D: Integer;\r\n    F: Integer;\r\n  end;\r\n"));
    // Before the first member of the division without a word, which starts there, and after its
    // last; before the first, a middle and after the last member of a division with a word.
    for (const char* name : {"A", "Z", "C", "E", "G"}) {
        SCOPED_TRACE(name);
        QString text = unit;
        TPermaCodeModifier modifier(text);
        TPermaCodeClass* cls = modifier.FindClass(QStringLiteral("TA"));
        modifier.AddField(cls, static_cast<TPermaCodeField*>(tt->FindField(QString::fromLatin1(name))));
        ExpectFreshSpans(modifier);
        TPermaCodeProject project;
        TPermaCodeClass* fresh = project.LoadModule(text, QString(), scImplementation)->FindClass(QStringLiteral("TA"));
        ASSERT_NE(fresh, nullptr);
        for (const TPermaCodeVisibility visibility : {viDefault, viPrivate}) {
            const TPermaCodeDivision* mine = cls->FindDivision(visibility);
            const TPermaCodeDivision* theirs = fresh->FindDivision(visibility);
            ASSERT_TRUE(mine && theirs) << text.toStdString();
            EXPECT_EQ(mine->StartPos().Offset, theirs->StartPos().Offset) << text.toStdString();
            EXPECT_EQ(mine->EndPos().Offset, theirs->EndPos().Offset) << text.toStdString();
        }
    }
}
