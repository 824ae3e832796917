/*
 * Checks the OQL parser, writer and translator. SetText reads a text into a tree of nodes and
 * GetText writes it back. Bad texts must raise the expected parse errors, and a failed read leaves
 * the earlier tree in place. A test translator overrides the keyword, object and USING-join hooks
 * and logs the translation hooks. This shows the order starting, reset, translate and finished,
 * and shows that a failed parse or translation keeps the previous command text, statement and load
 * mode. A fixture builds a small class model in SetUp and removes it in TearDown, so path
 * resolution and result classes can be checked across parts, references and inheritance.
 */
#include "PermaOQL.h"
#include "PermaRegistry.h"
#include "PermaStringStream.h"

#include "AttributeStandIns.h"
#include "PermaRelationalTestBroker.h"
#include "TestUtils.h"

#include <QScopeGuard>

#include <memory>

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::ErrorOf;
using corvix::test::TextOrError;
using permatest::AddSqlAttribute;
using permatest::AddSqlClass;

namespace {

// Reads the text into a fresh command and writes it back, so each case shows the normalised form:
// keywords upper-cased, operators spaced, and blank input written as an empty text.
QString Rewritten(const QString& text)
{
    TPermaOQLCommand command;
    command.SetText(text);
    return command.GetText();
}

}  // namespace

TEST(PermaOQLTest, CommandsReadAndWrittenBack)
{
    // Each pair is an input and the text written after reading it. A trailing WHERE with no clause
    // is dropped and NOT_IN is written as NOT IN. List brackets and commas get spaces around them,
    // while function arguments only get a space after each comma. ASC is left out, and a spaced
    // path such as Owner . Name is joined as Owner.Name.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"select * from TDictTable order by Id_Help desc", "SELECT * FROM TDictTable ORDER BY Id_Help DESC"},
        {"", ""},
        {" \r\n\t ", ""},
        {"SELECT * FROM TDictTable WHERE", "SELECT * FROM TDictTable"},
        {"select distinct Name from any TPerson", "SELECT DISTINCT Name FROM ANY TPerson"},
        {"SELECT SELF FROM T WHERE Flag = TRUE", "SELECT SELF FROM T WHERE Flag = TRUE"},
        {"SELECT * FROM T WHERE Age>=18", "SELECT * FROM T WHERE Age >= 18"},
        {"SELECT * FROM T WHERE Age < > 18", "SELECT * FROM T WHERE Age <> 18"},
        {"SELECT * FROM T WHERE Age =< 1.5", "SELECT * FROM T WHERE Age =< 1.5"},
        {"SELECT * FROM T WHERE Age = -5", "SELECT * FROM T WHERE Age = -5"},
        {"SELECT * FROM T WHERE (A = 1) and (B <> 'x')", "SELECT * FROM T WHERE (A = 1) AND (B <> 'x')"},
        {"SELECT * FROM T WHERE Name LIKE 'O''Brien%'", "SELECT * FROM T WHERE Name LIKE 'O''Brien%'"},
        {"SELECT * FROM T WHERE Name = \"say \"\"hi\"\"\"", "SELECT * FROM T WHERE Name = \"say \"\"hi\"\"\""},
        {"SELECT * FROM T WHERE Code NOT_IN [1,2]", "SELECT * FROM T WHERE Code NOT IN [ 1 , 2 ]"},
        {"SELECT * FROM T WHERE Code not in [ 1 , 2 ]", "SELECT * FROM T WHERE Code NOT IN [ 1 , 2 ]"},
        {"SELECT * FROM T WHERE X IN [a>=b, c<>d,e!=f]", "SELECT * FROM T WHERE X IN [ a >= b , c <> d , e != f ]"},
        {"SELECT * FROM T WHERE NOT Active", "SELECT * FROM T WHERE NOT Active"},
        {"SELECT * FROM T WHERE not not (A = 1)", "SELECT * FROM T WHERE NOT NOT (A = 1)"},
        {"SELECT * FROM T WHERE UPPER(Name) = :name", "SELECT * FROM T WHERE UPPER(Name) = :name"},
        {"SELECT * FROM T WHERE F(a,b+1,G())", "SELECT * FROM T WHERE F(a, b + 1, G())"},
        // What a name is depends on the token after it.
        {"SELECT * FROM T WHERE F (a) = Exists", "SELECT * FROM T WHERE F(a) = Exists"},
        {"SELECT * FROM T WHERE A not in Exists", "SELECT * FROM T WHERE A NOT IN Exists"},
        {"SELECT * FROM T WHERE A*2+B div 3 mod 4-C/D", "SELECT * FROM T WHERE A * 2 + B DIV 3 MOD 4 - C / D"},
        {"SELECT * FROM T WHERE A = NIL or B is NULL", "SELECT * FROM T WHERE A = NIL OR B IS NULL"},
        {"SELECT * FROM T WHERE A xor B", "SELECT * FROM T WHERE A XOR B"},
        {"SELECT Owner.Address FROM T WHERE Owner . Name = 'x' ORDER BY Owner.Name, Id asc, Code "
         "DESC",
         "SELECT Owner.Address FROM T WHERE Owner.Name = 'x' ORDER BY Owner.Name, Id, Code DESC"},
    };
    // The second check makes writing a fixed point: the written form, read again, must give
    // itself, so every written text stays inside what the reader accepts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Rewritten(QString::fromUtf8(c.text)), QString::fromUtf8(c.written));
        // What is written reads back to the same text.
        EXPECT_EQ(Rewritten(QString::fromUtf8(c.written)), QString::fromUtf8(c.written));
    }
}

