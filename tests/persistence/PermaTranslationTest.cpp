/*
 * Checks the SQL produced when an object query command is translated against the test model. It
 * covers the class criterion, joins for reference paths and inherited tables, quoting of
 * constants, subqueries, load modes, the broker's delimiters, quote and wildcard, and the errors
 * raised. The fixture registers the model and builds a fresh TSqlTestQuery on its own connector
 * for each test. Translated sets the load mode, then the command, which is when translation runs,
 * and reads back Statement or the error text. Two small subclasses show how a query gets its
 * translator and how that translator can add ORDER BY operands to the select list.
 */
#include "PermaRelationalTestBroker.h"
#include "PermaTranslation.h"

#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

class PermaTranslationTest : public ::testing::Test {
protected:
    // Runs before every test on a new fixture, so settings changed on connector_ last only for one
    // test.
    void SetUp() override
    {
        RegisterSqlTestModel();
        query_ = std::make_unique<TSqlTestQuery>(&connector_);
    }

    // The statement of the command, or "ClassName: message" of what the translation raises.
    std::string Translated(const QString& command, TPermaLoadMode loadMode = lmKeysFirst)
    {
        // The load mode must be set before SetCommand, because SetCommand is where the command is
        // translated and where errors are raised.
        query_->SetRequestedLoadMode(loadMode);
        return test::TextOrError([&] {
                   query_->SetCommand(command);
                   return query_->Statement();
               })
            .toStdString();
    }

    // Declared before query_, so the connector is built first and destroyed last, outliving the
    // query that holds its address.
    TSqlTestConnector connector_;
    std::unique_ptr<TSqlTestQuery> query_;
};

}  // namespace

