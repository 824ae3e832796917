// One table verified, created and upgraded by the database manager, through a temporary copy or
// with ALTER TABLE, on a real embedded database; the column statements of every system.

#include "DbManagerFixture.h"

#include <QRegularExpression>

using namespace corvix;
using test::DbManagerTest;
using test::TListDBManager;

namespace {

// One column as a test describes it. The size is the length for strings and 0 for integers, and
// the default text goes to the defaults list beside its field.
struct Field {
    const char* name;
    TFieldType type;
    int size;
    bool required;
    const char* defaultValue;
};

struct Index {
    const char* name;
    const char* fields;
    TIndexOptions options;
};

// Adds one default per field in the same order, so defaults stay aligned with defs by index. A
// null defaults pointer skips them, and defs still gets every field.
void AddFields(const QList<Field>& fields, TFieldDefs& defs, TStringList* defaults)
{
    for (const Field& field : fields) {
        defs.Add(QString::fromLatin1(field.name), field.type, field.size, field.required);
        if (defaults)
            defaults->Add(QString::fromLatin1(field.defaultValue));
    }
}

// The statements of the manager's script, without separators and blank lines.
QStringList Statements(const TdmQxDBManager& manager)
{
    // Keeps the script's own order; only empty lines and separator lines are dropped.
    QStringList statements;
    for (const QString& line : manager.GetSQLScript()->ToStringList())
        if (!line.isEmpty() && line != manager.SQLScriptSeparator())
            statements << line;
    return statements;
}

// The temporary column's name made stable.
QStringList WithoutTimestamp(QStringList statements)
{
    // Matches a whole word made of F and 14 digits, such as F20260102030405, so the name of a
    // temporary column compares equal across runs as "F#". The expression is static, so it is
    // built once.
    static const QRegularExpression stamp(QStringLiteral("\\bF\\d{14}\\b"));
    for (QString& statement : statements)
        statement.replace(stamp, QStringLiteral("F#"));
    return statements;
}

// Each test starts with the database open and table T not yet created. The dictionary's answer is
// read from fields and indexes whenever the manager asks, so a test changes the wanted table by
// editing these lists before the next Update.
class TablesTest : public DbManagerTest {
protected:
    TablesTest()
    {
        Open();
        // The lambda captures this, not copies of the lists, so changes made after construction
        // are seen by later updates.
        manager.dictDefinition = [this](const QString&, TFieldDefs& defs, TIndexDefs& indexDefs,
                                        TStringList& defaults) {
            AddFields(fields, defs, &defaults);
            for (const Index& index : indexes)
                indexDefs.Add(QString::fromLatin1(index.name), QString::fromLatin1(index.fields), index.options);
        };
    }

    void Update(TUpgradeMode mode, bool execute = true)
    {
        // Results are cleared first, so Log and Statements afterwards hold only what this one
        // update produced. With execute set to false, the update only scripts.
        manager.ClearResults();
        manager.UpdateTable(mode, QStringLiteral("T"), QStringLiteral("T"), {}, true, false, false, execute, {});
    }

    // Returns the log of a fresh verification; an empty list means the table matches the
    // dictionary.
    QStringList Verify()
    {
        manager.ClearResults();
        manager.VerifyTable(QStringLiteral("T"), QStringLiteral("T"), {}, false, false, true);
        return Log();
    }

    // The table's columns in order: name, NOT NULL flag, length in characters (bytes for others).
    QString Columns(const QString& table = QStringLiteral("T"))
    {
        // A NULL null flag counts as 0. Non-character types have no character length and fall back
        // to their byte length. For example, "ID|1|4;NAME|0|20" is a required INTEGER and an
        // optional VARCHAR(20).
        return Rows(QStringLiteral("SELECT TRIM(r.RDB$FIELD_NAME), COALESCE(r.RDB$NULL_FLAG, 0), "
                                   "COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) "
                                   "FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                                   "r.RDB$FIELD_SOURCE WHERE r.RDB$RELATION_NAME = '") +
                    table + QStringLiteral("' ORDER BY r.RDB$FIELD_POSITION"));
    }

    // Sorted by name, so a comparison does not depend on the order the indexes were created in.
    QString Indexes()
    {
        return Rows(
            QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'T' "
                           "ORDER BY 1"));
    }