TEST(PermaOQLTest, BadCommandsRaiseTheParseErrors)
{
    // Each pair is a malformed text and the exception class and message SetText must raise.
    // EPermaError comes from token checks. EPermaOQLError comes from a missing specifier, class
    // reference, subquery, USING attribute or operand. Two operators in a row are reported as one
    // merged token, such as '+-' or '=='. A parameter name must be an identifier, and an unclosed
    // quoted string fails at the end of the text.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"SELEC * FROM T", "EPermaError: Token 'SELEC' inatteso. Previsto token 'SELECT'"},
        {"SELECT", "EPermaOQLError: Specifica non definita"},
        {"SELECT (A) FROM T", "EPermaOQLError: Specifica non definita"},
        {"SELECT * T", "EPermaError: Token 'T' inatteso. Previsto token 'FROM'"},
        {"SELECT * FROM", "EPermaOQLError: Riferimento alla classe mancante"},
        {"SELECT * FROM 12", "EPermaOQLError: Riferimento alla classe mancante"},
        {"SELECT * FROM T ORDER Name", "EPermaError: Token non valido 'Name'"},
        {"SELECT * FROM T ORDER BY Name)", "EPermaError: Token non valido ')'"},
        {"SELECT * FROM T ORDER BY Name UP", "EPermaError: Token non valido 'UP'"},
        {"SELECT * FROM T WHERE A = 1 B", "EPermaError: Token non valido 'B'"},
        {"SELECT * FROM T WHERE A NOT B", "EPermaError: Token non valido 'NOT'"},
        {"SELECT * FROM T WHERE A + - 1", "EPermaError: Token non valido '+-'"},
        {"SELECT * FROM T WHERE A = = 1", "EPermaError: Token non valido '=='"},
        {"SELECT * FROM T WHERE (A = 1", "EPermaError: Token '' inatteso. Previsto token ')'"},
        {"SELECT * FROM T WHERE F(a", "EPermaError: Token '' inatteso. Previsto token ')'"},
        {"SELECT * FROM T WHERE A IN [1, 2", "EPermaError: Token '' inatteso. Previsto token ']'"},
        {"SELECT * FROM T WHERE A.", "EPermaError: Token non valido ''"},
        {"SELECT * FROM T WHERE EXISTS()", "EPermaOQLError: Subquery mancante"},
        {"SELECT * FROM T WHERE EXISTS(SELECT * FROM U)", "EPermaError: Token ')' inatteso. Previsto token 'USING'"},
        {"SELECT * FROM T WHERE EXISTS(SELECT * FROM U USING)", "EPermaOQLError: Attributo USING mancante"},
        {"SELECT * FROM T WHERE EXISTS(SELECT * FROM U USING Owner Name)", "EPermaError: Token non valido 'Name'"},
        {"SELECT * FROM T WHERE EXISTS(SELECT FROM U USING Owner)",
         "EPermaError: Token 'U' inatteso. Previsto token 'FROM'"},
        // An operator, NOT or a parenthesis without its operand.
        {"SELECT * FROM T WHERE Name =", "EPermaOQLError: Espressione mancante prima del token ''"},
        {"SELECT * FROM T WHERE ()", "EPermaOQLError: Espressione mancante prima del token ')'"},
        {"SELECT * FROM T WHERE NOT ()", "EPermaOQLError: Espressione mancante prima del token ')'"},
        {"SELECT * FROM T WHERE NOT", "EPermaOQLError: Espressione mancante prima del token ''"},
        {"SELECT * FROM T WHERE A + ", "EPermaOQLError: Espressione mancante prima del token ''"},
        {"SELECT * FROM T WHERE A * )", "EPermaOQLError: Espressione mancante prima del token ')'"},
        {"SELECT * FROM T WHERE - ", "EPermaOQLError: Espressione mancante prima del token ''"},
        {"SELECT * FROM T WHERE F(a, )", "EPermaOQLError: Espressione mancante prima del token ')'"},
        // Texts that would reach a translation as written.
        {"SELECT * FROM T WHERE Name = :'a) OR (1=1", "EPermaError: Token non valido ''a) OR (1=1'"},
        {"SELECT * FROM T WHERE Name = :12", "EPermaError: Token non valido '12'"},
        {"SELECT * FROM T WHERE Name = :", "EPermaError: Token non valido ''"},
        {"SELECT * FROM T WHERE Name <\"", "EPermaError: Token '' inatteso. Previsto token '\"'"},
        {"SELECT * FROM T WHERE Name < \"abc", "EPermaError: Token '' inatteso. Previsto token '\"'"},
        {"SELECT * FROM T WHERE Name = 'it''", "EPermaError: Token '' inatteso. Previsto token '''"},
        {"SELECT * FROM ANY 'T'", "EPermaError: Token non valido ''T''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TPermaOQLCommand command;
        // A fresh command for each case, so one failed read cannot leave a tree behind for the
        // next.
        EXPECT_EQ(ErrorOf([&] { command.SetText(QString::fromUtf8(c.text)); }), QString::fromUtf8(c.error));
    }
}