// Every SELECT starts with the class and id columns of the first table, aliased Class and Id, and
// tables get the aliases t1, t2, t3 in the order their paths appear. Unless ANY is given, a
// criterion on the queried class comes first in its own parentheses, and the command's clause
// follows in a second pair.
TEST_F(PermaTranslationTest, CommandsTranslateToOneSelect)
{
    // Age maps to the column Years. An optional reference such as Car joins LEFT OUTER and a
    // required one joins plain. A path ending at a reference, or at its Id or Class, uses the
    // referencing table's own columns and needs no join. An inherited attribute joins the ancestor
    // table on Class and Id, but when only the ancestor's attributes are used, that table alone is
    // queried.
    const struct {
        const char* command;
        const char* sql;
    } cases[] = {
        // The class criterion alone, then with a clause.
        {"SELECT * FROM TSqlPerson",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Class = 'TSqlPerson')"},
        {"SELECT * FROM TSqlPerson WHERE Name = \"Rossi\" AND Age > 18",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Class = 'TSqlPerson') AND "
         "(t1.Name = 'Rossi' AND t1.Years > 18)"},
        // ANY: no class criterion.
        {"SELECT * FROM ANY TSqlPerson", "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1"},
        {"SELECT * FROM ANY TSqlPerson WHERE Name = 'x'",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Name = 'x')"},
        // ORDER BY a path through a reference: a second table, joined outer.
        {"SELECT * FROM TSqlPerson ORDER BY Car.Plate DESC, Name",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 LEFT OUTER JOIN Car t2 ON (t1.CarClass = "
         "t2.Class AND t1.CarId = t2.Id) WHERE (t1.Class = 'TSqlPerson') ORDER BY t2.Plate DESC, t1.Name"},
        // A required reference joins inner; two steps give two joins.
        {"SELECT * FROM TSqlPerson WHERE Boss.Name = 'x'",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 JOIN Person t2 ON (t1.BossClass = t2.Class AND "
         "t1.BossId = t2.Id) WHERE (t1.Class = 'TSqlPerson') AND (t2.Name = 'x')"},
        // The car's required maker joins inner, though the person has no attribute of that name.
        {"SELECT * FROM TSqlPerson WHERE Car.Maker.Name LIKE 'F%'",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 LEFT OUTER JOIN Car t2 ON (t1.CarClass = "
         "t2.Class AND t1.CarId = t2.Id) JOIN Maker t3 ON (t2.MakerClass = t3.Class AND t2.MakerId = "
         "t3.Id) WHERE (t1.Class = 'TSqlPerson') AND (t3.Name LIKE 'F%')"},
        // A path ending at a reference compares its Id; Car.Id and Car.Class are columns of the person.
        {"SELECT * FROM TSqlPerson WHERE Car = :car AND Car.Class = \"TSqlCar\" AND Car.Id <> NIL",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Class = 'TSqlPerson') AND "
         "(t1.CarId = :car AND t1.CarClass = 'TSqlCar' AND t1.CarId <> NULL)"},
        // Selecting a reference: its columns, and a criterion that it is set.
        {"SELECT Car FROM TSqlPerson",
         "SELECT t1.CarClass AS Class, t1.CarId AS Id FROM Person t1 WHERE (t1.Class = 'TSqlPerson' AND "
         "t1.CarId <> '')"},
        // The attributes of the ancestors' table: inherited attributes live in the person table.
        {"SELECT * FROM TSqlEmployee WHERE Salary > 1000 AND Name = 'x'",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Employee t1 JOIN Person t2 ON (t1.Class = t2.Class AND "
         "t1.Id = t2.Id) WHERE (t1.Class = 'TSqlEmployee') AND (t1.Salary > 1000 AND t2.Name = 'x')"},
        {"SELECT * FROM TSqlEmployee WHERE Name = 'x'",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Class = 'TSqlEmployee') AND "
         "(t1.Name = 'x')"},
        // SELF, NIL, booleans, lists; constants that are no literal are quoted, never pasted.
        {"SELECT * FROM TSqlPerson WHERE Boss = SELF OR Car = NIL",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Class = 'TSqlPerson') AND "
         "(t1.BossId = t1.Id OR t1.CarId = NULL)"},
        {"SELECT * FROM TSqlPerson WHERE Age IN [1, 2.5, 'a''b', x, 'c,d']",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Class = 'TSqlPerson') AND "
         "(t1.Years IN (1, 2.5, 'a''b', 'x', 'c,d'))"},
        {"SELECT * FROM TSqlPerson WHERE Name IN [y); DROP TABLE Person; --]",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Class = 'TSqlPerson') AND "
         "(t1.Name IN ('y ) ; DROP TABLE Person ; - -'))"},
        {"SELECT * FROM TSqlPerson WHERE Name = \"O'Brien\" OR Name = 'it''s'",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Class = 'TSqlPerson') AND "
         "(t1.Name = 'O''Brien' OR t1.Name = 'it''s')"},
        {"SELECT * FROM TSqlPerson WHERE UPPER(Name) = 'X' AND Age = -3",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Class = 'TSqlPerson') AND "
         "(UPPER(t1.Name) = 'X' AND t1.Years = -3)"},
        // Subqueries: their own aliases, joined over the USING reference.
        {"SELECT * FROM TSqlMaker WHERE EXISTS(SELECT * FROM TSqlCar WHERE Plate = 'AB' USING Maker)",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Maker t1 WHERE (t1.Class = 'TSqlMaker') AND "
         "(EXISTS(SELECT l1s1t1.Class AS Class, l1s1t1.Id AS Id FROM Car l1s1t1 WHERE ((l1s1t1.Class = "
         "'TSqlCar') AND (l1s1t1.Plate = 'AB')) AND ((l1s1t1.MakerClass = 'TSqlMaker') AND (l1s1t1.MakerId = "
         "t1.Id))))"},
        {"SELECT * FROM TSqlPerson WHERE EXISTS(SELECT * FROM ANY TSqlPerson WHERE Boss.Id = SELF USING Boss)"
         " AND EXISTS(SELECT * FROM ANY TSqlCar USING Maker)",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Person t1 WHERE (t1.Class = 'TSqlPerson') AND "
         "(EXISTS(SELECT l1s1t1.Class AS Class, l1s1t1.Id AS Id FROM Person l1s1t1 WHERE ((l1s1t1.BossId = "
         "l1s1t1.Id)) AND ((l1s1t1.BossClass = 'TSqlPerson') AND (l1s1t1.BossId = t1.Id))) AND "
         "EXISTS(SELECT l1s2t1.Class AS Class, l1s2t1.Id AS Id FROM Car l1s2t1 WHERE ((l1s2t1.MakerClass = "
         "'TSqlPerson') AND (l1s2t1.MakerId = t1.Id))))"},
    };
    // In a bracket list, the items that are not literals are quoted; in the case with semicolons,
    // the tokens are joined with blanks into one quoted string. Subqueries get aliases of their
    // own and are tied to the outer row through the USING reference. Its class column must equal
    // the outer query's class name, TSqlPerson even for Maker, and its id column must equal the
    // outer t1.Id.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Translated(QString::fromUtf8(c.command)), c.sql);
    }
}

