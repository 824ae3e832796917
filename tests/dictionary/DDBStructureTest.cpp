// The dictionary-driven build on real embedded databases: small dictionaries written as files,
// opened as the program opens them, built, upgraded and verified.
#include "DDBStructure.h"
#include "DbManagerFixture.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "DictionaryTestRepository.h"
#include "UTrgUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace corvix;
using test::DictFieldShape;
using test::DictObject;
using test::ErrorOf;

namespace {

// What CreateDB is asked for; by default everything but the data folders, executed.
struct BuildOptions {
    // Chooses the road CreateDB builds or upgrades by; the rebuild loop of the first test tries
    // umAlterTable and umTempTables in turn over one built database.
    TUpgradeMode mode = umAlterTable;
    // Set by the tests on framework classes made with PermaTable, where the references' keys and
    // the system triggers are expected to be built.
    bool forPermaObjects = false;
    // Views, procedures, relations, triggers and scripts are each a step of their own; tablesOnly
    // turns all five off, leaving only the tables.
    bool views = true;
    bool procedures = true;
    bool relations = true;
    bool triggers = true;
    bool scripts = true;
    // Imports the packets of the folder's TablesToCopy subfolder; a packet named after a table the
    // dictionary lacks makes the build answer false.
    bool tablesToCopy = false;
    // False gives a script-only build: the statements are only gathered in GetSQLScript and the
    // database is left as it was.
    bool execute = true;
    // Empty builds every table; ScriptOnlyBuildCreatesOnlyWhatTheDatabaseLacks sets "HELD" to make
    // that one table alone before its script-only run.
    QString table;
    QString module;
};

// In module Sales, of base class TPermaObject; a table name is set only when phName is given,
// otherwise the tests expect the class name without its leading T, so TCustomer gives CUSTOMER.
DictObject Table(const QString& name, int idHelp, const QString& phName = {})
{
    DictObject table = test::DictTable(name, QStringLiteral("TPermaObject"), QStringLiteral("Sales"), idHelp);
    if (!phName.isEmpty())
        table.Set("TabPhName", phName);
    return table;
}

// A class of the framework: its Id inherited from the base class.
DictObject PermaTable(const QString& name, int idHelp, const QString& phName = {})
{
    // The Id field added here is of type 1, 32 long, required and inherited; tests insert CLASS
    // and ID into such tables, so both are columns of the built table.
    DictObject table = Table(name, idHelp, phName);
    test::AddDictField(table, DictFieldShape(QStringLiteral("Id"), 1).Length(32).Require().Inherit());
    return table;
}

// Returns the added field so a caller may shape it further; length 0 is for types the tests give
// no length, and required is set only when asked.
DictObject& Field(DictObject& table, const QString& name, int type, int length = 0, bool required = false)
{
    DictFieldShape shape(name, type);
    shape.Length(length);
    if (required)
        shape.Require();
    return test::AddDictField(table, shape);
}

// Customers and their orders (table ORDERS of class TSale, a key of two fields on the
// customer), two views, an ordinary procedure over a view and a system procedure a view reads,
// a trigger and scripts of the four kinds.
QList<DictObject> Shop()
{
    // CUSTOMER's key is of two fields, ID and CODE, and both are required, as the columns of a
    // primary key must be NOT NULL in the database.
    DictObject customer = Table(QStringLiteral("TCustomer"), 1);
    Field(customer, QStringLiteral("Id"), 1, 10, true);
    Field(customer, QStringLiteral("Code"), 1, 10, true);
    Field(customer, QStringLiteral("Name"), 1, 40);
    test::AddDictIndex(customer, QStringLiteral("PK_CUSTOMER"), QStringLiteral("ID;CODE"), true, true);

    // Class TSale and table ORDERS differ on purpose: the expected progress names the class for
    // relations and triggers and the table for table steps.
    DictObject order = Table(QStringLiteral("TSale"), 2, QStringLiteral("ORDERS"));
    Field(order, QStringLiteral("Id"), 1, 10, true);
    Field(order, QStringLiteral("CustId"), 1, 10);
    Field(order, QStringLiteral("CustCode"), 1, 10);
    test::AddDictIndex(order, QStringLiteral("PK_ORDERS"), QStringLiteral("ID"), true, true);
    // The master list " ID ; CODE" carries spaces around its separator; ForeignKeys still expects
    // ORDERS(CUSTID,CUSTCODE), so the names are taken trimmed.
    test::AddDictRelation(order, QStringLiteral("ORDERS_CUST"), QStringLiteral("CUSTOMER"),
                          QStringLiteral("CUSTID;CUSTCODE"), QStringLiteral("ID ; CODE"));
    // Upper-cases CUSTCODE on insert: the test writes 'abc' and expects 'ABC' both right after the
    // build and after each rebuild.
    test::AddDictTrigger(order, QStringLiteral("ORDERS_BI"), QStringLiteral("GEN"),
                         QStringLiteral("ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.CUSTCODE = "
                                        "UPPER(NEW.CUSTCODE); END"));
    // V_STAMP reads P_QXF$STAMP, so that procedure must exist before the view is made and go after
    // it is dropped; S_ACT_NOWHERE, of kind ACT with no table and no SQL in its text, never shows
    // in the expected progress and logs nothing.
    return {
        customer,
        order,
        test::DictView(QStringLiteral("V_ORDERS"), QStringLiteral("Sales"), 1,
                       QStringLiteral("CREATE VIEW V_ORDERS AS SELECT ID FROM ORDERS")),
        test::DictView(QStringLiteral("V_STAMP"), QStringLiteral("Sales"), 2,
                       QStringLiteral("CREATE VIEW V_STAMP (S) AS SELECT S FROM P_QXF$STAMP")),
        test::DictStoredProc(QStringLiteral("P_COUNT"), QStringLiteral("Sales"), 1,
                             QStringLiteral("RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM V_ORDERS INTO :N; "
                                            "SUSPEND; END")),
        test::DictStoredProc(QStringLiteral("P_QXF$STAMP"), QStringLiteral("Sales"), 2,
                             QStringLiteral("RETURNS (S INTEGER) AS BEGIN S = 1; SUSPEND; END")),
        test::DictScript(QStringLiteral("S_BCD"), QStringLiteral("Sales"), 1, QStringLiteral("BCD"), {},
                         QStringLiteral("EXECUTE BLOCK AS BEGIN END")),
        test::DictScript(QStringLiteral("S_BCT"), QStringLiteral("Sales"), 2, QStringLiteral("BCT"),
                         QStringLiteral("CUSTOMER"), QStringLiteral("EXECUTE BLOCK AS BEGIN END")),
        test::DictScript(QStringLiteral("S_ACT"), QStringLiteral("Sales"), 3, QStringLiteral("ACT"),
                         QStringLiteral("ORDERS"), QStringLiteral("UPDATE ORDERS SET CUSTCODE = UPPER(CUSTCODE)")),
        test::DictScript(QStringLiteral("S_ACT_NOWHERE"), QStringLiteral("Sales"), 4, QStringLiteral("ACT"), {},
                         QStringLiteral("NOT SQL AT ALL")),
        test::DictScript(QStringLiteral("S_ACD"), QStringLiteral("Sales"), 5, QStringLiteral("ACD"), {},
                         QStringLiteral("UPDATE ORDERS SET CUSTCODE = CUSTCODE WHERE 1 = 0")),
    };
}

// Each test gets its own dictionary folder and embedded database from DbManagerTestOf, with the
// manager under test as manager.
class BuildTest : public test::DbManagerTestOf<TdmDBStructure> {
protected:
    // The settings file and the lookup objects go into the folder before any dictionary is opened,
    // so OpenDictionary only adds a test's own objects.
    BuildTest()
    {
        dicttest::StartDictionary();
        folder.Write(QStringLiteral("Corvix.ini"), test::DictSettingsFileText());
        for (const DictObject& lookup : test::DictLookupObjects())
            test::WriteDictObject(folder.Path(), lookup);
        // Called both here and in the destructor so no test sees trigger templates another test
        // left.
        ClearTriggerTemplates();
    }
    ~BuildTest() override { ClearTriggerTemplates(); }