TEST(PermaOQLTest, TreeOfAComparisonChain)
{
    // Comparisons joined by AND without parentheses: AND binds its two inner operands.
    TPermaOQLCommand command;
    // Without parentheses this chain is not grouped as two comparisons. The first clause holds A,
    // the middle clause holds the term 1 AND B, and the last holds -2, kept as a sign operator and
    // the constant 2.
    command.SetText("SELECT * FROM ANY TPerson WHERE A = 1 AND B = -2 ORDER BY A DESC");
    EXPECT_TRUE(command.Any());
    EXPECT_EQ(command.ObjectClassName(), "TPerson");
    EXPECT_FALSE(command.Distinct());
    EXPECT_FALSE(command.Specifier()->IsPath());
    // With * as specifier the operand is a constant that reports IsSelf, not a path.
    EXPECT_TRUE(dynamic_cast<TPermaOQLConstant*>(command.Specifier()->Operand())->IsSelf());

    TPermaOQLClause* clause = command.Clause();
    EXPECT_EQ(clause->Expression()->GetText(), "A");
    EXPECT_EQ(clause->RelOp()->OperatorType(), otEQ);
    TPermaOQLClause* middle = clause->NextClause();
    TPermaOQLTerm* term = middle->Expression()->Term();
    EXPECT_EQ(term->Factor()->GetText(), "1");
    EXPECT_EQ(term->MulOp()->OperatorType(), otAnd);
    EXPECT_EQ(term->NextTerm()->GetText(), "B");
    EXPECT_EQ(middle->RelOp()->OperatorType(), otEQ);
    TPermaOQLExpression* last = middle->NextClause()->Expression();
    EXPECT_EQ(last->SignOp()->OperatorType(), otSub);
    EXPECT_EQ(dynamic_cast<TPermaOQLConstant*>(last->Term()->Factor())->Value(), "2");
    EXPECT_EQ(middle->NextClause()->NextClause(), nullptr);
    EXPECT_EQ(command.Order()->OrderSpec()->OrderDirection(), odDesc);
    EXPECT_EQ(command.Order()->NextOrder(), nullptr);

    // Owners, children and the root.
    EXPECT_EQ(clause->Owner(), &command);
    EXPECT_EQ(last->Root(), &command);
    EXPECT_EQ(command.Root(), &command);
    const int children = command.ObjectCount();
    // The children are counted in their order of reading, so index 3 below is the order node.
    EXPECT_EQ(children, 4);  // specifier, class reference, clause, order
    // Deleting a child directly also takes it out of its owner's list, so the count drops from 4
    // to 3.
    delete command.Objects(3);
    EXPECT_EQ(command.ObjectCount(), 3);
    // Clear frees every remaining child and resets flags such as Any, so the text written
    // afterwards is empty.
    command.Clear();
    EXPECT_EQ(command.ObjectCount(), 0);
    EXPECT_EQ(command.Clause(), nullptr);
    EXPECT_FALSE(command.Any());
    EXPECT_EQ(command.GetText(), "");
}