TEST_F(PermaTranslationTest, BurstModesSelectEveryColumnOfEveryTable)
{
    // Full burst selects every column of the class's table after the keys, UpdateCount included.
    EXPECT_EQ(Translated("SELECT * FROM TSqlPerson", lmFullBurst),
              "SELECT t1.Class AS Class, t1.Id AS Id, t1.UpdateCount, t1.Name, t1.Years, t1.CarClass, t1.CarId, "
              "t1.BossClass, t1.BossId, t1.Address FROM Person t1 WHERE (t1.Class = 'TSqlPerson')");
    // ActualLoadMode reports the mode the statement was built for, which can differ from the one
    // requested.
    EXPECT_EQ(query_->ActualLoadMode(), lmFullBurst);
    // Partial burst on a subclass joins the ancestor table and selects the columns of both tables.
    EXPECT_EQ(Translated("SELECT * FROM TSqlEmployee", lmPartialBurst),
              "SELECT t1.Class AS Class, t1.Id AS Id, t1.UpdateCount, t1.Salary, t2.Name, t2.Years, t2.CarClass, "
              "t2.CarId, t2.BossClass, t2.BossId, t2.Address FROM Employee t1 JOIN Person t2 ON (t1.Class = "
              "t2.Class AND t1.Id = t2.Id) WHERE (t1.Class = 'TSqlEmployee')");
    // ANY asks for the keys first whatever was requested.
    EXPECT_EQ(Translated("SELECT * FROM ANY TSqlCar", lmFullBurst),
              "SELECT t1.Class AS Class, t1.Id AS Id FROM Car t1");
    EXPECT_EQ(query_->ActualLoadMode(), lmKeysFirst);
}

TEST_F(PermaTranslationTest, DelimitersQuoteWildcardAndNoLock)
{
    // These broker settings stay in force for the calls below. A two-character delimiter wraps
    // table and column names, but not the aliases or the names after AS.
    connector_.TestBroker()->Delimiters = "[]";
    EXPECT_EQ(Translated("SELECT * FROM TSqlPerson WHERE Car.Plate = 'x'"),
              "SELECT t1.[Class] AS Class, t1.[Id] AS Id FROM [Person] t1 LEFT OUTER JOIN [Car] t2 ON "
              "(t1.[CarClass] = t2.[Class] AND t1.[CarId] = t2.[Id]) WHERE (t1.[Class] = 'TSqlPerson') AND "
              "(t2.[Plate] = 'x')");
    // A single delimiter goes on both sides of a name. Quote replaces the string quote and
    // Wildcard replaces the LIKE wildcard.
    connector_.TestBroker()->Delimiters = "\"";
    connector_.TestBroker()->Quote = u'"';
    connector_.TestBroker()->Wildcard = "*";
    // With this flag and the MSSQL engine, the hint follows the table alias.
    connector_.SetReadObjectListWithNoLock(true);
    connector_.SetSQLEngine(TPermaSQLEngine::seMSSQL);
    // In 'a%b%%c' each single % becomes the wildcard and a doubled %% becomes a literal %, which
    // gives a*b%c.
    EXPECT_EQ(Translated("SELECT * FROM TSqlPerson WHERE Name LIKE 'a%b%%c'"),
              "SELECT t1.\"Class\" AS Class, t1.\"Id\" AS Id FROM \"Person\" t1 WITH(NOLOCK) WHERE (t1.\"Class\" "
              "= \"TSqlPerson\") AND (t1.\"Name\" LIKE \"a*b%c\")");
    // Switching to Firebird drops the hint, and integer ids make the criterion that the reference
    // is set compare with 0 instead of an empty string.
    connector_.SetSQLEngine(TPermaSQLEngine::seFirebird);
    connector_.SetIdDataType(dtInteger);
    EXPECT_EQ(Translated("SELECT Car FROM TSqlPerson"),
              "SELECT t1.\"CarClass\" AS Class, t1.\"CarId\" AS Id FROM \"Person\" t1 WHERE (t1.\"Class\" = "
              "\"TSqlPerson\" AND t1.\"CarId\" <> 0)");
}