    // Writes the objects, opens the folder and the database.
    void OpenDictionary(const QList<DictObject>& objects)
    {
        // Objects are written into the fixture's folder beside the lookups; a name written twice
        // replaces the earlier file.
        for (const DictObject& object : objects)
            test::WriteDictObject(folder.Path(), object);
        // The order counts: the folder is opened, its connector handed to the manager, then the
        // database opened; a manager without a connector fails with an assertion, as
        // LookupsCountsAndRegistration shows.
        dictionary.Open(folder.Path());
        manager.SetDictionaryParams(folder.Path(), QStringLiteral("dbxconnections.ini"), dictionary.Connector());
        Open();
    }

    // Progress is cleared first so it holds only this build's steps; the three false constants of
    // CreateDB stay as they stand in every call.
    bool Build(const BuildOptions& o = {})
    {
        progress.clear();
        return manager.CreateDB(o.mode, o.forPermaObjects, false, false, o.views, o.procedures, o.relations, o.triggers,
                                o.scripts, o.tablesToCopy, false, false, o.execute, o.table, o.module, Recorder());
    }

    // Records the progress steps that advance.
    TVtProgressEvent Recorder()
    {
        // Only steps numbered 1 are recorded, so each operation shows once; answering true never
        // cancels, while a false answer ends the build, as stopAtOrders shows.
        return [this](const QString& operation, int step) {
            if (step == 1)
                progress << operation;
            return true;
        };
    }

    // %1 is the system table, %2 the name column, %3 an extra condition; system objects are left
    // out and names trimmed and sorted, so a comparison does not hang on creation order. The
    // default "1 = 1" keeps every row.
    QString Names(const QString& table, const QString& column, const QString& where = QStringLiteral("1 = 1"))
    {
        return Rows(QStringLiteral("SELECT TRIM(%2) FROM %1 WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND %3 ORDER BY 1")
                        .arg(table, column, where));
    }
    // Tables and views share RDB$RELATIONS; only a view has view BLR, and that splits the two.
    QString Tables() { return Names("RDB$RELATIONS", "RDB$RELATION_NAME", "RDB$VIEW_BLR IS NULL"); }
    QString Views() { return Names("RDB$RELATIONS", "RDB$RELATION_NAME", "RDB$VIEW_BLR IS NOT NULL"); }
    QString Procedures() { return Names("RDB$PROCEDURES", "RDB$PROCEDURE_NAME"); }
    QString Triggers() { return Names("RDB$TRIGGERS", "RDB$TRIGGER_NAME"); }
    // Each foreign key as "NAME:TABLE(COLUMNS)", the columns in key order.
    QString ForeignKeys()
    {
        // One row per key segment, "NAME:TABLE" then the field, ordered by constraint and then by
        // segment position.
        const QString rows = Rows(QStringLiteral(
            "SELECT TRIM(c.RDB$CONSTRAINT_NAME) || ':' || TRIM(c.RDB$RELATION_NAME), TRIM(s.RDB$FIELD_NAME) FROM "
            "RDB$RELATION_CONSTRAINTS c JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME WHERE "
            "c.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' ORDER BY c.RDB$CONSTRAINT_NAME, s.RDB$FIELD_POSITION"));
        // Segments are grouped per key, the map keeping keys sorted by name:
        // "ORDERS_CUST:ORDERS|CUSTID;ORDERS_CUST:ORDERS|CUSTCODE" becomes
        // "ORDERS_CUST:ORDERS(CUSTID,CUSTCODE)"; no rows give an empty string.
        QMap<QString, QStringList> keys;
        for (const QString& row : rows.split(u';', Qt::SkipEmptyParts))
            keys[row.section(u'|', 0, 0)] << row.section(u'|', 1);
        QStringList texts;
        for (auto key = keys.cbegin(); key != keys.cend(); ++key)
            texts << key.key() + u'(' + key.value().join(u',') + u')';
        return texts.join(u';');
    }
    // The statements of the SQL script, separators and blank lines left out.
    QStringList Script() const
    {
        // Blank lines and separator lines are dropped, so each remaining line is taken as one
        // statement, which may itself span lines joined by CRLF.
        QStringList statements;
        for (const QString& line : manager.GetSQLScript()->ToStringList())
            if (!line.isEmpty() && line != manager.SQLScriptSeparator())
                statements << line;
        return statements;
    }