TEST(PermaOQLTest, OperandsAndOperators)
{
    TPermaOQLCommand command;
    // Owner.Address.Town reads as one path of three attributes. SubPath(i) joins attributes 0 to i
    // with dots, so SubPath(1) is Owner.Address.
    command.SetText("SELECT Owner.Address.Town FROM T WHERE Code NOT_IN :codes");
    auto* path = dynamic_cast<TPermaOQLPath*>(command.Specifier()->Operand());
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(command.Specifier()->IsPath());
    EXPECT_EQ(path->AttributeCount(), 3);
    EXPECT_EQ(path->Attributes(1), "Address");
    EXPECT_EQ(path->SubPath(0), "Owner");
    EXPECT_EQ(path->SubPath(1), "Owner.Address");
    EXPECT_EQ(command.Clause()->RelOp()->OperatorType(), otNotIn);
    // The operand after NOT_IN is a parameter node whose name is stored without the colon.
    auto* param = dynamic_cast<TPermaOQLParam*>(command.Clause()->NextClause()->Expression()->Term()->Factor());
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->ParamName(), "codes");

    // OperatorWords and OperatorTexts must agree for every operator type except otNotIn, the one
    // whose read spelling differs from its written one.
    for (int type = 0; type < PermaOQLOperatorTypeCount; ++type)
        EXPECT_EQ(OperatorWords[type] == OperatorTexts[type], type != otNotIn) << type;

    // A registered class gives its own spelling; a quoted constant keeps its quotes.
    command.SetText("select 'it''s' from ttestreference");
    // An unregistered class name is kept exactly as typed, here in lower case.
    EXPECT_EQ(command.ObjectClassName(), "ttestreference");
    RegisterClass(&standins::TTestReference::staticMetaObject);
    // The guard unregisters the class on any exit from the test, so later tests see the registry
    // as before.
    const auto unregister = qScopeGuard([] { UnRegisterClass(&standins::TTestReference::staticMetaObject); });
    command.SetText("select 'it''s' from ttestreference");
    EXPECT_EQ(command.ObjectClassName(), "TTestReference");
    // A constant keeps its surrounding quotes and its doubled inner quote.
    EXPECT_EQ(dynamic_cast<TPermaOQLConstant*>(command.Specifier()->Operand())->Value(), "'it''s'");
}

TEST(PermaOQLTest, SubqueryIsReadButNeedsATranslationToBeWritten)
{
    TPermaOQLCommand command;
    command.SetText(
        "SELECT * FROM TPerson WHERE EXISTS(SELECT DISTINCT * FROM ANY TCar WHERE Wheels = 4 USING "
        "Owner)");
    // EXISTS with a subquery is read as a subquery function factor inside the first clause's
    // expression.
    auto* function = dynamic_cast<TPermaOQLSubqueryFunction*>(command.Clause()->Expression()->Term()->Factor());
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->FunctionName(), "EXISTS");
    TPermaOQLSubquery* subquery = function->Subquery();
    EXPECT_TRUE(subquery->Distinct());
    EXPECT_TRUE(subquery->Any());
    EXPECT_EQ(subquery->ClassRef()->ObjectClassName(), "TCar");
    EXPECT_EQ(subquery->Clause()->GetText(), "Wheels = 4");
    EXPECT_EQ(subquery->UsingAttribute()->GetText(), "Owner");
    // Reading the subquery worked above, but writing it with a plain command fails on looking up
    // the USING attribute's metadata.
    EXPECT_EQ(ErrorOf([&] { command.GetText(); }),
              "EPermaOQLError: Impossibile ottenere i metadati per l'attributo USING ('Owner')");
}

// Translators