TEST_F(PermaTranslationTest, ErrorsLeaveTheStatementAsItWas)
{
    // Translated first, so that each failing command below can be checked to leave this statement
    // in place.
    const std::string good = Translated("SELECT * FROM TSqlCar");
    const struct {
        const char* command;
        const char* error;
    } cases[] = {
        {"SELECT * FROM TSqlNobody", "EPermaError: Classe TSqlNobody non registrata"},
        {"SELECT * FROM TSqlPerson WHERE Nose = 1",
         "EPermaError: Attributo 'Nose' non trovato per la classe TSqlPerson "},
        {"SELECT * FROM TSqlPerson WHERE Car.Wheels = 4",
         "EPermaError: Attributo 'Wheels' non trovato per la classe TSqlCar "},
        {"SELECT * FROM TSqlPerson WHERE Name.Id = 1",
         "EPermaError: Impossibile effettuare una ricerca sull'attributo TSqlPerson.Name"},
        {"SELECT * FROM TSqlPerson WHERE Address.Id = 1",
         "EPermaError: Impossibile effettuare una ricerca sull'attributo TSqlPerson.Address"},
        {"SELECT * FROM TSqlPerson WHERE Address.Street = 'x'", "EPermaError: Classe TSqlAddress non ricercabile"},
        {"SELECT * FROM TSqlNote WHERE Text = 'x'",
         "EPermaError: L'attributo TPermaAttributeMetadata('Text') nella classe TSqlNote non è ricercabile"},
        {"SELECT * FROM TSqlMaker WHERE EXISTS(SELECT * FROM TSqlCar USING Plate)",
         "EPermaOQLError: L'attributo ('Plate') non è un reference: l'attributo USING deve essere un reference."},
        {"SELECT * FROM TSqlMaker WHERE EXISTS(SELECT * FROM TSqlCar USING Wheels)",
         "EPermaError: Attributo 'Wheels' non trovato per la classe TSqlCar "},
        {"SELECT * FROM TSqlMaker WHERE EXISTS(SELECT * FROM TSqlCar USING 5)",
         "EPermaOQLError: Impossibile ottenere i metadati per l'attributo USING ('5')"},
        {"SELECT * FROM TSqlPerson WHERE (Name", "EPermaError: Token '' inatteso. Previsto token ')'"},
    };
    // The messages are compared exactly, trailing blanks included, together with the exception's
    // class name: the USING checks on the attribute's kind and on metadata raise EPermaOQLError,
    // and the others raise EPermaError. An unclosed parenthesis reports the end of the text as an
    // empty token.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Translated(QString::fromUtf8(c.command)), c.error);
        EXPECT_EQ(query_->Statement().toStdString(), good);
    }
    // A query without a connector cannot translate.
    TSqlTestQuery orphan(nullptr);
    // Without a connector SetCommand raises, and no statement is set.
    EXPECT_EQ(ErrorOf([&] { orphan.SetCommand("SELECT * FROM TSqlCar"); }), "EPermaError: Connettore non assegnato");
    EXPECT_EQ(orphan.Statement(), "");
}

namespace {

// A translator that selects the ORDER BY operands beside the keys.
class TOrderFieldsTranslator : public TPermaRelationalTranslator {
public:
    using TPermaRelationalTranslator::TPermaRelationalTranslator;

protected:
    // Returning true makes the translator add each ORDER BY operand to the select list after the
    // keys.
    bool IncludeOrderFields() const override { return true; }
};

class TOrderFieldsQuery : public TSqlTestQuery {
public:
    using TSqlTestQuery::TSqlTestQuery;

protected:
    // The query builds its translator through this hook, so overriding it brings in the translator
    // above.
    std::unique_ptr<TPermaRelationalTranslator> CreateTranslator() override
    {
        return std::make_unique<TOrderFieldsTranslator>(this);
    }
};

}  // namespace