    // The starting dictionary: a required ID, NAME with default 'x', CODE, and OLD. Tests edit
    // copies of this per case.
    QList<Field> fields = {{"ID", ftInteger, 0, true, ""},
                           {"NAME", ftString, 20, false, "x"},
                           {"CODE", ftString, 10, false, ""},
                           {"OLD", ftInteger, 0, false, ""}};
    // A primary key on ID and a plain index on NAME.
    QList<Index> indexes = {{"PK_T", "ID", ixPrimary | ixUnique}, {"IX_T_NAME", "NAME", {}}};
};

TEST_F(TablesTest, CreatedVerifiedAndUpgradedByBothRoadsWithRowsKept)
{
    // The loop body changes both lists, so each mode starts again from these copies.
    const QList<Field> initialFields = fields;
    const QList<Index> initialIndexes = indexes;
    for (TUpgradeMode mode : {umTempTables, umAlterTable}) {
        SCOPED_TRACE(mode == umAlterTable ? "ALTER TABLE" : "temporary copy");
        fields = initialFields;
        indexes = initialIndexes;
        // T does not exist yet, so verification fails with a general error and a not-found line.
        EXPECT_EQ(Verify(), (QStringList{QStringLiteral("ERROR: Check table \"T\" failed"),
                                         QStringLiteral("Table T not found into database.\r\n")}));

        Update(mode);
        EXPECT_EQ(Log(), QStringList());
        EXPECT_EQ(Verify(), QStringList());
        // Row 2 gives no NAME, so it takes the dictionary default 'x'. IX_DB_ONLY is an index the
        // dictionary never mentions.
        Exec({QStringLiteral("INSERT INTO T (ID, NAME, CODE, OLD) VALUES (1, 'first', 'c1', 5)"),
              QStringLiteral("INSERT INTO T (ID, CODE) VALUES (2, 'c2')"),
              QStringLiteral("CREATE INDEX IX_DB_ONLY ON T (CODE)")});

        // A wider string, a changed default, a dropped and a new column, a changed and a new index.
        fields = {{"ID", ftInteger, 0, true, ""},
                  {"NAME", ftString, 40, false, "y"},
                  {"CODE", ftString, 10, false, ""},
                  {"QTY", ftInteger, 0, false, "3"}};
        // IX_T_NAME changes from a plain index to a unique one.
        indexes[1].options = ixUnique;
        indexes << Index{"IX_T_CODE", "CODE;NAME", ixUnique};
        EXPECT_FALSE(Verify().isEmpty());
        Update(mode);
        EXPECT_EQ(Log(), QStringList());
        // After a rebuild the table's indexes are made again from the dictionary.
        EXPECT_EQ(Verify(), QStringList());
        // Both rows keep their values through the upgrade. The changed default 'y' does not
        // overwrite the stored 'x' of row 2.
        EXPECT_EQ(Rows(QStringLiteral("SELECT ID, NAME, CODE FROM T ORDER BY ID")),
                  QStringLiteral("1|first|c1;2|x|c2"));
        // An index the dictionary does not know survives where the table is not made anew.
        EXPECT_EQ(Indexes().contains(QLatin1String("IX_DB_ONLY")), mode == umAlterTable);

        // Nothing left to do.
        Update(mode);
        EXPECT_EQ(Log(), QStringList());
        EXPECT_EQ(Statements(manager), QStringList());
        // T is dropped outside the manager, so its metadata is reopened before the next mode's
        // first update reads it.
        Exec({QStringLiteral("DROP TABLE T")});
        manager.ReopenMetadata();
    }
}

TEST_F(TablesTest, ScriptOnlyRebuildChangesNothingAndScriptsTheIndexes)
{
    Update(umTempTables);
    Exec({QStringLiteral("INSERT INTO T (ID) VALUES (1)")});
    // Widening NAME from 20 to 30 makes the temporary-copy road rebuild the table, and the row
    // inserted above makes a copy of its rows necessary.
    fields[1].size = 30;
    Update(umTempTables, false);
    EXPECT_EQ(Log(), QStringList());
    const QStringList script = Statements(manager);
    // A COMMIT follows each copy of the rows, so that isql can drop the table after it.
    ASSERT_EQ(script.size(), 10);
    EXPECT_TRUE(script[0].startsWith(QLatin1String("CREATE TABLE\r\nAPP_T(")));
    EXPECT_EQ(script[2], QStringLiteral("COMMIT"));
    EXPECT_EQ(script[6], QStringLiteral("COMMIT"));
    EXPECT_EQ(script[8], QStringLiteral("ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID)"));
    EXPECT_EQ(script[9], QStringLiteral("CREATE INDEX IX_T_NAME ON T(NAME)"));
    // Nothing was executed, so the table still differs from the dictionary.
    EXPECT_FALSE(Verify().isEmpty());
}

TEST_F(TablesTest, LeftoverCopyStopsTheTableAndDropsNothing)
{
    Update(umTempTables);
    Exec({QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'kept')"),
          QStringLiteral("CREATE TABLE APP_T (ID INTEGER)"), QStringLiteral("INSERT INTO APP_T (ID) VALUES (7)")});
    // Snapshot of T's columns, so the test can prove the failed update left them untouched.
    const QString before = Columns();
    fields[1].size = 30;
    Update(umTempTables);
    EXPECT_EQ(Log(), (QStringList{QStringLiteral("ERROR: Creation / update of table \"T\" failed "),
                                  QStringLiteral("Table \"APP_T\" already exists and may hold the rows of table "
                                                 "\"T\": no table was dropped")}));
    // The stop is counted as one error, and no statement is scripted, since the existing APP_T may
    // hold T's rows.
    EXPECT_EQ(manager.Errors(), 1);
    EXPECT_EQ(Statements(manager), QStringList());
    EXPECT_EQ(Columns(), before);
    EXPECT_EQ(Rows(QStringLiteral("SELECT NAME FROM T")), QStringLiteral("kept"));
    // The leftover copy keeps its own row 7.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID FROM APP_T")), QStringLiteral("7"));
}