namespace {

// Writes keywords in lower case, paths in brackets and the USING join as a marker, and logs
// its hooks.
class TTestTranslator : public TPermaOQLTranslator {
public:
    // Each overridden hook appends one entry, so tests can check which steps ran and in what
    // order.
    QStringList log;
    // The first path segment that makes TranslateObject throw, used to make a translation fail
    // partway through.
    QString failOn;

    bool TranslateKeyword(const QString& keyword, TPermaOQLWriter* writer) override
    {
        // Returning false leaves ORDER BY to the default writing, which is why it stays upper case
        // in the statement.
        if (keyword == "ORDER BY")
            return false;
        // The trailing space is needed because the keyword replaces the default writing, including
        // its spacing.
        writer->WriteString(keyword.toLower() + ' ');
        return true;
    }
    bool TranslateObject(TPermaOQLObject* object, TPermaOQLWriter* writer) override
    {
        // Only paths are handled here; any other node returns false and is written the default
        // way.
        auto* path = dynamic_cast<TPermaOQLPath*>(object);
        if (!path)
            return false;
        if (path->SubPath(0) == failOn)
            throw EPermaError("cannot translate " + failOn);
        writer->WriteChar('[');
        // WriteNode writes the path in its default form between the brackets, so Name becomes
        // [Name].
        WriteNode(path, writer);
        writer->WriteChar(']');
        return true;
    }
    bool TranslateUsingJoin(TPermaOQLSubquery* subquery, TPermaOQLWriter* writer) override
    {
        // Writes a marker with the USING attribute in place of a real join, so tests can see where
        // and after which keyword the join lands.
        writer->WriteString("<join " + subquery->UsingAttribute()->GetText() + ">");
        return true;
    }

protected:
    void TranslationStarting() override { log << "starting " + Command()->ObjectClassName(); }
    void ResetTranslation() override
    {
        log << "reset";
        // An ANY command forces lmKeysFirst; otherwise the requested mode is kept as is, as
        // checked below for lmFullBurst and lmPartialBurst.
        SetActualLoadMode(Command()->Any() ? lmKeysFirst : RequestedLoadMode());
    }
    void TranslateCommand() override
    {
        log << "translate";
        // Calling the base still writes the whole command, with the overridden keyword, object and
        // join hooks taking part.
        TPermaOQLTranslator::TranslateCommand();
    }
    void TranslationFinished() override { log << "finished"; }
};

}  // namespace

TEST(PermaOQLTest, TranslatorWritesThroughItsHooks)
{
    TTestTranslator translator;
    // Command() raises an error outside a translation, both before and after SetCommandText, so
    // the parsed command can only be reached from inside the hooks.
    EXPECT_EQ(ErrorOf([&] { translator.Command(); }), "EPermaError: Comando dell'oggetto non assegnato");
    translator.SetRequestedLoadMode(lmFullBurst);
    translator.SetCommandText("select * from TPerson where Name = 'x' order by Name");
    EXPECT_EQ(translator.log, QStringList({"starting TPerson", "reset", "translate", "finished"}));
    // Keywords come from TranslateKeyword in lower case with a trailing space, and paths are
    // bracketed. ORDER BY falls back to the default upper case, and the constant and class name
    // are unchanged.
    EXPECT_EQ(translator.StatementText(), "select * from TPerson where [Name] = 'x' ORDER BY [Name]");
    EXPECT_EQ(translator.ActualLoadMode(), lmFullBurst);
    EXPECT_EQ(translator.CommandText(), "select * from TPerson where Name = 'x' order by Name");
    EXPECT_EQ(ErrorOf([&] { translator.Command(); }), "EPermaError: Comando dell'oggetto non assegnato");

    // The same text again translates nothing.
    translator.log.clear();
    // Setting the same text again skips both parse and translation, so no hook writes to the log.
    translator.SetCommandText("select * from TPerson where Name = 'x' order by Name");
    EXPECT_TRUE(translator.log.isEmpty());

    // The subquery's join keyword: AND after a clause or a class criterion, WHERE otherwise.
    const struct {
        const char* subquery;
        const char* written;
    } subqueries[] = {
        {"SELECT * FROM TCar WHERE Wheels = 4 USING Owner", "select * from TCar where ([Wheels] = 4) and <join Owner>"},
        {"SELECT * FROM TCar USING Owner", "select * from TCar and <join Owner>"},
        {"SELECT * FROM ANY TCar USING Owner", "select * from any TCar where <join Owner>"},
    };
    for (const auto& c : subqueries) {
        SCOPED_TRACE(c.subquery);
        // Each subquery is put inside EXISTS in an outer command, so only the text in the
        // parentheses changes between cases.
        translator.SetCommandText(QStringLiteral("SELECT * FROM TPerson WHERE EXISTS(%1)").arg(c.subquery));
        EXPECT_EQ(translator.StatementText(), QStringLiteral("select * from TPerson where EXISTS(%1)").arg(c.written));
    }

    // The plain translator writes OQL.
    TPermaOQLTranslator plain;
    plain.SetCommandText("select * from T where A=1");
    EXPECT_EQ(plain.StatementText(), "SELECT * FROM T WHERE A = 1");
    // The plain translator reports an empty result class name.
    EXPECT_EQ(plain.ResultClassName(), "");
    TPermaStringStream stream;
    // A statement writer needs a translator; a null one throws as soon as it is constructed.
    EXPECT_EQ(ErrorOf([&] { TPermaOQLStatementWriter(nullptr, &stream, false); }),
              "EPermaOQLError: Traduttore non assegnato");
}

