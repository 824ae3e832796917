/*
 * Tests the library's connection class: starting, committing and rolling back transactions, the
 * wording of connection errors, applying a client dataset's cached changes, and reading back field
 * definitions from a table created from them. Each test uses the base fixture's connection_, and
 * Count opens a query on that same connection. SqlAdjustFieldDefs normalises definitions both
 * before the table is created and after it is read back, so the two lists can be compared field by
 * field.
 */
#include "VtDBXpress.h"
#include "VtDbLib.h"
#include "VtFields.h"
#include "VtMultiLanguage.h"
#include "db/DBClient.h"

#include "VtTestConnection.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// A test database reached through the library's connection class.
class VtDBXpressTest : public test::VtConnectionTest {
protected:
    // The table name is appended as it is, and the single COUNT(*) column is read as an integer.
    int Count(const QString& table)
    {
        TSQLQuery query;
        query.SetSQLConnection(&connection_);
        query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        query.Open();
        return query.Fields()[0]->AsInteger();
    }
};

TEST_F(VtDBXpressTest, TransactionsThroughTheTransactionObject)
{
    EXPECT_FALSE(connection_.InTransaction());
    // Commit and StartTransaction both raise while the connection is closed.
    EXPECT_EQ(test::ErrorOf([&] { connection_.Commit(); }),
              "EDatabaseError: Cannot perform this operation on a closed connection");
    EXPECT_THROW(connection_.StartTransaction(), EDatabaseError);
    connection_.Open();
    connection_.ExecuteDirect(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    connection_.StartTransaction();
    EXPECT_TRUE(connection_.InTransaction());
    connection_.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1)"));
    connection_.Commit();
    EXPECT_FALSE(connection_.InTransaction());
    connection_.StartTransaction();
    connection_.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (2)"));
    connection_.Rollback();
    EXPECT_EQ(Count(QStringLiteral("T")), 1);

    connection_.StartTransaction();
    // Closing with a transaction open and then reopening leaves no transaction.
    connection_.Close();
    connection_.Open();
    EXPECT_FALSE(connection_.InTransaction());
    // The transaction object raises EAssertionFailed for a null connection.
    EXPECT_THROW(TVtDBX4Transaction(nullptr), EAssertionFailed);
}

TEST_F(VtDBXpressTest, StartingAgainKeepsTheWorkOfTheReplacedTransaction)
{
    connection_.Open();
    connection_.ExecuteDirect(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    connection_.StartTransaction();
    connection_.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1)"));
    // Row 1 survives the rollback, so only the work done after the second start is undone.
    connection_.StartTransaction();
    connection_.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (2)"));
    connection_.Rollback();
    EXPECT_EQ(Count(QStringLiteral("T")), 1);
}

TEST_F(VtDBXpressTest, ConnectionFailuresUseTheLibraryMessage)
{
    // Points the connection at a database file that does not exist, so Open fails.
    connection_.Params().SetValues(QStringLiteral("Database"), db_.Folder().File(QStringLiteral("none.fdb")));
    try {
        connection_.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(
            e.Message().startsWith("Database connection error.\r\nPlease check correct database, "
                                   "username and password used\r\nError type: "))
            << e.Message().toStdString();
        ASSERT_NE(e.InnerException(), nullptr);
        // The message is the library's header followed by the driver's own message, which is kept
        // as the inner exception.
        EXPECT_TRUE(e.Message().endsWith(e.InnerException()->Message()));
    }
}