// What a rebuild killed at each of its steps leaves, put right by the next update on either road:
// every row is in the table again, the copy is gone and the log says what was done.
TEST_F(TablesTest, CopyLeftByAKilledRebuildIsPutRight)
{
    // Has the same columns as T's starting definition, as the rebuild's copy would have.
    const QString copyColumns = QStringLiteral(
        "CREATE TABLE APP_T (ID INTEGER NOT NULL, NAME VARCHAR(20) DEFAULT 'x', "
        "CODE VARCHAR(10), OLD INTEGER)");
    const QString fillCopy = QStringLiteral("INSERT INTO APP_T SELECT ID, NAME, CODE, OLD FROM T");
    const QString dropTable = QStringLiteral("DROP TABLE T");
    const QString newTable = QStringLiteral(
        "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(30) DEFAULT 'x', "
        "CODE VARCHAR(10), OLD INTEGER)");
    const QString dropped = QStringLiteral(
        "ATTENTION: Table \"APP_T\", left by an interrupted upgrade of table \"T\", "
        "was dropped: it held no row the table lacks");
    const QString madeAgain = QStringLiteral(
        "ATTENTION: Table \"T\" was made again with its rows from table \"APP_T\", "
        "left by an interrupted upgrade");
    // Each case runs a longer prefix of the rebuild's steps. While T still holds every row (the
    // first two cases and the last), the copy is only dropped. Once T is gone or empty, T is made
    // again from APP_T.
    const struct {
        const char* state;
        QStringList statements;
        QString logged;
    } cases[] = {
        {"the copy made, still empty", {copyColumns}, dropped},
        {"the copy filled", {copyColumns, fillCopy}, dropped},
        {"the table dropped", {copyColumns, fillCopy, dropTable}, madeAgain},
        {"the table made again, empty", {copyColumns, fillCopy, dropTable, newTable}, madeAgain},
        {"the table filled again",
         {copyColumns, fillCopy, dropTable, newTable, QStringLiteral("INSERT INTO T SELECT * FROM APP_T")},
         dropped},
    };
    const QList<Field> initialFields = fields;
    for (TUpgradeMode mode : {umTempTables, umAlterTable}) {
        for (const auto& [state, statements, logged] : cases) {
            SCOPED_TRACE(std::string(mode == umAlterTable ? "ALTER TABLE, " : "temporary copy, ") + state);
            fields = initialFields;
            Update(mode);
            // Row 2 leaves NAME to its default 'x' and OLD as NULL, which gives the expected
            // "2|x|c2|".
            Exec({QStringLiteral("INSERT INTO T (ID, NAME, CODE, OLD) VALUES (1, 'first', 'c1', 5)"),
                  QStringLiteral("INSERT INTO T (ID, CODE) VALUES (2, 'c2')")});
            Exec(statements);
            manager.ReopenMetadata();
            // Widening NAME forces an update, so the leftover APP_T is met on both roads.
            fields[1].size = 30;
            Update(mode);
            EXPECT_EQ(Log(), QStringList{logged});
            EXPECT_EQ(Verify(), QStringList());
            EXPECT_EQ(Rows(QStringLiteral("SELECT ID, NAME, CODE, OLD FROM T ORDER BY ID")),
                      QStringLiteral("1|first|c1|5;2|x|c2|"));
            // APP_T must be gone in every case, whichever message was logged.
            EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'APP_T'")),
                      QStringLiteral("0"));
            Exec({QStringLiteral("DROP TABLE T")});
            manager.ReopenMetadata();
        }
    }
}

// What a change of CODE to required, killed at each step of its temporary column, leaves: the
// next update on either road gives the values back and ends with the dictionary's table; a
// script-only update stops the table and changes nothing.
TEST_F(TablesTest, TemporaryColumnLeftByAKilledChangeGivesItsValuesBack)
{
    // A name of the form F plus 14 digits, which is the shape WithoutTimestamp replaces in
    // scripted statements.
    const QString temp = QStringLiteral("F20260102030405");
    // The COMMENT records CODE as the column the temporary one belongs to. The steps then copy the
    // values out, drop CODE, add it again, copy the values back, and make it required.
    const QStringList steps = {
        QStringLiteral("ALTER TABLE T ADD %1 VARCHAR(10)").arg(temp),
        QStringLiteral("COMMENT ON COLUMN T.%1 IS 'CODE'").arg(temp),
        QStringLiteral("UPDATE T SET %1 = CODE").arg(temp),
        QStringLiteral("ALTER TABLE T DROP CODE"),
        QStringLiteral("ALTER TABLE T ADD CODE VARCHAR(10)"),
        QStringLiteral("UPDATE T SET CODE = %1").arg(temp),
        QStringLiteral("ALTER TABLE T ALTER COLUMN CODE SET NOT NULL"),
    };
    const QString recovered =
        QStringLiteral(
            "ATTENTION: The temporary column \"%1\" of table \"T\", left by an interrupted upgrade of column "
            "\"CODE\", is gone and its values are in that column")
            .arg(temp);
    // Each case stops after its count of steps, from 2 (temporary column added and described) to 7
    // (CODE already required).
    const struct {
        const char* state;
        int steps;
    } cases[] = {
        {"the temporary column added and marked", 2}, {"the values copied into it", 3}, {"the column dropped", 4},
        {"the column added again, empty", 5},         {"the values copied back", 6},    {"the column made required", 7},
    };
    const QList<Field> initialFields = fields;
    for (TUpgradeMode mode : {umTempTables, umAlterTable}) {
        for (const auto& [state, count] : cases) {
            SCOPED_TRACE(std::string(mode == umAlterTable ? "ALTER TABLE, " : "temporary copy, ") + state);
            fields = initialFields;
            Update(mode);
            // A description of another column, longer than any column name, is no temporary column's.
            Exec({QStringLiteral("INSERT INTO T (ID, NAME, CODE) VALUES (1, 'a', 'c1')"),
                  QStringLiteral("INSERT INTO T (ID, NAME, CODE) VALUES (2, 'b', 'c2')"),
                  QStringLiteral("COMMENT ON COLUMN T.NAME IS '%1'").arg(QString(200, QLatin1Char('n')))});
            // mid(0, count) takes the first count steps.
            Exec(steps.mid(0, count));
            manager.ReopenMetadata();
            fields[2].required = true;
            // After step 4, CODE is gone and its values live only in the temporary column. A
            // script-only update reports this as the second log line and leaves the columns as
            // they were.
            if (count == 4) {
                const QString columns = Columns();
                Update(mode, false);
                EXPECT_EQ(Log().value(1),
                          QStringLiteral("Table \"T\" holds the temporary column \"%1\", left by an interrupted "
                                         "upgrade of column \"CODE\": the table is put right when the upgrade is "
                                         "executed")
                              .arg(temp));
                EXPECT_EQ(Columns(), columns);
            }
            // The executed update then recovers on both roads and logs only the single recovery
            // line.
            Update(mode);
            EXPECT_EQ(Log(), QStringList{recovered});
            EXPECT_EQ(Verify(), QStringList());
            EXPECT_EQ(Rows(QStringLiteral("SELECT ID, CODE FROM T ORDER BY ID")), QStringLiteral("1|c1;2|c2"));
            EXPECT_FALSE(Columns().contains(temp)) << Columns().toStdString();
            Exec({QStringLiteral("DROP TABLE T")});
            manager.ReopenMetadata();
        }
    }
}