TEST(PermaOQLTest, FailedParseKeepsTheCommandAsItWas)
{
    TPermaOQLCommand command;
    command.SetText("SELECT * FROM TA WHERE Age > 1 ORDER BY Name");
    // The second text fails only at its end, after much of it was already read, yet none of it may
    // replace the first tree.
    EXPECT_EQ(ErrorOf([&] { command.SetText("SELECT * FROM TB WHERE (Age > 2"); }),
              "EPermaError: Token '' inatteso. Previsto token ')'");
    // Text, class name, clause and order are all still those of the first read.
    EXPECT_EQ(command.GetText(), "SELECT * FROM TA WHERE Age > 1 ORDER BY Name");
    EXPECT_EQ(command.ObjectClassName(), "TA");
    ASSERT_NE(command.Clause(), nullptr);
    EXPECT_EQ(command.Clause()->GetText(), "Age > 1");
    ASSERT_NE(command.Order(), nullptr);
    // A second failure still keeps the last command that was read.
    EXPECT_NE(ErrorOf([&] { command.SetText("SELECT * FROM TC WHERE ()"); }), "no error");
    EXPECT_EQ(command.ObjectClassName(), "TA");
    // A successful read replaces the whole tree, so the earlier clause is gone.
    command.SetText("SELECT * FROM TD");
    EXPECT_EQ(command.GetText(), "SELECT * FROM TD");
    EXPECT_EQ(command.Clause(), nullptr);
    // A node that never read a text is left empty.
    TPermaOQLCommand empty;
    // A command that never read a text successfully stays empty after a failure, with no class
    // reference.
    EXPECT_NE(ErrorOf([&] { empty.SetText("SELECT * FROM TB WHERE Name ="); }), "no error");
    EXPECT_EQ(empty.GetText(), "");
    EXPECT_EQ(empty.ClassRef(), nullptr);
}