TEST_F(VtDBXpressTest, ApplyUpdatesListsEveryFailedRecord)
{
    connection_.Open();
    connection_.ExecuteDirect(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
    connection_.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1, 'a')"));
    connection_.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (2, 'b')"));
    // Edits stay cached in the dataset until ApplyUpdates: the two edits and one append make three
    // changes.
    TCbSimpleDataSet simple;
    simple.SetConnection(&connection_);
    simple.SetCommandText(QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID"));
    simple.Open();
    EXPECT_TRUE(simple.FieldByName(QStringLiteral("NAME"))->inherits("corvix::TVtStringField"));
    for (int row = 0; row < 2; ++row) {
        simple.Edit();
        simple.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("mine"));
        simple.Post();
        simple.Next();
    }
    simple.Append();
    simple.FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    simple.Post();
    // The other write changes both rows, so neither cached edit finds its record as it was read.
    connection_.ExecuteDirect(QStringLiteral("UPDATE T SET NAME = 'theirs'"));
    try {
        // The header is followed by one line per failed record; the whole apply is undone, so the
        // insert of ID 3 is lost as well.
        simple.ApplyUpdates(0);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        const QStringList lines = e.Message().split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 3) << e.Message().toStdString();
        EXPECT_EQ(lines[0], "Error updating database SQL structure:");
        EXPECT_TRUE(lines[1].endsWith("Record not found or changed by another user"));
        EXPECT_TRUE(lines[2].endsWith("Record not found or changed by another user"));
    }
    // Two errors are recorded, and all three changes remain cached after the failure.
    EXPECT_EQ(simple.ErrorList().Count(), 2);
    EXPECT_EQ(simple.ChangeCount(), 3);
    EXPECT_EQ(Count(QStringLiteral("T")), 2);  // the good insert went back with the rest

    // After the cancel, only the new append is cached, and applying it reports 0 errors.
    simple.CancelUpdates();
    simple.Append();
    simple.FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    simple.Post();
    EXPECT_EQ(simple.ApplyUpdates(0), 0);
    EXPECT_EQ(Count(QStringLiteral("T")), 3);
}

// A table created from normalised dictionary definitions reads back, normalised, as the same
// definitions.
TEST_F(VtDBXpressTest, TableCreatedFromDefinitionsReadsBackTheSame)
{
    TClientDataSet dictionary;
    TFieldDefs& dict = dictionary.FieldDefs();
    // CODE is required with size 40; of the per-type fields only F_INTEGER is required, and the
    // rest get size 0.
    dict.Add(QStringLiteral("CODE"), ftString, 40, true);
    const TFieldType types[] = {ftSmallint, ftInteger, ftBoolean, ftFloat,   ftCurrency, ftDate,    ftTime,
                                ftDateTime, ftBlob,    ftMemo,    ftGraphic, ftLargeint, ftWideMemo};
    for (TFieldType type : types)
        dict.Add(QStringLiteral("F_") + QString::fromLatin1(FieldTypeNames[type]).toUpper(), type, 0,
                 type == ftInteger);
    dict.Add(QStringLiteral("MULTI"), ftVarBytes, 60);
    dict.Add(QStringLiteral("FILE_NAME"), ftOraBlob, 120);
    TVtSQLTable empty;
    // Normalises the dictionary definitions, with an empty table passed, before they are turned
    // into Firebird columns.
    SqlAdjustFieldDefs(&connection_, &dictionary, nullptr, &empty);

    QStringList columns;
    for (int i = 0; i < dict.Count(); ++i)
        columns << dict[i]->Name + " " +
                       GetSQLFieldType(dict[i]->DataType, TSQLFirebird, dict[i]->Size, dict[i]->Precision) +
                       (dict[i]->Required() ? " NOT NULL" : "");
    connection_.ExecuteDirect(QStringLiteral("CREATE TABLE DICT_T (\r\n") + columns.join(",\r\n") + ")");

    TVtSQLTable table;
    table.SetSQLConnection(&connection_);
    table.SetTableName(QStringLiteral("DICT_T"));
    table.UpdateDefs();
    TClientDataSet nothing;
    // This time the table's read definitions are the ones adjusted, with an empty dataset passed.
    SqlAdjustFieldDefs(&connection_, &nothing, nullptr, &table);
    TFieldDefs& read = table.FieldDefs();
    // Every column must come back in the same order, with the same type, size, precision and
    // required flag.
    ASSERT_EQ(read.Count(), dict.Count());
    for (int i = 0; i < dict.Count(); ++i) {
        SCOPED_TRACE(dict[i]->Name.toStdString());
        EXPECT_EQ(read[i]->Name, dict[i]->Name);
        EXPECT_EQ(read[i]->DataType, dict[i]->DataType);
        EXPECT_EQ(read[i]->Size, dict[i]->Size);
        EXPECT_EQ(read[i]->Precision, dict[i]->Precision);
        EXPECT_EQ(read[i]->Required(), dict[i]->Required());
    }
}

}  // namespace