// A failure once the table is dropped puts it back as it was, with its rows and indexes; the log
// names it.
TEST_F(TablesTest, FailureAfterTheDropPutsTheTableBack)
{
    Update(umTempTables);
    Exec({QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'kept')")});
    const QString columns = Columns();
    const QString tableIndexes = Indexes();
    // A new required column without a default cannot take the old rows.
    fields << Field{"REQ", ftInteger, 0, true, ""};
    Update(umTempTables);
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("ERROR: Creation / update of table \"T\" failed "));
    // Only the end of the line is fixed; the text before it comes from the failure.
    EXPECT_TRUE(log[1].endsWith(QLatin1String("\r\nTable \"T\" was put back as it was, with its rows")))
        << log[1].toStdString();
    manager.ReopenMetadata();
    EXPECT_EQ(Columns(), columns);
    EXPECT_EQ(Indexes(), tableIndexes);
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, NAME FROM T")), QStringLiteral("1|kept"));
    // The temporary copy APP_T is removed after T is put back.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'APP_T'")),
              QStringLiteral("0"));
}

// A table the database refuses to make stops the rebuild before anything is dropped.
TEST_F(TablesTest, RefusedDefinitionDropsNothing)
{
    Update(umTempTables);
    Exec({QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'kept')")});
    const QString columns = Columns();
    // SELECT is a reserved word in SQL, so the new table cannot be created, and the rebuild stops
    // before T is dropped.
    fields << Field{"SELECT", ftInteger, 0, false, ""};
    Update(umTempTables);
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("ERROR: Creation / update of table \"T\" failed "));
    // Nothing was carried out, so the script holds no statement.
    EXPECT_EQ(Statements(manager), QStringList());
    manager.ReopenMetadata();
    EXPECT_EQ(Columns(), columns);
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, NAME FROM T")), QStringLiteral("1|kept"));
}

// A renamed column keeps its values on both roads.
TEST_F(TablesTest, RenamedColumnKeepsItsValuesOnBothRoads)
{
    // Only the primary key remains, so no index covers the renamed column.
    indexes = {{"PK_T", "ID", ixPrimary | ixUnique}};
    const QList<Field> original = fields;
    for (TUpgradeMode mode : {umTempTables, umAlterTable}) {
        SCOPED_TRACE(mode == umAlterTable ? "ALTER TABLE" : "temporary copy");
        fields = original;
        Update(mode);
        Exec({QStringLiteral("INSERT INTO T (ID, NAME, CODE) VALUES (1, '+39 02 1234', 'c')")});
        // Same type, size and default under a new name, so both roads keep the value in
        // PHONENUMBER.
        fields[1].name = "PHONENUMBER";
        Update(mode);
        EXPECT_EQ(Log(), QStringList());
        EXPECT_EQ(Verify(), QStringList());
        EXPECT_EQ(Rows(QStringLiteral("SELECT ID, PHONENUMBER, CODE FROM T")), QStringLiteral("1|+39 02 1234|c"));
        Exec({QStringLiteral("DROP TABLE T")});
        manager.ReopenMetadata();
    }
}