// The nodes of a read live in memory of the node that read them; the address sanitizer run
// reports a node used after that memory was taken back.
TEST(PermaOQLTest, ParsedNodesOutliveTheirTextAndGoWithTheNextRead)
{
    TPermaOQLCommand command;
    {
        // The text is freed before the command is written, so the tree must not keep pointers into
        // the text.
        auto text = std::make_unique<QString>("select Owner.Name from any T where Name like 'A%' and Age >= 18");
        command.SetText(*text);
    }
    EXPECT_EQ(command.GetText(), "SELECT Owner.Name FROM ANY T WHERE Name LIKE 'A%' AND Age >= 18");
    auto* path = dynamic_cast<TPermaOQLPath*>(command.Specifier()->Operand());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->SubPath(1), "Owner.Name");

    // A node made by hand under a parsed one, and a parsed one freed by hand, go their own ways.
    new TPermaOQLPath(command.Clause()->Expression());
    // Index 2 is the clause, since this command has no order node, so two children remain.
    delete command.Objects(2);  // the clause
    EXPECT_EQ(command.ObjectCount(), 2);

    // Reads that outgrow the first block of memory, and shorter ones after them.
    QString conditions = "A0 = 0";
    // 199 extra groups make the clause long enough to need more than the first memory block. The
    // two shorter texts after it then read into memory that was already used.
    for (int i = 1; i < 200; ++i)
        conditions += QString(" AND (A%1 = %1 OR NOT B.C%1)").arg(i);
    // The third text is the long one cut just before its group for A50, so it ends with the group
    // for A49.
    for (const QString& where : {conditions, QString("X = 1"), conditions.left(conditions.indexOf(" AND (A50"))}) {
        command.SetText("SELECT * FROM T WHERE " + where);
        EXPECT_EQ(command.Clause()->GetText(), where);
    }

    // A node read on its own keeps its tree in its own memory, also as a child of another.
    TPermaOQLClause clause;
    // A reader on its own text lets a lone clause, owned by no command, be read directly.
    TPermaOQLReader reader("A = 1 AND B = :b");
    clause.Read(&reader);
    EXPECT_EQ(clause.GetText(), "A = 1 AND B = :b");
    TPermaOQLReader again("(C <> 2)");
    // Reading into the command's existing clause replaces that clause's content, and the command
    // then writes the new content.
    command.Clause()->Read(&again);
    EXPECT_EQ(command.GetText(), "SELECT * FROM T WHERE (C <> 2)");
    command.SetText("SELECT * FROM T");
    EXPECT_EQ(command.GetText(), "SELECT * FROM T");

    // Commands made and gone one after another hand their emptied memory on, a grown one too;
    // two alive at once read into memory of their own.
    for (const QString& where : {conditions, QString("X = 1"), conditions}) {
        // First is destroyed while second is still alive, so second's tree must not depend on
        // memory that first gave back.
        auto first = std::make_unique<TPermaOQLCommand>();
        first->SetText("SELECT * FROM T WHERE " + where);
        TPermaOQLCommand second;
        second.SetText("SELECT * FROM U WHERE Y = 2");
        EXPECT_EQ(first->Clause()->GetText(), where);
        first.reset();
        EXPECT_EQ(second.GetText(), "SELECT * FROM U WHERE Y = 2");
    }
}

TEST(PermaOQLTest, FailedParseOrTranslationKeepsThePreviousResults)
{
    TTestTranslator translator;
    translator.SetRequestedLoadMode(lmPartialBurst);
    translator.SetCommandText("SELECT * FROM ANY TPerson WHERE Name = 'x'");
    // ANY overrides the requested lmPartialBurst with lmKeysFirst in ResetTranslation.
    EXPECT_EQ(translator.ActualLoadMode(), lmKeysFirst);
    const QString statement = translator.StatementText();

    // A parse failure, before any hook runs.
    EXPECT_EQ(ErrorOf([&] { translator.SetCommandText("SELECT * FROM TPerson WHERE (Name"); }),
              "EPermaError: Token '' inatteso. Previsto token ')'");
    // From here TranslateObject throws on the path Boom, so the parse succeeds and the translation
    // fails partway through.
    translator.failOn = "Boom";
    EXPECT_EQ(ErrorOf([&] { translator.SetCommandText("SELECT * FROM TPerson WHERE Boom = 1"); }),
              "EPermaError: cannot translate Boom");
    // The failed translation had reset the load mode before it failed.
    EXPECT_EQ(translator.log.mid(translator.log.size() - 2), QStringList({"reset", "translate"}));
    // Although the reset ran before the failure, the command text, statement and load mode all
    // stay those of the last successful translation.
    EXPECT_EQ(translator.CommandText(), "SELECT * FROM ANY TPerson WHERE Name = 'x'");
    EXPECT_EQ(translator.StatementText(), statement);
    EXPECT_EQ(translator.ActualLoadMode(), lmKeysFirst);
    // Command() is unreachable again after the failed translation, just as after a successful one.
    EXPECT_EQ(ErrorOf([&] { translator.Command(); }), "EPermaError: Comando dell'oggetto non assegnato");
}

// Paths through the class model