TEST_F(PermaTranslationTest, OrderFieldsFollowTheKeysWhenAsked)
{
    TOrderFieldsQuery query(&connector_);
    // Id is already selected as a key, so only t2.Plate and t1.Name are added, and without DESC.
    query.SetCommand("SELECT * FROM TSqlPerson ORDER BY Car.Plate, Id, Name DESC");
    EXPECT_EQ(query.Statement().toStdString(),
              "SELECT t1.Class AS Class, t1.Id AS Id, t2.Plate, t1.Name FROM Person t1 LEFT OUTER JOIN Car t2 ON "
              "(t1.CarClass = t2.Class AND t1.CarId = t2.Id) WHERE (t1.Class = 'TSqlPerson') ORDER BY t2.Plate, "
              "t1.Id, t1.Name DESC");
    // Ordering by the selected reference uses its id column, which is already selected as Id, so
    // only Years, the column of Age, is added.
    query.SetCommand("SELECT Car FROM TSqlPerson ORDER BY Car, Age");
    EXPECT_EQ(query.Statement().toStdString(),
              "SELECT t1.CarClass AS Class, t1.CarId AS Id, t1.Years FROM Person t1 WHERE (t1.Class = 'TSqlPerson' "
              "AND t1.CarId <> '') ORDER BY t1.CarId, t1.Years");
}

TEST_F(PermaTranslationTest, ContextsKnowTheirPathsAliasesAndSubqueries)
{
    TPermaRelationalTranslator translator(query_.get());
    // Two subqueries sit at the top level, and the first one has a third nested inside it.
    translator.SetCommandText(
        "SELECT * FROM TSqlMaker WHERE EXISTS(SELECT * FROM TSqlCar WHERE EXISTS(SELECT * FROM TSqlPerson "
        "USING Car) USING Maker) AND EXISTS(SELECT * FROM TSqlCar USING Maker)");
    TPermaTranslationContext* root = translator.Context();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ChildContextCount(), 2);
    // The root has no parent, so its level and its index among siblings are both -1.
    EXPECT_EQ(root->ChildContextLevel(), -1);
    EXPECT_EQ(root->ChildContextIndex(), -1);
    TPermaTranslationContext* first = root->GetChildContext(0);
    TPermaTranslationContext* second = root->GetChildContext(1);
    ASSERT_EQ(first->ChildContextCount(), 1);
    TPermaTranslationContext* nested = first->GetChildContext(0);
    EXPECT_EQ(nested->ChildContextLevel(), 1);
    // The aliases differ per context: the nested one starts with l2s1 and the root's second child
    // with l1s2.
    EXPECT_EQ(nested->TableAlias(), "l2s1t1");
    EXPECT_EQ(second->TableAlias(), "l1s2t1");
    // The nested subquery is found below the first of the two siblings.
    EXPECT_EQ(root->GetSubqueryContext(nested->Statement()), nested);
    EXPECT_EQ(root->GetSubqueryContext(second->Statement()), second);
    EXPECT_EQ(root->GetTablePathAliases(1), "");
    // Qualify raises for a table path that was never added.
    EXPECT_EQ(ErrorOf([&] { root->Qualify("Nowhere", "Id"); }), "EPermaError: Table path Nowhere non trovato");
    // QuoteString wraps the text in single quotes and doubles the quote inside it.
    EXPECT_EQ(root->QuoteString("it's"), "'it''s'");
    // The path starts from the nested context's class, TSqlPerson, and ends at the maker's Name,
    // whose metadata names TSqlMaker.
    EXPECT_EQ(nested->FindAttributeMetadata("Car.Maker.Name")->ClassMetadataName(), "TSqlMaker");

    // Join clauses are kept once; the last call decides the join kind.
    TPermaTablePathList paths;
    // Add returns the path's index, so the first path is at 0.
    EXPECT_EQ(paths.Add("A"), 0);
    // The same clause added twice is kept once, and the false of the second call makes the join
    // inner.
    paths.AddJoinClause("A.B", "x = y", true);
    paths.AddJoinClause("A.B", "x = y", false);
    EXPECT_EQ(paths.Add("A.B"), 1);
    EXPECT_EQ(paths.GetPath(1)->Count(), 1);
    EXPECT_FALSE(paths.GetPath(1)->IsOuterJoin());
    // Path names are compared with case.
    EXPECT_EQ(paths.IndexOfName("a.b"), -1);

    TPermaRelationalTranslator noQuery(nullptr);
    // Query raises when the translator was built without a query.
    EXPECT_EQ(ErrorOf([&] { noQuery.Query(); }), "EPermaError: Query non assegnata");
}