TEST_F(TablesTest, FailedAlterTableIsLoggedAndUndone)
{
    Update(umAlterTable);
    Exec({QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'kept')")});
    const QString before = Columns();
    // The database refuses the new required column when it commits it.
    fields << Field{"REQ", ftInteger, 0, true, ""};
    Update(umAlterTable);
    // Four lines: the general error, the database's message, what stayed done, and what failed.
    ASSERT_EQ(Log().size(), 4) << Log().join(u'\n').toStdString();
    EXPECT_EQ(Log()[0], QStringLiteral("ERROR: Creation / update of table \"T\" failed "));
    EXPECT_EQ(Log().mid(2), (QStringList{QStringLiteral("Done on table \"T\" and kept in the database: no change"),
                                         QStringLiteral("Failed on table \"T\": adding field REQ")}));
    EXPECT_EQ(Columns(), before);
    // The next table finds the connection ready.
    fields.removeLast();
    // CODE is widened so the update has a real change to carry out on the same connection.
    fields[2].size = 30;
    Update(umAlterTable);
    EXPECT_EQ(Log(), QStringList());
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, NAME FROM T")), QStringLiteral("1|kept"));
}

// An upgrade by ALTER TABLE that the database stops says what stays done, what failed and what
// was not done, each as isql-fb then reads the table: the drop committed before the error stays,
// the widening run since is rolled back with the refused change, the new index is never made.
TEST_F(TablesTest, AStoppedAlterTableLogNamesWhatStayedWhatFailedAndWhatWasNotDone)
{
    fields = {{"ID", ftInteger, 0, true, ""},
              {"NAME", ftString, 40, false, ""},
              {"CODE", ftString, 10, false, ""},
              {"PHONE", ftString, 20, false, ""},
              {"NOTES", ftString, 100, false, ""}};
    indexes = {{"PK_T", "ID", ixPrimary | ixUnique}};
    Update(umAlterTable);
    ASSERT_EQ(Log(), QStringList());
    Exec({QStringLiteral("INSERT INTO T (ID, NAME, CODE, PHONE, NOTES) VALUES (1, 'Acme', 'A1', '555-0100', 'n')")});
    // NOTES is dropped, CODE widened from 10 to 30, and PHONE turned from VARCHAR(20) into
    // INTEGER, whose conversion of '555-0100' fails. An index is also added. The drop is reported
    // done, the PHONE change failed, and the CODE change and the index not done.
    fields = {{"ID", ftInteger, 0, true, ""},
              {"NAME", ftString, 40, false, ""},
              {"CODE", ftString, 30, false, ""},
              {"PHONE", ftInteger, 0, false, ""}};
    indexes << Index{"IX_T_NAME", "NAME", {}};
    Update(umAlterTable);
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 6) << log.join(u'\n').toStdString();
    EXPECT_EQ(log[0], QStringLiteral("ERROR: Creation / update of table \"T\" failed "));
    // The second line is the database's message, which names PHONE.
    EXPECT_TRUE(log[1].contains(QStringLiteral("PHONE"))) << log[1].toStdString();
    EXPECT_EQ(log.mid(2), (QStringList{
                              QStringLiteral("Done on table \"T\" and kept in the database: dropping field NOTES"),
                              QStringLiteral("Failed on table \"T\": changing field PHONE"),
                              QStringLiteral("Not done on table \"T\": changing field CODE, creating index IX_T_NAME"),
                              QStringLiteral("The change of field PHONE failed with ALTER TABLE: the upgrade through a "
                                             "copy of the table makes it (untick Use \"Alter Table\")"),
                          }));

    manager.SQLMetaData()->Close();
    folder.Write(QStringLiteral("check.sql"), "SHOW TABLE T;\nSHOW INDEX T;\nSELECT PHONE FROM T;\n");
    const test::IsqlResult isql =
        test::RunIsql(folder.File(QStringLiteral("test.fdb")), folder.File(QStringLiteral("check.sql")));
    ASSERT_EQ(isql.ExitCode, 0) << isql.Errors.toStdString();
    // Matches a pattern only at the start of a line of isql's output, so a column name inside
    // other text does not count.
    const auto column = [&isql](const char* pattern) {
        return isql.Output.contains(QRegularExpression(QStringLiteral("(^|\n)") + QLatin1String(pattern)));
    };
    EXPECT_FALSE(column("NOTES\\s")) << isql.Output.toStdString();
    // PHONE kept its old type because its change failed, and CODE is still 10 because the widening
    // was rolled back.
    EXPECT_TRUE(column("PHONE\\s+VARCHAR\\(20\\)")) << isql.Output.toStdString();
    EXPECT_TRUE(column("CODE\\s+VARCHAR\\(10\\)")) << isql.Output.toStdString();
    EXPECT_FALSE(isql.Output.contains(QStringLiteral("IX_T_NAME"))) << isql.Output.toStdString();
    EXPECT_TRUE(isql.Output.contains(QStringLiteral("555-0100"))) << isql.Output.toStdString();
}

TEST_F(TablesTest, EmptyTableIsMadeAnewWithoutCopyOrProgress)
{
    // T is created without rows, so widening CODE below needs no copy of the rows.
    Update(umTempTables);
    fields[2].size = 30;
    QStringList progress;
    manager.ClearResults();
    // The callback collects every progress text and answers true each time.
    manager.UpdateTable(umTempTables, QStringLiteral("T"), QStringLiteral("T"), {}, true, false, false, true,
                        [&](const QString& text, int) {
                            progress << text;
                            return true;
                        });
    EXPECT_EQ(progress, QStringList());
    const QStringList script = Statements(manager);
    // Four statements: DROP and CREATE of T, then presumably the restored key and index, with no
    // copy between them.
    ASSERT_EQ(script.size(), 4);
    EXPECT_EQ(script[0], QStringLiteral("DROP TABLE T"));
    EXPECT_TRUE(script[1].startsWith(QLatin1String("CREATE TABLE\r\nT(")));
    EXPECT_EQ(Verify(), QStringList());
}