namespace {

// A person with an embedded address in a city, a car, friends and a reference to a class that
// is not in the model; an employee derives from the person.
class PermaOQLPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each class is added with its persistence kind, and each attribute with its type and, for
        // parts and references, its target class name.
        TPermaClassMetadata* person = AddSqlClass("TOqlPerson", peStored);
        AddSqlAttribute(person, "Name", atString);
        AddSqlAttribute(person, "Address", atPart, "TOqlAddress");
        AddSqlAttribute(person, "Car", atReference, "TOqlCar");
        AddSqlAttribute(person, "Friends", atParts, "TOqlPerson");
        AddSqlAttribute(person, "Ghost", atReference, "TOqlGhost");
        TPermaClassMetadata* address = AddSqlClass("TOqlAddress", peEmbedded);
        AddSqlAttribute(address, "Street", atString);
        AddSqlAttribute(address, "City", atReference, "TOqlCity");
        AddSqlAttribute(AddSqlClass("TOqlCity", peStored), "Name", atString);
        AddSqlAttribute(AddSqlClass("TOqlCar", peStored), "Plate", atString);
        // TOqlEmployee names TOqlPerson as its base, so it inherits Car and the other person
        // attributes.
        AddSqlAttribute(AddSqlClass("TOqlEmployee", peStored, "TOqlPerson"), "Salary", atCurrency);
    }
    void TearDown() override
    {
        TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
        // Removes the classes by name, the derived employee before its base, so the class model is
        // as before for the next test.
        for (const char* name : {"TOqlEmployee", "TOqlCar", "TOqlCity", "TOqlAddress", "TOqlPerson"})
            classes->Remove(classes->Find(QLatin1String(name)));
    }

    // "Class.Attribute" of the metadata the path resolves to in a command on className.
    static QString Resolved(const QString& className, const QString& path)
    {
        TPermaQueryCommand command;
        command.SetText("SELECT * FROM " + className);
        return TextOrError([&] {
            // ResolvePathMetadata walks the path from the command's class, and the result names
            // the class that owns the final attribute, or the error text if the walk fails.
            TPermaAttributeMetadata* attribute = command.ResolvePathMetadata(path);
            return attribute->ClassMetadataName() + '.' + attribute->GetName();
        });
    }

    static QString ResultClass(const QString& text)
    {
        TPermaQueryCommand command;
        command.SetText(text);
        // The result class, or the error raised while finding it, as text.
        return TextOrError([&] { return command.ResultClassName(); });
    }

    standins::AttributeClasses attributeClasses_;
};

}  // namespace

TEST_F(PermaOQLPathTest, PathsResolveThroughPartsAndReferences)
{
    const struct {
        const char* className;
        const char* path;
        const char* result;
    } cases[] = {
        {"TOqlPerson", "Name", "TOqlPerson.Name"},
        {"TOqlPerson", "address.street", "TOqlAddress.Street"},
        {"TOqlPerson", " Car . Plate ", "TOqlCar.Plate"},
        {"TOqlPerson", "Address.City.Name", "TOqlCity.Name"},
        {"TOqlPerson", "Ghost", "TOqlPerson.Ghost"},
        {"TOqlEmployee", "Car.Plate", "TOqlCar.Plate"},
        {"TOqlEmployee", "Salary", "TOqlEmployee.Salary"},
        {"TOqlPerson", "Car.Wheels", "EPermaError: Attributo 'Wheels' non trovato per la classe TOqlCar "},
        {"TOqlPerson", "Salary", "EPermaError: Attributo 'Salary' non trovato per la classe TOqlPerson "},
        {"TOqlPerson", "Ghost.Name", "EPermaError: Classe TOqlGhost non registrata"},
        {"TOqlNobody", "Name", "EPermaError: Classe TOqlNobody non registrata"},
    };
    // Names match without regard to case and with spaces around dots, and inherited attributes
    // resolve through the derived class. A reference to an unregistered class resolves as a last
    // step, but fails once the path goes on through it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Resolved(c.className, c.path), c.result);
    }
}

TEST_F(PermaOQLPathTest, ResultClassIsTheSelectedElementsClass)
{
    // * and a plain attribute give the command's class, a reference gives the referenced class,
    // and a parts attribute gives its element class.
    EXPECT_EQ(ResultClass("SELECT * FROM TOqlPerson"), "TOqlPerson");
    EXPECT_EQ(ResultClass("SELECT Name FROM TOqlPerson"), "TOqlPerson");
    EXPECT_EQ(ResultClass("SELECT Car FROM TOqlEmployee"), "TOqlCar");
    EXPECT_EQ(ResultClass("SELECT Address.City FROM TOqlPerson"), "TOqlCity");
    EXPECT_EQ(ResultClass("SELECT Friends FROM TOqlPerson"), "TOqlPerson");
    EXPECT_EQ(ResultClass("SELECT Nose FROM TOqlPerson"),
              "EPermaError: Attributo 'Nose' non trovato per la classe TOqlPerson ");
}