    // Each member holds a global with a setter for it; tests here change ProgramSettings, such as
    // AutoClassFields, and the dictionary folder through them.
    test::Override<WexgGlobal::TProgramSettings> settings{
        WexgGlobal::ProgramSettings, [](const WexgGlobal::TProgramSettings& s) { WexgGlobal::ProgramSettings() = s; }};
    test::Override<QString> dictionaryFolder{WexgGlobal::DictionaryDir,
                                             [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    TDictionaryFolder dictionary;
    QStringList progress;
};

// The format is read as UTF-8 and its %1 takes the name; the double quotes around names are in the
// formats themselves.
QString Quoted(const char* format, const QString& name)
{
    return QString::fromUtf8(format).arg(name);
}

// The first build runs every step on a new database; the expected list below fixes both the steps
// and their order.
TEST_F(BuildTest, BuildsEveryStepInOrderAndAgainWithNothingToLog)
{
    OpenDictionary(Shop());
    EXPECT_TRUE(Build());
    const auto script = [](const char* id) { return Quoted("Running the script %1...", id); };
    // Procedure drops go backwards, P_QXF$STAMP before P_COUNT, creates forwards; the expected
    // list holds each pair twice, once on each side of the views.
    const auto procedures = [](const char* format, bool backwards) {
        return backwards ? QStringList{Quoted(format, "P_QXF$STAMP"), Quoted(format, "P_COUNT")}
                         : QStringList{Quoted(format, "P_COUNT"), Quoted(format, "P_QXF$STAMP")};
    };
    const char* dropSp = "Deleting the Stored Procedure \"%1\" in process ...";
    const char* createSp = "Create the stored procedure \"%1\" in process ... ";
    const char* dropRelations = "Deletion of the relations for the class \"%1\" in process ...";
    const char* createRelations = "Creation / update of the relations for the class \"%1\" in process ...";
    const char* relation = "Creation of the relation \"%1\" in progress...";
    const char* dropTriggers = "Delete of trigger for the table \"%1\" in progress ...";
    const char* createTriggers = "Create the trigger for the table \"%1\" in progress ...";
    // In order: the BCD script, the drops of procedures, views, relations and triggers, each table
    // with its BCT script before and ACT script after, then procedures, views, triggers,
    // relations, and the ACD script last.
    const QStringList expected = QStringList{script("S_BCD")} + procedures(dropSp, true) +
                                 QStringList{Quoted("Deletion of logic view \"%1\" in process ...", "V_STAMP"),
                                             Quoted("Deletion of logic view \"%1\" in process ...", "V_ORDERS")} +
                                 procedures(dropSp, true) +
                                 QStringList{Quoted(dropRelations, "TCustomer"),
                                             Quoted(dropRelations, "TSale"),
                                             Quoted(relation, "ORDERS_CUST"),
                                             Quoted(dropTriggers, "TCustomer"),
                                             Quoted(dropTriggers, "TSale"),
                                             Quoted(dropTriggers, "ORDERS_BI"),
                                             Quoted("Creation / update of the table \"%1\" in process ...", "CUSTOMER"),
                                             script("S_BCT"),
                                             Quoted("Creation / update of the table \"%1\" in process ...", "ORDERS"),
                                             script("S_ACT")} +
                                 procedures(createSp, false) +
                                 QStringList{Quoted("Creating the logic view \"%1\" in process ...", "V_ORDERS"),
                                             Quoted("Creating the logic view \"%1\" in process ...", "V_STAMP"),
                                             Quoted(createTriggers, "TCustomer"),
                                             Quoted(createTriggers, "TSale"),
                                             Quoted(createTriggers, "ORDERS_BI"),
                                             Quoted(createRelations, "TCustomer"),
                                             Quoted(createRelations, "TSale"),
                                             Quoted(relation, "ORDERS_CUST")} +
                                 procedures(createSp, false) + QStringList{script("S_ACD")};
    EXPECT_EQ(progress, expected);

    // The first build skips the drops of what the new database does not hold yet.
    EXPECT_EQ(Log(), QStringList());
    // Any DROP in the first build's script would be a drop of something the new database does not
    // hold yet.
    EXPECT_FALSE(Script().join('\n').contains("DROP ")) << Script().join('\n').toStdString();
    EXPECT_EQ(Tables(), "CUSTOMER;ORDERS");
    EXPECT_EQ(Views(), "V_ORDERS;V_STAMP");
    EXPECT_EQ(Procedures(), "P_COUNT;P_QXF$STAMP");
    EXPECT_EQ(Triggers(), "ORDERS_BI");
    // The two-field key of the dictionary relation, on the class's own table.
    EXPECT_EQ(ForeignKeys(), "ORDERS_CUST:ORDERS(CUSTID,CUSTCODE)");
    // CUSTCODE goes in lower case; ORDERS_BI stores it as 'ABC', which the rebuilds must keep.
    Exec({"INSERT INTO CUSTOMER (ID, CODE) VALUES ('1', 'ABC')",
          "INSERT INTO ORDERS (ID, CUSTID, CUSTCODE) VALUES ('9', '1', 'abc')"});
    // P_COUNT counts V_ORDERS, which sees the one order just inserted.
    EXPECT_EQ(Rows("SELECT N FROM P_COUNT"), "1");

    // Built again over itself, in both modes: the drops find everything, in an order the
    // dependencies allow (the system procedure, read by a view, goes after the views).
    for (TUpgradeMode mode : {umAlterTable, umTempTables}) {
        // Each rebuild must log nothing; its script must hold every drop, since the objects exist
        // now.
        EXPECT_TRUE(Build({.mode = mode}));
        EXPECT_EQ(Log(), QStringList()) << mode;
        for (const char* drop : {"DROP PROCEDURE P_COUNT", "DROP PROCEDURE P_QXF$STAMP", "DROP VIEW V_ORDERS",
                                 "DROP VIEW V_STAMP", "DROP CONSTRAINT ORDERS_CUST", "DROP TRIGGER ORDERS_BI"})
            EXPECT_TRUE(manager.GetSQLScript()->Text().contains(drop)) << drop;
        // The row and its trigger-made value outlive the rebuild by either road, and the two-field
        // key is made again.
        EXPECT_EQ(Rows("SELECT ID, CUSTCODE FROM ORDERS"), "9|ABC") << mode;
        EXPECT_EQ(ForeignKeys(), "ORDERS_CUST:ORDERS(CUSTID,CUSTCODE)");
    }
    // A verify after both rebuilds finds nothing differing from the dictionary.
    EXPECT_TRUE(manager.VerifyDB(false, false, false, {}, {}, Recorder()));
    EXPECT_EQ(Log(), QStringList());
}

// The upgrade of a new database answers true: the drops of what it lacks are skipped, executed
// or scripted alike.
TEST_F(BuildTest, UpgradeOfANewDatabaseSucceedsAndItsScriptDropsNothing)
{
    OpenDictionary(Shop());
    // Script-only, so the database stays empty and no statement may drop; DROP CONSTRAINT sits
    // inside an ALTER TABLE, so it is looked for apart.
    EXPECT_TRUE(Build({.execute = false}));
    EXPECT_TRUE(Script().join(u'\n').contains("CREATE VIEW V_ORDERS"));
    for (const QString& statement : Script())
        EXPECT_FALSE(statement.startsWith("DROP ") || statement.contains("DROP CONSTRAINT")) << statement.toStdString();

    // The upgrade runs on the still-empty database and must answer true, leaving the views and the
    // trigger made.
    EXPECT_TRUE(manager.UpgradeDatabaseStructure(umAlterTable, false, false, false, true, {}, {}, Recorder()))
        << Log().join('\n').toStdString();
    EXPECT_EQ(Views(), "V_ORDERS;V_STAMP");
    EXPECT_EQ(Triggers(), "ORDERS_BI");
}

// A script-only build drops what the database holds when the build starts: none of the shop's
// relation and trigger on a new database, both after an executed build made them.
TEST_F(BuildTest, ScriptOnlyBuildDropsWhatTheDatabaseHoldsWhenItStarts)
{
    OpenDictionary(Shop());
    // Names are added per statement in the fixed order ORDERS_CUST then ORDERS_BI, so the expected
    // "ORDERS_CUST;ORDERS_BI" also shows the constraint's drop ahead of the trigger's.
    const auto drops = [&] {
        QStringList found;
        for (const QString& statement : Script())
            for (const char* name : {"ORDERS_CUST", "ORDERS_BI"})
                if ((statement.startsWith("DROP ") || statement.contains("DROP CONSTRAINT")) &&
                    statement.contains(QLatin1String(name)))
                    found << QLatin1String(name);
        return found.join(u';');
    };
    EXPECT_TRUE(Build({.execute = false}));
    // A new database holds neither, so the script drops neither.
    EXPECT_EQ(drops(), "");
    EXPECT_TRUE(Build());
    // After the executed build made both, the script-only build drops both; being unexecuted, it
    // leaves them in place.
    EXPECT_TRUE(Build({.execute = false}));
    EXPECT_EQ(drops(), "ORDERS_CUST;ORDERS_BI");
    EXPECT_EQ(ForeignKeys(), "ORDERS_CUST:ORDERS(CUSTID,CUSTCODE)");
    EXPECT_EQ(Triggers(), "ORDERS_BI");
}

// A script-only build creates only the tables the database lacks when it starts (a held one is
// compared with the dictionary), and leaves out the tables named as a view or a procedure of the
// dictionary, whatever the case of the names.
TEST_F(BuildTest, ScriptOnlyBuildCreatesOnlyWhatTheDatabaseLacks)
{
    QList<DictObject> objects;
    // The last two table names match the view V_SAME and the procedure P_SAME only when case is
    // ignored.
    const std::pair<const char*, const char*> tables[] = {
        {"THeld", "HELD"}, {"TMissing", "MISSING"}, {"TViewed", "v_same"}, {"TCalled", "p_Same"}};
    for (const auto& [name, phName] : tables) {
        // Ids 1 to 4 follow the list's growth, one per table.
        objects << Table(QString::fromLatin1(name), int(objects.size()) + 1, QString::fromLatin1(phName));
        Field(objects.last(), QStringLiteral("Code"), 1, 10);
    }
    objects << test::DictView(QStringLiteral("V_SAME"), {}, 1, QStringLiteral("CREATE VIEW V_SAME AS SELECT 1"))
            << test::DictStoredProc(QStringLiteral("P_SAME"), {}, 1, QStringLiteral("AS BEGIN END"));
    OpenDictionary(objects);
    BuildOptions tablesOnly{
        .views = false, .procedures = false, .relations = false, .triggers = false, .scripts = false};
    tablesOnly.table = QStringLiteral("HELD");
    ASSERT_TRUE(Build(tablesOnly));
    // EXTRA is a column the dictionary lacks, so comparing HELD with the dictionary must drop it.
    Exec({"ALTER TABLE HELD ADD EXTRA VARCHAR(5)"});

    tablesOnly.table.clear();
    tablesOnly.execute = false;
    // Over every table now, script-only: MISSING is created, HELD altered, and the two tables
    // named like the view and the procedure left out.
    EXPECT_TRUE(Build(tablesOnly));
    const QString script = Script().join(u' ').simplified();
    EXPECT_TRUE(script.contains("CREATE TABLE MISSING(")) << script.toStdString();
    EXPECT_FALSE(script.contains("CREATE TABLE HELD")) << script.toStdString();
    EXPECT_TRUE(script.contains("ALTER TABLE HELD DROP EXTRA")) << script.toStdString();
    EXPECT_FALSE(script.contains("_SAME", Qt::CaseInsensitive)) << script.toStdString();
    // Only HELD exists, since the script was never run.
    EXPECT_EQ(Tables(), "HELD");
    EXPECT_EQ(Log(), QStringList());
}

// A false answer of the progress ends the build at once, what ran before staying; with every
// option off but execution only the tables are built.
TEST_F(BuildTest, ACancelEndsTheBuildAndTablesAloneBuildQuietly)
{
    OpenDictionary(Shop());
    // Answers false only for an operation naming "ORDERS" in quotes, so the CUSTOMER table step
    // passes and the ORDERS table step ends the build.
    const auto stopAtOrders = [](const QString& operation, int) { return !operation.contains("\"ORDERS\""); };
    EXPECT_FALSE(manager.CreateDB(umAlterTable, false, false, false, true, true, true, true, true, false, false, false,
                                  true, {}, {}, stopAtOrders));
    // CUSTOMER, made before the cancel, stays, and the connection is still open afterwards.
    EXPECT_EQ(Tables(), "CUSTOMER");
    EXPECT_TRUE(manager.SQLMetaData()->Connected());

    const BuildOptions tablesOnly{
        .views = false, .procedures = false, .relations = false, .triggers = false, .scripts = false};
    // With every step off but the tables, the build logs nothing and the progress holds only the
    // two table steps.
    EXPECT_TRUE(Build(tablesOnly));
    EXPECT_EQ(Tables(), "CUSTOMER;ORDERS");
    EXPECT_EQ(Views() + Procedures() + Triggers() + ForeignKeys(), "");
    EXPECT_EQ(Log(), QStringList());
    EXPECT_EQ(progress, QStringList({"Creation / update of the table \"CUSTOMER\" in process ...",
                                     "Creation / update of the table \"ORDERS\" in process ..."}));
}

// The log and the script of a build begin with the build: what the drops logged stays.
TEST_F(BuildTest, ResultsAreClearedWhenTheBuildStarts)
{
    OpenDictionary(
        {Table(QStringLiteral("TEmpty"), 1), test::DictScript(QStringLiteral("S_BAD"), {}, 1, QStringLiteral("BCD"), {},
                                                              QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1)"))});
    // An error and a statement left before the build, which the build must clear on starting.
    manager.AppendError(QStringLiteral("left by an earlier operation"));
    manager.AddScript(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    EXPECT_TRUE(Build({.relations = false, .triggers = false, .execute = false}));
    // No error counted: the earlier one is gone, and S_BAD was only scripted.
    ASSERT_EQ(manager.Errors(), 0) << "a script-only build runs nothing";
    // S_BAD, of kind BCD, is the first statement, so the earlier SELECT is gone from the script.
    EXPECT_EQ(Script().first(), "INSERT INTO NO_SUCH_TABLE VALUES (1)");

    // Executed now, S_BAD fails on its missing table: one error and one log line, the line of the
    // earlier error being gone.
    EXPECT_TRUE(Build({.relations = false, .triggers = false}));
    EXPECT_EQ(manager.Errors(), 1);
    ASSERT_EQ(Log().size(), 1);
    EXPECT_TRUE(Log().first().startsWith("ERROR: the script S_BAD failed")) << Log().first().toStdString();
}

// Dictionary relations: comma key lists, framework storages and views as masters left out, the
// table and module filters applied also without the framework's keys.
TEST_F(BuildTest, DictionaryRelations)
{
    DictObject a = Table(QStringLiteral("TA"), 1);
    Field(a, QStringLiteral("Code"), 1, 10);
    test::AddDictRelation(a, QStringLiteral("A_VTPO"), QStringLiteral("VTPO"), QStringLiteral("CODE"),
                          QStringLiteral("ID"));
    test::AddDictRelation(a, QStringLiteral("A_SELECT"), QStringLiteral("vtSelect"), QStringLiteral("CODE"),
                          QStringLiteral("ID"));
    test::AddDictRelation(a, QStringLiteral("A_VIEW"), QStringLiteral("V_A"), QStringLiteral("CODE"),
                          QStringLiteral("ID"));
    test::AddDictRelation(a, QStringLiteral("A_CBIO"), QStringLiteral("cbio"), QStringLiteral("CODE"),
                          QStringLiteral("ID"));
    DictObject b = Table(QStringLiteral("TB"), 2);
    // TB alone is in module OTHER; TA keeps Sales, which the module filter below is matched
    // against.
    b.Set("ModuleName", "OTHER");
    Field(b, QStringLiteral("Code"), 1, 10);
    test::AddDictRelation(b, QStringLiteral("B_A"), QStringLiteral("A"), QStringLiteral("CODE"),
                          QStringLiteral("CODE"));
    OpenDictionary({a, b, test::DictView(QStringLiteral("V_A"), {}, 1, QStringLiteral("CREATE VIEW V_A AS SELECT 1"))});

    struct Case {
        const char* title;
        QString table;
        QString module;
        QStringList constraints;
    };
    // Of TA's four relations only A_CBIO is expected; the ones to VTPO, vtSelect and the view V_A
    // are left out. The filters "b" and "sales" are given in lower case and still pick B and
    // Sales.
    const Case cases[] = {
        {"every table", {}, {}, {"A_CBIO", "B_A"}},
        {"one table", QStringLiteral("b"), {}, {"B_A"}},
        {"one module", {}, QStringLiteral("sales"), {"A_CBIO"}},
    };
    for (const Case& c : cases) {
        // Cleared per case so Script holds only that case's statements.
        manager.ClearResults();
        EXPECT_TRUE(manager.ComputeRelations(false, true, false, false, c.table, c.module, {}));
        QStringList constraints;
        // The second CRLF line of each statement is "ADD CONSTRAINT NAME" and its third word the
        // name: "ADD CONSTRAINT A_CBIO" gives A_CBIO.
        for (const QString& statement : Script())
            constraints << statement.section(QLatin1String("\r\n"), 1, 1).section(u' ', 2);
        EXPECT_EQ(constraints, c.constraints) << c.title;
    }
    // The script left is that of the last case, module sales: the whole statement of A_CBIO.
    EXPECT_EQ(Script(), QStringList("ALTER TABLE A\r\nADD CONSTRAINT A_CBIO\r\nFOREIGN KEY (CODE)\r\nREFERENCES cbio "
                                    "(ID)\r\nON UPDATE NO ACTION\r\nON DELETE CASCADE\r\n"));
}

// The framework's keys of references: named by the settings, none for an embedded class, an
// unknown table a logged error.
TEST_F(BuildTest, ReferenceKeys)
{
    DictObject customer = PermaTable(QStringLiteral("TCustomer"), 1);
    Field(customer, QStringLiteral("Name"), 1, 40);
    DictObject address = PermaTable(QStringLiteral("TAddress"), 2);
    // With TabCache set, TAddress gets no table, as Tables below shows, and Shipping no key.
    address.Set("TabCache", true);
    Field(address, QStringLiteral("Street"), 1, 40);
    DictObject order = PermaTable(QStringLiteral("TSale"), 3, QStringLiteral("ORDERS"));
    // Type 28 fields referring to a class; Customer becomes the two-column key over CUSTOMERCLASS
    // and CUSTOMERID.
    test::AddDictField(order, DictFieldShape(QStringLiteral("Customer"), 28).Refer(QStringLiteral("TCustomer")));
    test::AddDictField(order, DictFieldShape(QStringLiteral("Shipping"), 28).Refer(QStringLiteral("TAddress")));
    OpenDictionary({customer, address, order});

    EXPECT_TRUE(Build({.forPermaObjects = true}));
    EXPECT_EQ(Tables(), "CUSTOMER;ORDERS");
    EXPECT_EQ(ForeignKeys(), "ORDERS_CUSTOMER:ORDERS(CUSTOMERCLASS,CUSTOMERID)");
    // A second framework build over the first logs nothing.
    EXPECT_TRUE(Build({.forPermaObjects = true}));
    EXPECT_EQ(Log(), QStringList());

    // With these flags for TSale the key is gone afterwards; the next call, filtered to CUSTOMER,
    // does not make it again.
    EXPECT_TRUE(manager.ComputePORelations(QStringLiteral("TSale"), true, false, true, {}, {}));
    EXPECT_EQ(ForeignKeys(), "");
    EXPECT_TRUE(manager.ComputePORelations(QStringLiteral("TSale"), false, true, true, QStringLiteral("CUSTOMER"), {}));
    EXPECT_EQ(ForeignKeys(), "") << "filtered out";
    // An unknown class answers false, counts one error and names the class in the last log line.
    EXPECT_FALSE(manager.ComputePORelations(QStringLiteral("TNoSuch"), false, true, true, {}, {}));
    EXPECT_EQ(manager.Errors(), 1);
    EXPECT_TRUE(Log().last().contains("TNoSuch")) << Log().last().toStdString();
}

// A name the files hold but SQL cannot take stops the opening with the file and the field; a field
// list of a relation is checked by the build, a logged failure that never reaches a statement.
TEST_F(BuildTest, NamesThatAreNoIdentifiersAreRefused)
{
    // Each table differs only in its class and table names, so each case tests one name.
    const auto table = [](const QString& className, const QString& phName) {
        DictObject object = Table(className, 2, phName);
        Field(object, QStringLiteral("Code"), 1, 10);
        return object;
    };
    DictObject trigger = table(QStringLiteral("TTrig"), QStringLiteral("TRIG"));
    // "GOOD BI", with a space, is not an identifier; the table's own name TRIG is a good one.
    test::AddDictTrigger(trigger, QStringLiteral("GOOD BI"), QStringLiteral("GEN"),
                         QStringLiteral("ACTIVE BEFORE INSERT AS BEGIN END"));
    // Each case gives the object, the file prefix and the field path the opening's message must
    // name.
    const QList<std::tuple<DictObject, const char*, const char*>> cases = {
        {table(QStringLiteral("TBad"), QStringLiteral("BAD-TABLE")), "TDictTable.TBad.", "TabPhName"},
        {table(QStringLiteral("TWord"), QStringLiteral("SELECT")), "TDictTable.TWord.", "TabPhName"},
        {trigger, "TDictTable.TTrig.", "DictTriggers[0].TrgName"},
        {test::DictView(QStringLiteral("v-x"), {}, 1, QStringLiteral("CREATE VIEW V_X AS SELECT 1")), "TDictView.",
         "ViLgName"},
        {test::DictStoredProc(QStringLiteral("P;X"), {}, 1, QStringLiteral("AS BEGIN END")), "TDictStoredProc.",
         "SpLgName"},
    };
    for (const auto& [object, file, field] : cases) {
        SCOPED_TRACE(field);
        // A folder of its own per case, with settings and lookups, so each case holds one bad
        // object only.
        test::TempFolder own;
        own.Write(QStringLiteral("Corvix.ini"), test::DictSettingsFileText());
        for (const DictObject& lookup : test::DictLookupObjects())
            test::WriteDictObject(own.Path(), lookup);
        test::WriteDictObject(own.Path(), object);
        TDictionaryFolder opened;
        // Open must throw; reaching ADD_FAILURE means the bad name was taken.
        try {
            opened.Open(own.Path());
            ADD_FAILURE() << "the folder opens";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(file))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral(", field %1: ").arg(QLatin1String(field))))
                << e.Message().toStdString();
        }
    }

    DictObject good = Table(QStringLiteral("TGood"), 1);
    Field(good, QStringLiteral("Code"), 1, 10);
    // "X Y" in the relation's field list is not refused at opening; the build finds it.
    test::AddDictRelation(good, QStringLiteral("GOOD_X"), QStringLiteral("GOOD"), QStringLiteral("CODE;X Y"),
                          QStringLiteral("CODE"));
    OpenDictionary({good});
    EXPECT_TRUE(Build({.execute = false}));
    QStringList failures;
    // The seven characters cut are "ERROR: ", leaving the message itself.
    for (const QString& line : Log())
        if (line.startsWith("ERROR: "))
            failures << line.mid(7);
    // Exactly one failure, and no statement holding "X Y" reaches the script.
    EXPECT_EQ(failures, QStringList({"Creation of the relation \"GOOD_X\" failed"}));
    for (const QString& statement : Script())
        EXPECT_FALSE(statement.contains("X Y")) << statement.toStdString();
}

// Zero dates of optional date columns become NULL; UPDTIMESTAMP alone is left, and so is a
// column whose type differs from the dictionary's.
TEST_F(BuildTest, ZeroDatesBecomeNull)
{
    DictObject event = Table(QStringLiteral("TEvent"), 1);
    Field(event, QStringLiteral("Id"), 1, 10, true);
    // Five optional columns of type 11; Due, of type 9, is required and so never set to NULL.
    for (const char* name : {"D", "UPDT", "STAMP", "UPDTIMESTAMP", "OTHER"})
        Field(event, QString::fromLatin1(name), 11);
    Field(event, QStringLiteral("Due"), 9, 0, true);
    OpenDictionary({event});
    ASSERT_TRUE(Build());
    // OTHER is dropped and added again as DATE, so its type differs from the dictionary's and it
    // moves last: the values follow ID, D, UPDT, STAMP, UPDTIMESTAMP, DUE, OTHER.
    Exec({"ALTER TABLE EVENT DROP OTHER", "ALTER TABLE EVENT ADD OTHER DATE",
          "INSERT INTO EVENT VALUES ('1', '1899-12-30', '1899-12-30', '1899-12-30', '1899-12-30', '1899-12-30', "
          "'1899-12-30')",
          "INSERT INTO EVENT VALUES ('2', '2020-01-02', NULL, '1899-12-30', NULL, '2020-01-02', '1899-12-30')"});
    // Scripted only: the rows keep their zero dates, and no count is logged.
    manager.ClearResults();
    // Last flag false: only scripted, so D keeps its zero date and no count is logged.
    EXPECT_TRUE(manager.UpdateZeroDatesToNullDB(false, false, false, false, Recorder()));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM EVENT WHERE D IS NULL"), "0");
    EXPECT_EQ(Log(), QStringList({"Update the fields on the class \"EVENT\" that are at zero with NULL",
                                  "Field EVENT.OTHER has type TimeStamp instead of Date.\r\n"}));
    EXPECT_TRUE(manager.GetSQLScript()->Text().contains("UPDATE EVENT SET D = NULL WHERE D = '1899-12-30 00:00:00'"))
        << manager.GetSQLScript()->Text().toStdString();
    manager.ClearResults();
    // Executed now; the metadata is reopened before the rows are read back.
    EXPECT_TRUE(manager.UpdateZeroDatesToNullDB(false, false, false, true, Recorder()));
    manager.ReopenMetadata();
    // Row 1 loses D, UPDT and STAMP but keeps UPDTIMESTAMP, OTHER and DUE; row 2 keeps D and DUE,
    // STAMP becomes NULL, OTHER keeps its zero date.
    EXPECT_EQ(Rows("SELECT ID, D, UPDT, STAMP, CAST(UPDTIMESTAMP AS DATE), CAST(OTHER AS DATE), DUE FROM EVENT "
                   "ORDER BY ID"),
              "1||||1899-12-30|1899-12-30|1899-12-30;2|2020-01-02T00:00:00.000||||1899-12-30|2020-01-02");
    // The counts 1, 1 and 2 match D and UPDT, zero in row 1 only, and STAMP, zero in both rows.
    EXPECT_EQ(Log(), QStringList({"Update the fields on the class \"EVENT\" that are at zero with NULL",
                                  "Updated 1 records of table \"EVENT\"\r\nUpdated 1 records of table \"EVENT\"\r\n"
                                  "Updated 2 records of table \"EVENT\"\r\n"
                                  "Field EVENT.OTHER has type TimeStamp instead of Date.\r\n"}));
}

// The system triggers come from the settings, each applied once even when the table also
// stores it; one without a text for the system is a warning.
TEST_F(BuildTest, SystemTriggersAppliedOnceFromTheSettings)
{
    DictObject customer = PermaTable(QStringLiteral("TCustomer"), 1);
    Field(customer, QStringLiteral("Name"), 1, 40);
    // The stored trigger is named from the class without its first letter, upper-cased: TOrd gives
    // ORD_ACF. A null text stores none; an empty one stores a trigger without text.
    const auto referring = [](const char* name, int idHelp, const QString& triggerText) {
        DictObject table = PermaTable(QString::fromLatin1(name), idHelp);
        test::AddDictField(table, DictFieldShape(QStringLiteral("Customer"), 28).Refer(QStringLiteral("TCustomer")));
        if (!triggerText.isNull())
            test::AddDictTrigger(table, QString::fromLatin1(name).mid(1).toUpper() + QStringLiteral("_ACF"),
                                 QStringLiteral("ACF"), triggerText);
        return table;
    };
    // TOrd stores its own text, TInvoice an empty one, TNote none.
    OpenDictionary(
        {customer,
         referring("TOrd", 2,
                   QStringLiteral("ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.CUSTOMERCLASS = 'OWN'; END")),
         referring("TInvoice", 3, QStringLiteral("")), referring("TNote", 4, QString())});
    WexgGlobal::ProgramSettings().AutoClassFields = true;
    // The first build only makes the database; its answer and log are not checked.
    Build({.forPermaObjects = true});
    // NOTE_ACF comes from the settings, ORD_ACF is built once, and INVOICE_ACF, without text, is
    // not built.
    EXPECT_EQ(Triggers(), "NOTE_ACF;ORD_ACF");
    const QString warning =
        QStringLiteral("ATTENTION: System trigger \"INVOICE_ACF\" has no text for TSQLFirebird: not applied");
    EXPECT_TRUE(Build({.forPermaObjects = true}));
    // The second build logs the warning twice and nothing else.
    EXPECT_EQ(Log(), QStringList({warning, warning}));
    Exec({"INSERT INTO ORD (CLASS, ID) VALUES ('TQxOrd', '1')"});
    // 'OWN' shows ORD_ACF runs TOrd's stored text.
    EXPECT_EQ(Rows("SELECT CUSTOMERCLASS FROM ORD"), "OWN");
}

// A data folder that cannot be imported makes the build answer false; the steps after it run.
TEST_F(BuildTest, AFailedDataFolderAnswersFalseAndTheBuildGoesOn)
{
    DictObject item = Table(QStringLiteral("TItem"), 1);
    Field(item, QStringLiteral("Code"), 1, 10);
    OpenDictionary({item, test::DictView(QStringLiteral("V_ITEM"), {}, 1,
                                         QStringLiteral("CREATE VIEW V_ITEM AS SELECT CODE FROM ITEM"))});
    // One CODE column and one row, A1; the same packet is written under two file names below.
    const QByteArray packet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"CODE\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS><PARAMS/></METADATA>"
        "<ROWDATA><ROW CODE=\"A1\"/></ROWDATA></DATAPACKET>";
    // NOT_A_TABLE names no table of the dictionary, so its import fails.
    folder.Write(QStringLiteral("TablesToCopy/NOT_A_TABLE.xml"), packet);
    // The build answers false, yet the view, made after the data step, still exists.
    EXPECT_FALSE(Build({.tablesToCopy = true}));
    EXPECT_EQ(Views(), "V_ITEM");
    QFile::remove(folder.File(QStringLiteral("TablesToCopy/NOT_A_TABLE.xml")));
    folder.Write(QStringLiteral("TablesToCopy/ITEM.xml"), packet);
    EXPECT_TRUE(Build({.tablesToCopy = true}));
    // Under ITEM.xml the row arrives and is read through the view.
    EXPECT_EQ(Rows("SELECT CODE FROM V_ITEM"), "A1");
}

TEST_F(BuildTest, LookupsCountsAndRegistration)
{
    // TabCache and TabInMem tables, and tables named like the view and the procedure, are not
    // dictionary tables below.
    DictObject embedded = Table(QStringLiteral("TEmbedded"), 2);
    embedded.Set("TabCache", true);
    DictObject system = Table(QStringLiteral("TSystem"), 3);
    system.Set("TabInMem", true);
    OpenDictionary({Table(QStringLiteral("TPlain"), 1), embedded, system,
                    Table(QStringLiteral("TViewed"), 4, QStringLiteral("V_SAME")),
                    Table(QStringLiteral("TCalled"), 5, QStringLiteral("P_SAME")),
                    test::DictView(QStringLiteral("V_SAME"), {}, 1, QStringLiteral("CREATE VIEW V_SAME AS SELECT 1")),
                    test::DictStoredProc(QStringLiteral("P_SAME"), {}, 1, QStringLiteral("AS BEGIN END"))});
    // The table lookup ignores case.
    for (const char* name : {"plain", "PLAIN"})
        EXPECT_TRUE(manager.IsDictTable(QString::fromLatin1(name), nullptr)) << name;
    for (const char* name : {"EMBEDDED", "SYSTEM", "V_SAME", "P_SAME", "NOSUCH"})
        EXPECT_FALSE(manager.IsDictTable(QString::fromLatin1(name), nullptr)) << name;
    EXPECT_TRUE(manager.IsDictView(QStringLiteral("v_same")));
    EXPECT_FALSE(manager.IsDictView(QStringLiteral("P_SAME")));
    EXPECT_TRUE(manager.IsDictStoredProc(QStringLiteral("P_SAME")));
    // GetTablesCount counts all five table objects, even those IsDictTable refuses.
    EXPECT_EQ(QList<int>({manager.GetTablesCount(), manager.GetViewsCount(), manager.GetStoredProcCount(),
                          manager.GetScriptsCount()}),
              QList<int>({5, 1, 1, 0}));
    EXPECT_EQ(ErrorOf([&] { manager.ImportaTabella(QStringLiteral("PLAIN"), {}); }),
              "Exception: Import Table \"PLAIN\" not available ");

    // Holds the registered manager class with its setter while InitializeDBStructure registers
    // TdmDBStructure.
    test::Override<const QMetaObject*> registered{GetDBManagerClass, SetDBManagerClass};
    InitializeDBStructure();
    ASSERT_EQ(GetDBManagerClass(), &TdmDBStructure::staticMetaObject);
    // Made through the meta object with a null owner, the way a registered class is made.
    std::unique_ptr<QObject> made(GetDBManagerClass()->newInstance(Q_ARG(corvix::TComponent*, nullptr)));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->objectName(), "dmDBStructure");
    // Never given a connector, the new manager fails an assertion on first use.
    EXPECT_EQ(ErrorOf([&] { static_cast<TdmDBStructure*>(made.get())->GetTablesCount(); }),
              "EAssertionFailed: The dictionary connector is not set");
}

// Run by MissingTemplateEndsTheBuild from a copy of the program whose templates lack one.
TEST_F(BuildTest, DISABLED_MissingTemplateChild)
{
    DictObject customer = PermaTable(QStringLiteral("TCustomer"), 1);
    DictObject order = PermaTable(QStringLiteral("TOrd"), 2);
    test::AddDictField(order, DictFieldShape(QStringLiteral("Customer"), 28).Refer(QStringLiteral("TCustomer")));
    OpenDictionary({customer, order});
    WexgGlobal::ProgramSettings().AutoClassFields = true;
    // The build throws for the missing template under GetProgramDir's ../Templates, the folder
    // this copy of the program is given.
    EXPECT_EQ(ErrorOf([&] { Build({.forPermaObjects = true}); }),
              QStringLiteral("EInOutError: File \"%1\" not found")
                  .arg(GetProgramDir() + QStringLiteral("../Templates/TSQLFirebird_AutoClassField.txt")));
    // No tables: the trigger drops, which need the template, come before the tables.
    EXPECT_EQ(Tables(), "") << "the trigger drops come before the tables";
    EXPECT_TRUE(manager.SQLMetaData()->Connected());
}

// The program is linked into a folder of its own beside templates that lack one file, so that no
// other test running meanwhile misses it.
TEST(BuildTemplateTest, AMissingTemplateEndsTheBuild)
{
    // Made beside the program's folder; removed with its contents when root goes out of scope.
    QTemporaryDir root(GetProgramDir() + QStringLiteral("../missing-template-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const QDir shipped(GetProgramDir() + QStringLiteral("../Templates"));
    // bin and Templates side by side, so the child run from bin finds ../Templates as the copy
    // lacking one file.
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    QDir(root.path()).mkpath(QStringLiteral("Templates"));
    for (const QString& name : shipped.entryList(QDir::Files))
        if (name != QLatin1String("TSQLFirebird_AutoClassField.txt")) {
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), root.filePath(QStringLiteral("Templates/") + name)));
        }
    const QString program = QCoreApplication::applicationFilePath();
    const QString linked = root.filePath(QStringLiteral("bin/") + QFileInfo(program).fileName());
    // A hard link saves copying the program; link fails across file systems, so the copy follows
    // on failure.
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(linked).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(program, linked));
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The disabled child test runs only when asked for by both flags.
    child.start(linked, {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=BuildTest.DISABLED_MissingTemplateChild")});
    // Waits up to 120 seconds; the child's exit code and its pass line carry its result.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