TEST_F(TablesTest, FirebirdRequirementChange)
{
    Update(umAlterTable);
    Exec({QStringLiteral("INSERT INTO T (ID, NAME, CODE) VALUES (1, 'a', NULL)"),
          QStringLiteral("INSERT INTO T (ID, NAME, CODE) VALUES (2, 'b', NULL)"),
          QStringLiteral("INSERT INTO T (ID, NAME, CODE) VALUES (3, 'c', 'x')")});
    const QString before = Columns();
    fields[2].required = true;

    // Rows holding NULL stop it before any statement.
    Update(umAlterTable);
    // The report lines close both failures of this test, so they are built once.
    const QStringList report{QStringLiteral("Done on table \"T\" and kept in the database: no change"),
                             QStringLiteral("Failed on table \"T\": changing field CODE")};
    EXPECT_EQ(Log(), QStringList({QStringLiteral("ERROR: Creation / update of table \"T\" failed "),
                                  QStringLiteral("Field T.CODE cannot become required: 2 rows hold NULL in it")}) +
                         report);
    EXPECT_EQ(Statements(manager), QStringList());
    EXPECT_EQ(Columns(), before);

    // A copy back that fails once: the column comes back as it was, the temporary one goes.
    Exec({QStringLiteral("UPDATE T SET CODE = 'y' WHERE CODE IS NULL"),
          QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused'"), QStringLiteral("CREATE SEQUENCE G_UPDATES"),
          QStringLiteral("CREATE TRIGGER T_REFUSE FOR T BEFORE UPDATE AS BEGIN "
                         "IF (GEN_ID(G_UPDATES, 1) = 4) THEN EXCEPTION E_REFUSED; END")});
    // G_UPDATES goes up once per updated row. With 3 rows, copying CODE into the temporary column
    // takes values 1 to 3, and the first row of the copy back reaches 4, so the trigger refuses
    // it. The next run starts at 5 and is never refused.
    Update(umAlterTable);
    ASSERT_EQ(Log().size(), 4);
    EXPECT_TRUE(Log()[1].contains(QLatin1String("refused"))) << Log()[1].toStdString();
    EXPECT_EQ(Log().mid(2), report);
    // CODE is now last, because it was dropped and added again, and it is still optional with
    // length 10. The temporary column is gone and the values are back.
    EXPECT_EQ(Columns(), QStringLiteral("ID|1|4;NAME|0|20;OLD|0|4;CODE|0|10"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODE FROM T ORDER BY ID")), QStringLiteral("y;y;x"));

    // Then through: the values kept, no temporary column left, in this order.
    Update(umAlterTable);
    EXPECT_EQ(Log(), QStringList());
    // The values are copied out and committed before CODE is dropped. They are copied back and
    // committed before SET NOT NULL, and the temporary column is dropped last.
    EXPECT_EQ(
        WithoutTimestamp(Statements(manager)),
        (QStringList{
            QStringLiteral("ALTER TABLE T\r\n  ADD F# VARCHAR(10)  "), QStringLiteral("UPDATE T\r\n  SET F# = CODE"),
            QStringLiteral("COMMIT"), QStringLiteral("ALTER TABLE T\r\n  DROP CODE"),
            QStringLiteral("ALTER TABLE T\r\n  ADD CODE VARCHAR(10)  "), QStringLiteral("UPDATE T\r\n  SET CODE = F#"),
            QStringLiteral("COMMIT"), QStringLiteral("ALTER TABLE T ALTER COLUMN CODE SET NOT NULL"),
            QStringLiteral("ALTER TABLE T\r\n  DROP F#")}));
    // CODE now has the NOT NULL flag 1, still in last place.
    EXPECT_EQ(Columns(), QStringLiteral("ID|1|4;NAME|0|20;OLD|0|4;CODE|1|10"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODE FROM T ORDER BY ID")), QStringLiteral("y;y;x"));
}

TEST_F(TablesTest, RenamesOnlyWhenEveryDifferenceIsAPureRename)
{
    // One target dictionary and the statements expected to reach it from the starting table.
    struct Case {
        const char* title;
        QList<Field> fields;
        QStringList statements;
        const char* rows;  // ID and the second column
    };
    // Only the first two cases are pure renames. Widening, a change of another column's type, or a
    // new position turns the rename into an add and a drop, so the renamed column starts empty. In
    // the moved-column case the second column is CODE, which keeps 'c'.
    const Case cases[] = {
        {"pure rename",
         {{"ID", ftInteger, 0, true, ""},
          {"TITLE", ftString, 20, false, "x"},
          {"CODE", ftString, 10, false, ""},
          {"OLD", ftInteger, 0, false, ""}},
         {QStringLiteral("ALTER TABLE T\r\n  ALTER COLUMN NAME TO TITLE")},
         "1|a"},
        {"rename and another column's change follow in one run",
         {{"ID", ftInteger, 0, true, ""},
          {"TITLE", ftString, 20, false, "x"},
          {"CODE", ftString, 30, false, ""},
          {"OLD", ftInteger, 0, false, ""}},
         {QStringLiteral("ALTER TABLE T\r\n  ALTER COLUMN NAME TO TITLE"),
          QStringLiteral("ALTER TABLE T ALTER COLUMN CODE TYPE VARCHAR(30)")},
         "1|a"},
        {"renamed and wider: added and dropped",
         {{"ID", ftInteger, 0, true, ""},
          {"TITLE", ftString, 30, false, "x"},
          {"CODE", ftString, 10, false, ""},
          {"OLD", ftInteger, 0, false, ""}},
         {QStringLiteral("ALTER TABLE T\r\n  ADD TITLE VARCHAR(30) default 'x' "),
          QStringLiteral("ALTER TABLE T\r\n  DROP NAME")},
         "1|"},
        {"one pure rename beside a changed name with another type",
         {{"ID", ftInteger, 0, true, ""},
          {"TITLE", ftString, 20, false, "x"},
          {"CODE", ftString, 10, false, ""},
          {"QTY", ftSmallint, 0, false, ""}},
         {QStringLiteral("ALTER TABLE T\r\n  ADD TITLE VARCHAR(20) default 'x' "),
          QStringLiteral("ALTER TABLE T\r\n  ADD QTY SMALLINT  "), QStringLiteral("ALTER TABLE T\r\n  DROP NAME"),
          QStringLiteral("ALTER TABLE T\r\n  DROP OLD")},
         "1|"},
        {"a moved column",
         {{"ID", ftInteger, 0, true, ""},
          {"CODE", ftString, 10, false, ""},
          {"TITLE", ftString, 20, false, "x"},
          {"OLD", ftInteger, 0, false, ""}},
         {QStringLiteral("ALTER TABLE T\r\n  ADD TITLE VARCHAR(20) default 'x' "),
          QStringLiteral("ALTER TABLE T\r\n  DROP NAME")},
         "1|c"},
    };
    // No index on the renamed columns.
    indexes = {{"PK_T", "ID", ixPrimary | ixUnique}};
    const QList<Field> original = fields;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fields = original;
        Update(umAlterTable);
        // The row gives NAME 'a', so a kept value shows as "1|a" under the new name.
        Exec({QStringLiteral("INSERT INTO T (ID, NAME, CODE) VALUES (1, 'a', 'c')")});
        fields = c.fields;
        Update(umAlterTable);
        EXPECT_EQ(Log(), QStringList());
        EXPECT_EQ(Statements(manager), c.statements);
        EXPECT_EQ(Verify(), QStringList());
        // The second column is read by its new name from the case's own fields.
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT ID, ") + QString::fromLatin1(c.fields[1].name) + QStringLiteral(" FROM T")),
            QString::fromLatin1(c.rows));
        Exec({QStringLiteral("DROP TABLE T")});
        manager.ReopenMetadata();
    }
}

TEST_F(TablesTest, DefaultsAndTheirFailures)
{
    // SEEN's default is an expression, so the stored default has to be compared as text with the
    // dictionary's.
    fields << Field{"SEEN", ftDateTime, 0, false, "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)"};
    Update(umAlterTable);
    // A keyword written otherwise is no change; a literal whose letters change case is one.
    Exec({QStringLiteral("ALTER TABLE T ALTER COLUMN SEEN SET DEFAULT current_timestamp")});
    // NAME's default changes only in case, from 'x' to 'X'. That is a real change. SEEN's default,
    // rewritten in lower case above, is not, so only NAME gets DROP and SET DEFAULT.
    fields[1].defaultValue = "X";
    Update(umAlterTable);
    EXPECT_EQ(Log(), QStringList());
    EXPECT_EQ(Statements(manager),
              (QStringList{QStringLiteral("ALTER TABLE T\r\nALTER COLUMN NAME\r\nDROP DEFAULT"),
                           QStringLiteral("ALTER TABLE T\r\nALTER COLUMN NAME\r\nSET DEFAULT 'X'\r\n")}));
    EXPECT_EQ(Verify(), QStringList());

    // A default that cannot be set is a counted error; the other changes go on.
    fields[3].defaultValue = "NO_SUCH_THING";
    // CODE is widened in the same run, to show that the failed default does not stop the other
    // changes.
    fields[2].size = 30;
    Update(umAlterTable);
    EXPECT_EQ(manager.Errors(), 1);
    ASSERT_EQ(Log().size(), 1);
    EXPECT_TRUE(Log()[0].startsWith(QLatin1String("ERROR: "))) << Log()[0].toStdString();
    // The third entry of Columns is CODE, now 30 long despite the error.
    EXPECT_EQ(Columns().section(QLatin1Char(';'), 2, 2), QStringLiteral("CODE|0|30"));
}

// Managers that are never connected: the statements of the other systems.
class ScriptOnlyTest : public ::testing::Test {
protected:
    // Sets only the driver name on a manager that is never connected, clears its results, and
    // returns it, so a test can pick a system and call a statement builder in one expression.
    TListDBManager& On(const char* driver)
    {
        manager.SQLMetaData()->SetDriverName(QString::fromLatin1(driver));
        manager.ClearResults();
        return manager;
    }

    // The statements of AlterTable from the database's fields to the dictionary's.
    QStringList Alter(const char* driver, const QList<Field>& db, const QList<Field>& dict)
    {
        // The database side lives in a local TFieldDefs. The dictionary side goes into the
        // manager's cdsDictDefinition, which is cleared first, since lookups such as MSSQL's
        // SetNotNullSQL read it.
        On(driver);
        TFieldDefs dbDefs(nullptr);
        TStringList dbDefaults;
        AddFields(db, dbDefs, &dbDefaults);
        TFieldDefs& dictDefs = manager.cdsDictDefinition()->FieldDefs();
        dictDefs.Clear();
        TStringList dictDefaults;
        AddFields(dict, dictDefs, &dictDefaults);
        // Argument order: table, database fields, dictionary fields, dictionary defaults, database
        // defaults.
        manager.AlterTable(QStringLiteral("T"), &dbDefs, &dictDefs, dictDefaults, dbDefaults, false);
        return Statements(manager);
    }

    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
    TListDBManager manager;
};

TEST_F(ScriptOnlyTest, ColumnStatementsOfTheFiveSystems)
{
    struct Row {
        const char* driver;
        const char* add;
        const char* rename;
        const char* drop;
        const char* setNotNull;
        const char* modifyNull;
        const char* modifyType;
    };
    // The column C: VARCHAR(40), required, default 'd'.
    const Row rows[] = {
        {"NexusDB1", "", "", "ALTER TABLE T\r\n  DROP COLUMN C", "", "", ""},
        {"Interbase", "ALTER TABLE T\r\n  ADD C VARCHAR(40) default 'd'  not null",
         "ALTER TABLE T\r\n  ALTER COLUMN C TO D", "ALTER TABLE T\r\n  DROP C",
         "ALTER TABLE T ALTER COLUMN C SET NOT NULL", "", "ALTER TABLE T ALTER COLUMN C TYPE VARCHAR(40)"},
        {"MSSQL", "ALTER TABLE T\r\n  ADD C VARCHAR(40) ", "", "ALTER TABLE T\r\n  DROP COLUMN C",
         "ALTER TABLE T ALTER COLUMN C VARCHAR(40) NOT NULL", "ALTER TABLE T ALTER COLUMN C VARCHAR(40)  not null",
         "ALTER TABLE T ALTER COLUMN C VARCHAR(40)  not null"},
        {"DevartOracle", "ALTER TABLE T\r\n  ADD C varchar2(40) default 'd'  not null",
         "ALTER TABLE T\r\n  RENAME COLUMN C to D", "ALTER TABLE T\r\n  DROP COLUMN C", "",
         "ALTER TABLE T MODIFY C  not null", "ALTER TABLE T MODIFY C varchar2(40)"},
        {"DB2", "ALTER TABLE T\r\n  ADD COLUMN C VARCHAR(40) default 'd'  not null", "",
         "ALTER TABLE T\r\n  DROP COLUMN C", "", "ALTER TABLE T ALTER COLUMN C VARCHAR(40)  not null",
         "ALTER TABLE T ALTER COLUMN C VARCHAR(40)  not null"},
    };
    const QString t = QStringLiteral("T");
    const QString c = QStringLiteral("C");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.driver);
        TListDBManager& m = On(row.driver);
        m.cdsDictDefinition()->FieldDefs().Clear();
        // A required VARCHAR(40) in the dictionary definition, which MSSQL's SetNotNullSQL looks
        // up by name.
        const TFieldDef& field = *m.cdsDictDefinition()->FieldDefs().Add(c, ftString, 40, true);
        // ColumnSpec splits the column into type, default and null texts, which AddColumnSQL then
        // joins per system.
        const auto parts = m.ColumnSpec(&field, false, QStringLiteral("'d'"));
        EXPECT_EQ(m.AddColumnSQL(t, c, parts.typeText, parts.defaultText, parts.nullText),
                  QString::fromLatin1(row.add));
        EXPECT_EQ(m.RenameColumnSQL(t, c, QStringLiteral("D")), QString::fromLatin1(row.rename));
        EXPECT_EQ(m.DropColumnSQL(t, c), QString::fromLatin1(row.drop));
        // The copy of a column's values is the same UPDATE on all five systems.
        EXPECT_EQ(m.CopyColumnSQL(t, c, QStringLiteral("D")), QStringLiteral("UPDATE T\r\n  SET C = D"));
        EXPECT_EQ(m.SetNotNullSQL(t, c), QString::fromLatin1(row.setNotNull));
        EXPECT_EQ(m.ModifyNullSQL(t, c, field), QString::fromLatin1(row.modifyNull));
        EXPECT_EQ(m.ModifyTypeSQL(t, c, field), QString::fromLatin1(row.modifyType));
    }
    // The null clause: none on Firebird for an optional column, none when not wanted.
    TFieldDef optional;
    // Only the type is set, so the column counts as optional.
    optional.DataType = ftInteger;
    // Firebird writes no null clause for an optional column. MSSQL writes " null" unless the
    // second argument asks for none.
    EXPECT_EQ(On("Interbase").ColumnSpec(&optional, false, {}).nullText, QString());
    EXPECT_EQ(On("MSSQL").ColumnSpec(&optional, false, {}).nullText, QStringLiteral(" null"));
    EXPECT_EQ(On("MSSQL").ColumnSpec(&optional, true, {}).nullText, QString());
    EXPECT_EQ(test::ErrorOf([&] { manager.ColumnSpec(nullptr, false, {}); }),
              QStringLiteral("Exception: Error building field definition string: FieldDef is not assigned"));
    // MSSQL's NOT NULL statement needs the column's type, so a name missing from the dictionary
    // definition raises an exception.
    EXPECT_EQ(test::ErrorOf([&] { On("MSSQL").SetNotNullSQL(t, QStringLiteral("NONE")); }),
              QStringLiteral("Exception: Cannot retrieve definition informations for field T.NONE"));
}

TEST_F(ScriptOnlyTest, AlterTableOnTheOtherSystems)
{
    // The database table: a required ID and an optional VARCHAR(20) NAME.
    const QList<Field> db = {{"ID", ftInteger, 0, true, ""}, {"NAME", ftString, 20, false, ""}};
    // Microsoft SQL Server: the default as a named constraint, then the requirement.
    EXPECT_EQ(Alter("MSSQL", db, {db[0], db[1], {"C", ftInteger, 0, true, "0"}}),
              (QStringList{QStringLiteral("ALTER TABLE T\r\n  ADD C INTEGER "),
                           QStringLiteral("ALTER TABLE T\r\nADD CONSTRAINT DF_T_C\r\nDEFAULT 0 FOR C\r\n"),
                           QStringLiteral("ALTER TABLE T ALTER COLUMN C INTEGER NOT NULL")}));
    // Oracle renames; DB2 has no rename statement, so the column is added and dropped.
    const QList<Field> renamed = {db[0], {"TITLE", ftString, 20, false, ""}};
    EXPECT_EQ(Alter("DevartOracle", db, renamed),
              (QStringList{QStringLiteral("ALTER TABLE T\r\n  RENAME COLUMN NAME to TITLE")}));
    // DB2 adds TITLE and drops NAME, so NAME's values are not carried over.
    EXPECT_EQ(Alter("DB2", db, renamed),
              (QStringList{QStringLiteral("ALTER TABLE T\r\n  ADD COLUMN TITLE VARCHAR(20)   null"),
                           QStringLiteral("ALTER TABLE T\r\n  DROP COLUMN NAME")}));
    // NexusDB cannot add a column: the table stops, nothing scripted as done.
    EXPECT_EQ(test::ErrorOf([&] { Alter("NexusDB1", db, renamed); }),
              QStringLiteral("EDatabaseError: Step AddColumn of field TITLE has no statement for TSQLNexusDB"));
    // The exception came before any statement was scripted, so nothing is recorded as done.
    EXPECT_EQ(Statements(manager), QStringList());
    // A missing set of database fields is refused before any comparison.
    EXPECT_EQ(test::ErrorOf([&] {
                  manager.AlterTable(QStringLiteral("T"), nullptr, &manager.cdsDictDefinition()->FieldDefs(), {}, {},
                                     false);
              }),
              QStringLiteral("Exception: Unable to evolve field definition: source or destination definitions are "
                             "missing"));
}

}  // namespace
